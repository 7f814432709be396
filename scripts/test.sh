#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Builds twice, optimised and with AddressSanitizer + UndefinedBehaviorSanitizer, and runs the
# whole test suite on each build. The interop peers are installed first; a peer that cannot be
# installed makes its tests skip with a message. The builds live in build-test/, so that a
# build directory of the sysop's own (build/, any generator) is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/check-spdx.sh  # every source file names its licence
scripts/deps.sh
scripts/interop-deps.sh || echo "Not every interop peer could be installed: their tests skip" >&2
scripts/browser-deps.sh || echo "No browser or HTML5 parser could be installed: their tests skip" >&2
jobs=${MOVRA_JOBS:-$(nproc 2>/dev/null || echo 2)}  # MOVRA_JOBS limits the parallel jobs
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DMOVRA_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
run_suite build-test/release -DCMAKE_BUILD_TYPE=Release
run_suite build-test/asan -DCMAKE_BUILD_TYPE=Debug -DMOVRA_SANITIZE=ON -DMOVRA_BENCH=OFF
