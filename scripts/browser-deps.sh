#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Installs what the tests of the HTML file list read it with: Debian's chromium and
# chromium-driver (the browser test) and python3-html5lib (the HTML5 validation). Those tests
# skip themselves with a message when these are missing, so a failure here is not fatal to the
# build; it is reported and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/apt-install.sh --no-install-recommends chromium chromium-driver python3-html5lib
