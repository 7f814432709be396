#!/usr/bin/env bash
# Builds movra and runs its main job on the sample node in examples/node.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target movra
CORVANE_CONFIG=examples/node/movra.conf build/movra toss
echo "--- examples/node/log/movra.log (last lines)"
tail -n 5 examples/node/log/movra.log
