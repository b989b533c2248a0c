#!/usr/bin/env bash
# Stages toml++'s headers from Debian's package for the Windows build, which
# uses it header-only; the result is cached under build/deps/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix="$root/build/deps/tomlplusplus/include"
[ -f "$prefix/toml++/toml.h" ] && exit 0
[ -f /usr/include/toml++/toml.h ] || { echo "toml++ headers missing: run scripts/setup.sh" >&2; exit 1; }
mkdir -p "$prefix"
cp -a /usr/include/toml++ "$prefix/"
echo "toml++ headers staged in $prefix"
