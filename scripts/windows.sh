#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Cross-builds movra.exe for 64-bit Windows with Debian's mingw-w64, both deliverables from the
# same sources: build-windows/ (native hard links) and build-windows-backup/ (hard links through
# backup streams). zlib is Debian's mingw package; libarchive and GoogleTest, which Debian has
# for Linux only, are built for the target first from Debian's sources into build-windows-deps/
# and kept there for later runs.
#
#   scripts/windows.sh          build both
#   scripts/windows.sh --test   build both and run their tests under wine
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
test=0
[ "${1:-}" = "--test" ] && test=1

packages=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev cmake ninja-build make dpkg-dev googletest)
[ $test -eq 1 ] && packages+=(wine64)
scripts/apt-install.sh "${packages[@]}"

jobs=${MOVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}  # MOVRA_JOBS limits the parallel jobs
toolchain=$root/cmake/mingw-w64.cmake
deps=$root/build-windows-deps
prefix=$deps/prefix

# apt-get source needs source entries; Debian images often ship binary entries only.
enable_sources() {
  grep -rqs '^\(deb-src\|Types:.*deb-src\)' /etc/apt/sources.list /etc/apt/sources.list.d/ && return
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# Unpacks Debian's source package $1 into $deps/src/$1. A version whose files the mirror no
# longer serves is skipped for the next one listed.
fetch_source() {
  local name=$1 dir=$deps/src/$1
  [ -d "$dir" ] && return
  local version
  for version in "" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -ru); do
    rm -rf "$deps/download/$name"
    mkdir -p "$deps/download/$name" "$deps/src"
    (cd "$deps/download/$name" && apt-get source -qq --download-only "$name${version:+=$version}") \
      >/dev/null 2>&1 && break
  done
  local dsc
  dsc=$(ls "$deps/download/$name"/*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || { echo "cannot get the Debian source package $name" >&2; exit 1; }
  dpkg-source -x --no-check "$dsc" "$dir" >/dev/null
}

# Only what reading archives with zlib needs; no programs, no other compressors.
build_libarchive() {
  [ -f "$prefix/lib/libarchive.a" ] && return
  fetch_source libarchive
  local build=$deps/libarchive-build
  cmake -S "$deps/src/libarchive" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DMOVRA_TARGET_PREFIX="$prefix" \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_CNG=OFF \
    -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF \
    -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF \
    -DPOSIX_REGEX_LIB=NONE -DENABLE_WERROR=OFF >/dev/null
  cmake --build "$build" -j "$jobs" --target archive_static >/dev/null
  mkdir -p "$prefix/lib" "$prefix/include"
  cp "$build/libarchive/libarchive_static.a" "$prefix/lib/libarchive.a"
  cp "$deps/src/libarchive/libarchive/archive.h" "$deps/src/libarchive/libarchive/archive_entry.h" \
    "$prefix/include/"
}

# Debian's googletest package ships the sources.
build_gtest() {
  [ -f "$prefix/lib/libgtest.a" ] && return
  local build=$deps/gtest-build
  cmake -S /usr/src/googletest -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  cmake --install "$build" >/dev/null
}

enable_sources
build_libarchive
build_gtest

# Each wine run gets the prefix made once here, quietly.
export WINEPREFIX=$deps/wine WINEDEBUG=-all
if [ $test -eq 1 ] && [ ! -d "$WINEPREFIX" ]; then
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w
fi
# The tests of network paths reach drives C: and Z: as the shares \\movra\c and \\movra\z: wine
# takes \\SERVER\SHARE from the prefix's dosdevices/unc/SERVER/SHARE.
if [ $test -eq 1 ]; then
  mkdir -p "$WINEPREFIX/dosdevices/unc/movra"
  ln -sfn ../../../drive_c "$WINEPREFIX/dosdevices/unc/movra/c"
  ln -sfn / "$WINEPREFIX/dosdevices/unc/movra/z"
fi

build_variant() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DMOVRA_TARGET_PREFIX="$prefix" -DMOVRA_WERROR=ON -DMOVRA_BENCH=OFF -DMOVRA_FUZZ=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  if [ $test -eq 1 ]; then
    # Under wine a test process now and then dies as it starts (0.00 s, no output), whatever the
    # test: a failed test runs once more, and fails the suite when it fails again.
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2
  fi
}
build_variant build-windows
build_variant build-windows-backup -DMOVRA_BACKUP_STREAM_LINKS=ON
[ $test -eq 1 ] && /usr/lib/wine/wineserver -k 2>/dev/null || true
