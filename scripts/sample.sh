#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Builds movra and runs its main job, the toss, on a fresh copy of the sample node in
# examples/node (build-sample/sample-node), so that the checked-out tree stays as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-sample -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-sample --target movra
rm -rf build-sample/sample-node
cp -r examples/node build-sample/sample-node
CORVANE_CONFIG=build-sample/sample-node/movra.conf build-sample/movra toss
echo "--- build-sample/sample-node/log/movra.log"
cat build-sample/sample-node/log/movra.log
echo "--- what the toss left"
(cd build-sample/sample-node && find files outbound ticout -type f ! -name .gitkeep | sort)
