#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Builds the Debian package from a copy of the tree in build-package/ (dpkg-buildpackage writes
# its results beside the source, so the copy keeps them out of the checkout's parent) and checks
# it with lintian. The package lands in build-package/movra_<version>_<arch>.deb.
# DEB_BUILD_OPTIONS is passed on: "nocheck" skips the test suite inside the package build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/apt-install.sh dpkg-dev debhelper lintian fakeroot cmake ninja-build zlib1g-dev \
  libarchive-dev libgtest-dev libgmock-dev groff-base
out=build-package
rm -rf "$out"
mkdir -p "$out/movra"
tar --exclude='./build*' --exclude=./.git --exclude=node_modules -cf - . | tar -xf - -C "$out/movra"
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=${MOVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
(cd "$out/movra" && dpkg-buildpackage -b -us -uc)
lintian --fail-on error,warning --info --pedantic "$out"/movra_*.changes
ls "$out"/movra_*.deb
