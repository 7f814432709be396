#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
# e2fsprogs and mount: the power-cut test makes and mounts an ext4 image of its own.
scripts/apt-install.sh g++ cmake ninja-build make pkg-config zlib1g-dev libarchive-dev \
  libgtest-dev libgmock-dev libbenchmark-dev zip unzip groff-base \
  e2fsprogs mount
