#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# SPDX-FileCopyrightText: the movra developers
# Interop check against jamnntpd (Debian package "jamnntpd", JamNNTPd 1.3), the NNTP server
# through which newsreaders read JAM areas.
#
#   interop-jamnntpd.sh WORKDIR GROUP AKA JAMBASE
#       Serves the JAM base JAMBASE (its path without extension) as the newsgroup GROUP of
#       our address AKA on a free port of 127.0.0.1, with its own configuration files in
#       WORKDIR, and reads the group's first article over NNTP. Prints "GROUP <reply>", then
#       every line of the article (headers, a blank line, the body) as the server sends it,
#       dot-stuffing undone. The server is stopped again before the script ends.
#
# Only the i386 build of Debian 12's jamnntpd reads JAM bases: the amd64 build reports no
# article in any base. Exit code 77 when no 32-bit jamnntpd is installed
# (scripts/interop-deps.sh installs jamnntpd:i386).
set -euo pipefail

die() { echo "interop-jamnntpd: $*" >&2; exit 2; }
[ $# -eq 4 ] || die "usage: $0 WORKDIR GROUP AKA JAMBASE"
work=$1 group=$2 aka=$3 base=$4
server=${JAMNNTPD:-/usr/sbin/jamnntpd}
if [ ! -x "$server" ]; then
  echo "interop-jamnntpd: $server is not installed" >&2
  exit 77
fi
# Byte 5 of an ELF file is its class: 1 for 32 bits.
if [ "$(head -c 5 "$server" | tail -c 1 | od -An -tu1 | tr -d ' ')" != 1 ]; then
  echo "interop-jamnntpd: $server is no 32-bit build (its 64-bit build reads no JAM base)" >&2
  exit 77
fi

mkdir -p "$work"
printf '%s A %s %s\n' "$group" "$aka" "$base" >"$work/groups"
printf '127.0.0.1 * -\n' >"$work/allow"
: >"$work/users"

pid=
stop() { [ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; }; }
trap stop EXIT
for attempt in $(seq 1 20); do
  port=$((20000 + RANDOM % 20000))
  : >"$work/log"
  "$server" -p "$port" -g "$work/groups" -a "$work/allow" -u "$work/users" \
    -l "$work/log" -noecholog </dev/null >"$work/console" 2>&1 &
  pid=$!
  for _ in $(seq 1 50); do
    grep -q "is running on port $port" "$work/log" 2>/dev/null && break 2
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  stop
  pid=
done
[ -n "$pid" ] || die "jamnntpd did not start: $(cat "$work/log" "$work/console")"

exec 3<>"/dev/tcp/127.0.0.1/$port"
reply() {
  local line
  IFS= read -r -t 10 line <&3 || die "no reply from jamnntpd"
  printf '%s' "${line%$'\r'}"
}
greeting=$(reply)
[ "${greeting:0:3}" = 200 ] || [ "${greeting:0:3}" = 201 ] || die "greeting: $greeting"
printf 'GROUP %s\r\n' "$group" >&3
selected=$(reply)
echo "GROUP $selected"
[ "${selected:0:3}" = 211 ] || die "GROUP $group: $selected"
read -r _ count first _ <<<"$selected"
[ "$count" -gt 0 ] || exit 0
printf 'ARTICLE %s\r\n' "$first" >&3
article=$(reply)
[ "${article:0:3}" = 220 ] || die "ARTICLE $first: $article"
while :; do
  line=$(reply)
  [ "$line" = "." ] && break
  [ "${line:0:1}" = "." ] && line=${line:1}
  printf '%s\n' "$line"
done
printf 'QUIT\r\n' >&3
reply >/dev/null || true
exec 3>&-
