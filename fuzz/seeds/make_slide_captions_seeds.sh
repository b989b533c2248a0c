#!/usr/bin/env bash
# Seeds for slide_captions_fuzz: blocks as the packer writes them (texts,
# dates, slides without a caption), one followed by other bytes, and the ways
# a block is ignored (another version, cut short, a wrong check, an unknown
# kind, an impossible date).
set -euo pipefail
dir=${1:?usage: make_slide_captions_seeds.sh DIR}
mkdir -p "$dir"
python3 - "$dir" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
def block(entries, version=1, crc=None, count=None):
    body = b"".join(bytes([kind, len(value)]) + value for kind, value in entries)
    n = len(entries) if count is None else count
    check = zlib.crc32(body) if crc is None else crc
    return b"DsCp" + bytes([version, n]) + struct.pack("<I", len(body)) + body + struct.pack("<I", check)
date = lambda y, m, d: (2, struct.pack("<H", y) + bytes([m, d]))
seeds = {
    "texts": block([(1, b"Harbour"), (1, b"Pier at dusk")]),
    "dates": block([date(2024, 5, 12), date(2000, 2, 29)]),
    "mixed": block([(1, b"Caf\xe9"), (0, b""), date(1999, 12, 31)]),
    "then-signature": block([(1, b"x")]) + b"\x30\x82\x05\x00",
    "next-version": block([(1, b"x")], version=2),
    "wrong-check": block([(1, b"x")], crc=0),
    "unknown-kind": block([(9, b"abc")]),
    "impossible-date": block([date(2023, 2, 29)]),
    "count-too-high": block([(1, b"x")], count=101),
}
seeds["cut"] = seeds["texts"][:-3]
for name, data in seeds.items():
    open(f"{out}/{name}", "wb").write(data)
PY
