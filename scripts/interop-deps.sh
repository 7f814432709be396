#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Installs the peers the interop tests run against: crashmail, binkd, jamnntpd and python3 (Debian
# packages) and the npm package fidonet-jam, the latter into tests/interop/node_modules or into the
# directory given as $1 (its node_modules is what the tests take from MOVRA_NODE_PATH).
# The interop tests skip themselves when a peer is missing, so a failure here is not fatal to
# the build; it is reported and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=${1:-tests/interop}
jam_version=4.0.6

packages=(crashmail binkd)
# A python3, node and npm that did not come from Debian are as good.
command -v python3 >/dev/null 2>&1 || packages+=(python3)
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
scripts/apt-install.sh "${packages[@]}"
# jamnntpd serves JAM areas to newsreaders. Only its i386 build reads JAM bases (Debian 12's
# amd64 build finds no article in any base). Without its recommendation crashmail, whose i386
# build would replace the amd64 one the crashmail interop tests use.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  scripts/apt-install.sh --no-install-recommends jamnntpd:i386
  command -v crashmail >/dev/null 2>&1 || echo "crashmail went away with jamnntpd:i386" >&2
fi

if [ -f "$prefix/node_modules/fidonet-jam/package.json" ] &&
  grep -q "\"version\": *\"$jam_version\"" "$prefix/node_modules/fidonet-jam/package.json"; then
  exit 0
fi
echo "Installing fidonet-jam@$jam_version into $prefix/node_modules" >&2
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=error \
  "fidonet-jam@$jam_version"
