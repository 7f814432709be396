#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Builds lib/corvane and lib/msgbase as shared libraries (BUILD_SHARED_LIBS=ON), installs them
# with their headers and pkg-config files into a temporary prefix, and compiles and runs a small
# program of another FTN tool against the installed libraries through pkg-config alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-test/shared
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DMOVRA_TESTS=OFF -DMOVRA_BENCH=OFF -DMOVRA_FUZZ=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "${MOVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake --install "$build" >/dev/null

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
pc=$(dirname "$(find "$prefix" -name corvane.pc)")
export PKG_CONFIG_PATH=$pc
for lib in corvane msgbase; do
  [ "$(pkg-config --modversion $lib)" = "$(sed -n 's/^project(movra VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
    fail "$lib.pc names version $(pkg-config --modversion $lib)"
  ls "$(pkg-config --variable=libdir $lib)/lib$lib.so."* >/dev/null || fail "lib$lib.so is not installed"
done
[ -f "$(pkg-config --variable=includedir corvane)/corvane/config_reader.h" ] || fail "no corvane headers"
[ -f "$(pkg-config --variable=includedir msgbase)/msgbase/api.h" ] || fail "no msgbase headers"

work=$prefix/work
mkdir -p "$work"
# shellcheck disable=SC2046 # pkg-config prints several words on purpose
g++ -std=c++20 -Wall -Wextra -Werror -o "$work/library_user" tests/package/library_user.cc \
  $(pkg-config --cflags --libs corvane)
printf 'address 2:5020/1\nLink 2:5020/2\n' >"$work/node.conf"
out=$(LD_LIBRARY_PATH=$(pkg-config --variable=libdir corvane) "$work/library_user" \
  "$work/node.conf" "$work/announce") || fail "the program failed: $out"
expected='address 2:5020/1
1 message(s); from "Tiny Program", subject "Hello"'
[ "$out" = "$expected" ] || fail "the program printed: $out"
LD_LIBRARY_PATH=$(pkg-config --variable=libdir corvane) ldd "$work/library_user" |
  grep -q "$prefix.*libcorvane\.so" || fail "the program does not use the installed libcorvane.so"
echo "shared libraries: a program built through pkg-config read a configuration and a JAM base"
