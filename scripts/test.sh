#!/usr/bin/env bash
# Builds twice, optimised and with AddressSanitizer + UndefinedBehaviorSanitizer, and runs the
# whole test suite on each build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}
run_suite build -DCMAKE_BUILD_TYPE=Release
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DMOVRA_SANITIZE=ON -DMOVRA_BENCH=OFF
