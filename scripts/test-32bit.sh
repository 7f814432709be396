#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Builds the program and its tests for 32-bit x86 (-m32, with gcc-multilib and the i386
# development packages) in build-test/m32 and runs the suite there. The tests that pin the bytes
# of TIC files, message bases and flow files are the same in both builds, so the files either
# build writes are the same. When the multilib packages cannot be installed, it says so and
# stops without failing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(dpkg --print-architecture)" != amd64 ]; then
  echo "The 32-bit build is made on amd64 machines only; skipped" >&2
  exit 0
fi
if ! scripts/apt-install.sh g++-multilib zlib1g-dev:i386 libarchive-dev:i386 libgtest-dev:i386 \
  libgmock-dev:i386; then
  echo "The multilib packages could not be installed; the 32-bit build is skipped" >&2
  exit 0
fi
jobs=${MOVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}  # MOVRA_JOBS limits the parallel jobs
dir=build-test/m32
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-m32 \
  -DCMAKE_LIBRARY_ARCHITECTURE=i386-linux-gnu -DMOVRA_WERROR=ON -DMOVRA_BENCH=OFF -DMOVRA_FUZZ=OFF >/dev/null
cmake --build "$dir" -j "$jobs"
# Byte 5 of an ELF file is its class: 1 for 32 bits.
[ "$(head -c 5 "$dir/movra" | tail -c 1 | od -An -tu1 | tr -d ' ')" = 1 ] || {
  echo "$dir/movra is no 32-bit program" >&2
  exit 1
}
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
