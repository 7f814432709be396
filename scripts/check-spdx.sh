#!/usr/bin/env bash
# Lists every source file under src/, lib/, tests/, fuzz/ and bench/ that lacks its licence line
# ("SPDX-License-Identifier: LGPL-2.1-or-later" under lib/, whose libraries other programs link;
# "SPDX-License-Identifier: GPL-2.0-or-later" elsewhere) among its first five lines, and exits
# with 1 when there is one. Data (test fixtures, fuzz corpora) carries no such line.
set -euo pipefail
cd "$(dirname "$0")/.."

expected() {
  case "$1" in
    lib/*) echo LGPL-2.1-or-later ;;
    *) echo GPL-2.0-or-later ;;
  esac
}

missing=0
while IFS= read -r -d '' file; do
  file=${file#./}
  licence=$(expected "$file")
  if ! head -n 5 "$file" | grep -Eq "SPDX-License-Identifier: ${licence}([^A-Za-z0-9.+-]|$)"; then
    echo "$file: no SPDX-License-Identifier: $licence"
    missing=1
  fi
done < <(find src lib tests fuzz bench -type f \( -name '*.cc' -o -name '*.h' -o -name '*.c' \
  -o -name '*.sh' -o -name '*.js' -o -name '*.cmake' -o -name CMakeLists.txt \) \
  -not -path '*/fixtures/*' -not -path '*/corpus/*' -print0 | sort -z)
exit "$missing"
