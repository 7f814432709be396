#!/usr/bin/env bash
# Installs the peers the interop tests run against: crashmail, binkd and python3 (Debian
# packages) and the npm package fidonet-jam, the latter into tests/interop/node_modules or into the
# directory given as $1 (its node_modules is what the tests take from MOVRA_NODE_PATH).
# The interop tests skip themselves when a peer is missing, so a failure here is not fatal to
# the build; it is reported and the script exits non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix=${1:-tests/interop}
jam_version=4.0.6

packages=(crashmail binkd python3 nodejs npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node and npm that did not come from Debian are as good.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then
  kept=()
  for p in "${missing[@]}"; do
    [ "$p" = nodejs ] || [ "$p" = npm ] || kept+=("$p")
  done
  missing=("${kept[@]}")
fi
if command -v python3 >/dev/null 2>&1; then
  kept=()
  for p in "${missing[@]}"; do [ "$p" = python3 ] || kept+=("$p"); done
  missing=("${kept[@]}")
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  if [ "$(id -u)" -eq 0 ]; then
    sudo=""
  elif command -v sudo >/dev/null 2>&1; then
    sudo="sudo"
  else
    echo "Missing packages and no root rights: install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq "${missing[@]}"
fi

if [ -f "$prefix/node_modules/fidonet-jam/package.json" ] &&
  grep -q "\"version\": *\"$jam_version\"" "$prefix/node_modules/fidonet-jam/package.json"; then
  exit 0
fi
echo "Installing fidonet-jam@$jam_version into $prefix/node_modules" >&2
mkdir -p "$prefix"
npm install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=error \
  "fidonet-jam@$jam_version"
