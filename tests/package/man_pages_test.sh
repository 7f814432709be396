#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# The man pages format without a warning and document what the program offers: every command
# and option of its usage text (taken from the binary, so a new command cannot go undocumented),
# every exit code of the sources (also in docs/operations.md), and every keyword and option of
# docs/configuration.md (which is checked against the keyword table).
# Usage: man_pages_test.sh MOVRA_BINARY MAN_DIR SOURCE_DIR
set -u
movra=$1 man=$2 top=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for page in "$man/movra.1" "$man/movra.conf.5"; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
  [ -z "$warnings" ] || fail "groff warns about $page: $warnings"
  if command -v man >/dev/null 2>&1; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
  fi
done

# A term is documented when a tagged paragraph (.TP or .TQ) starts with it in bold (.B, .BR,
# .BI), written with the man page's escaped hyphens.
documented() {
  term=$(printf '%s' "$2" | sed 's/-/\\\\-/g')
  awk 'tagged { print } { tagged = /^\.T[PQ]$/ }' "$1" | grep -Eq "^\.(B|BR|BI) \"?$term([ \",]|$)"
}

usage=$("$movra" --help) || fail "movra --help exits with $?"
# Command lines of the usage text start with one blank: " toss", " [announce <area>]", " -q".
commands=$(printf '%s\n' "$usage" | sed -n 's/^ \[\{0,1\}\(-\{0,1\}[a-z][a-z]*\).*/\1/p')
[ -n "$commands" ] || fail "no commands found in the usage text"
for c in $commands --help --version; do
  documented "$man/movra.1" "$c" || fail "movra.1 does not document \"$c\""
done

codes=$(grep -rhoE 'kExit[A-Za-z]+ = [0-9]+' "$top/src" | sed 's/.* = //' | sort -un)
[ -n "$codes" ] || fail "no exit codes found in the sources"
exit_status=$(sed -n '/^\.SH "\{0,1\}EXIT STATUS/,/^\.SH /p' "$man/movra.1")
for code in $codes; do
  printf '%s\n' "$exit_status" | grep -qx "\.B $code" ||
    fail "EXIT STATUS of movra.1 does not list $code"
  grep -Eq "^\| $code \|" "$top/docs/operations.md" ||
    fail "docs/operations.md has no \"| $code |\" row"
done

keywords=$(sed -n 's/^###* `\([^`]*\)`$/\1/p' "$top/docs/configuration.md" | sort -u)
[ -n "$keywords" ] || fail "no keywords found in docs/configuration.md"
# The page's words without escaped hyphens and font changes.
words=$(sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$man/movra.conf.5")
for k in $keywords; do
  printf '%s\n' "$words" | grep -Fqw -e "$k" || fail "movra.conf.5 does not name \"$k\""
done

[ "$failures" -eq 0 ] || exit 1
echo "man pages: $(echo $commands | wc -w) commands, $(echo $codes | wc -w) exit codes," \
  "$(echo $keywords | wc -w) keywords documented"
