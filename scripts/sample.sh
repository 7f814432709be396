#!/usr/bin/env bash
# Builds movra and runs its main job, the toss, on a fresh copy of the sample node in
# examples/node (build/sample-node), so that the checked-out tree stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target movra
rm -rf build/sample-node
cp -r examples/node build/sample-node
CORVANE_CONFIG=build/sample-node/movra.conf build/movra toss
echo "--- build/sample-node/log/movra.log"
cat build/sample-node/log/movra.log
echo "--- what the toss left"
(cd build/sample-node && find files outbound ticout -type f ! -name .gitkeep | sort)
