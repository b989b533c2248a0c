#!/usr/bin/env bash
# Seeds for payload_chain_fuzz: small packed files. Only the 848-byte header block
# of the player matters to the reader, so a zero-filled host with the header
# stamped stands in for the real player and keeps the inputs small.
set -euo pipefail
out=${1:?usage: make_payload_seeds.sh DIR}
root=$(cd "$(dirname "$0")/../.." && pwd)
pack="$root/build/native/diascope-pack"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/host.exe" <<'PY'
import struct, sys
host = bytearray(1024)
host[0:2] = b"MZ"
host[80:118] = b"This program must be run under Win32\r\n"
struct.pack_into("<I", host, 844, len(host))
open(sys.argv[1], "wb").write(host)
PY
convert -size 16x12 gradient:red-blue "$work/a.jpg"
convert -size 16x12 plasma:fractal -type Palette "BMP3:$work/b.bmp"
convert -size 8x8 xc:white "BMP3:$work/c.bmp"
"$pack" -q -p "$work/host.exe" -o "$out/plain.scr" "$work/a.jpg"
"$pack" -q -p "$work/host.exe" -o "$out/full.scr" -n "Seed Show" -t "$work/b.bmp" -u "http://example.com/" \
  -e zoom -s stretch-to-fit --order random "$work/a.jpg" "$work/b.bmp" "$work/c.bmp"
"$pack" -q -p "$work/host.exe" -o "$out/classic.scr" --placement as-specified "$work/a.jpg"
cp "$work/host.exe" "$out/no-payload.scr"
