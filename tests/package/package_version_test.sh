#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# The version is defined once, by the project in CMakeLists.txt: the banner and the man pages
# take it from there, and the newest entry of debian/changelog must name the same upstream
# version, so that the package cannot drift from the program it contains.
# Usage: package_version_test.sh MOVRA_BINARY MAN_DIR CHANGELOG
set -u
movra=$1 man=$2 changelog=$3
banner=$("$movra" --version)
version=$(printf '%s\n' "$banner" | sed -n 's/^Movra \([0-9][0-9.]*\)-.*/\1/p')
[ -n "$version" ] || { echo "FAIL: no version in the banner \"$banner\""; exit 1; }
status=0
# "movra (1.0.0) unstable; urgency=medium"; of a revision such as 1.0.0-2 the part before the
# last "-" is the upstream version.
package=$(sed -n '1s/^movra (\([^)]*\)).*/\1/p' "$changelog" | sed 's/-[^-]*$//')
if [ "$package" != "$version" ]; then
  echo "FAIL: debian/changelog names $package, the program is $version"
  status=1
fi
for page in "$man/movra.1" "$man/movra.conf.5"; do
  grep -q "^\.TH .* \"movra $version\"" "$page" || {
    echo "FAIL: $page does not name movra $version"
    status=1
  }
done
[ $status -ne 0 ] || echo "version $version: banner, man pages and debian/changelog agree"
exit $status
