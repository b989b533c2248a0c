#!/usr/bin/env bash
# Seeds for picture_format_fuzz: small pictures of each kind the packer names,
# JPEGs and TIFFs with each EXIF orientation, a JPEG and a TIFF holding the
# date taken, and files cut short.
# Usage: fuzz/seeds/make_picture_format_seeds.sh DIR
set -euo pipefail
dir=${1:?usage: make_picture_format_seeds.sh DIR}
mkdir -p "$dir"
src="$dir/.source.png"
convert rose: -resize 12x8! "$src"
orients=(TopLeft TopRight BottomRight BottomLeft LeftTop RightTop RightBottom LeftBottom)
for i in "${!orients[@]}"; do
  convert "$src" -orient "${orients[$i]}" "$dir/orient-$((i + 1)).jpg"
  convert "$src" -orient "${orients[$i]}" -compress None "$dir/orient-$((i + 1)).tif"
done
convert "$src" -endian MSB -orient RightTop -compress None "$dir/big-endian.tif"
convert "$src" "$dir/plain.png"
# The date taken lies in an EXIF directory that the first one points to.
python3 - "$dir/orient-1.jpg" "$dir/dated.jpg" "$dir/dated.tif" <<'PY'
import struct, sys
tiff = (b"II*\0" + struct.pack("<I", 8) + struct.pack("<HHHII", 1, 0x8769, 4, 1, 26) + b"\0" * 4 +
        struct.pack("<HHHII", 1, 0x9003, 2, 20, 44) + b"\0" * 4 + b"2023:07:14 18:05:59\0")
jpeg = open(sys.argv[1], "rb").read()
segment = b"Exif\0\0" + tiff
open(sys.argv[2], "wb").write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(segment) + 2) + segment + jpeg[2:])
open(sys.argv[3], "wb").write(tiff)
PY
convert "$src" -colors 16 "$dir/palette.gif"
convert "$src" -interlace JPEG "$dir/progressive.jpg"
for f in orient-6.jpg plain.png palette.gif; do
  size=$(stat -c %s "$dir/$f")
  head -c $((size * 2 / 3)) "$dir/$f" >"$dir/cut-$f"
done
rm -f "$src"
