#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Installs the Debian package built by scripts/package.sh with apt-get, as a sysop would, and
# tosses a copy of the installed sample node with the installed /usr/bin/movra: the TIC's file
# must land in its area and be announced. Needs root (CI runs as root).
# Usage: installed_package_test.sh [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=${1:-$(ls build-package/movra_*.deb | head -n 1)}
# apt-get waits for the lock that another apt or dpkg run holds, where dpkg -i fails at once;
# --reinstall, since a package of the same version may be installed already.
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --reinstall \
  "$(realpath "$deb")"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ "$(/usr/bin/movra --version)" = "Movra $(dpkg-query -W -f='${Version}' movra | sed 's/-[^-]*$//')-stable/lnx" ] ||
  fail "the banner does not name the package's version: $(/usr/bin/movra --version)"
man -w movra >/dev/null && man -w 5 movra.conf >/dev/null || fail "the man pages are not installed"
for doc in README.md configuration.md operations.md status.md stats.md interrupted-runs.md contrib/movra.service contrib/movra.timer \
  contrib/movra.logrotate contrib/movra.cron; do
  [ -e "/usr/share/doc/movra/$doc" ] || [ -e "/usr/share/doc/movra/$doc.gz" ] ||
    fail "/usr/share/doc/movra/$doc is not installed"
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r /usr/share/doc/movra/examples/node "$work/node"
status=0
CORVANE_CONFIG="$work/node/movra.conf" /usr/bin/movra toss || status=$?
[ "$status" -eq 0 ] || fail "movra toss exited with $status; log: $(cat "$work/node/log/movra.log")"
[ -f "$work/node/files/nodelist/NODELIST.Z52" ] || fail "the sample file was not tossed into its area"
[ ! -e "$work/node/protinbound/hub00352.tic" ] || fail "the sample TIC file is still in the inbound"
grep -q "NODELIST.Z52" "$work/node/files/nodelist/files.bbs" || fail "files.bbs does not list the file"
echo "installed package: $(/usr/bin/movra --version) tossed the sample node"
