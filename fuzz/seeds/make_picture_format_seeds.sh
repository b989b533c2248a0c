#!/usr/bin/env bash
# Seeds for picture_format_fuzz: small pictures of each kind the packer names,
# JPEGs and TIFFs with each EXIF orientation, and files cut short.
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
convert "$src" -colors 16 "$dir/palette.gif"
convert "$src" -interlace JPEG "$dir/progressive.jpg"
for f in orient-6.jpg plain.png palette.gif; do
  size=$(stat -c %s "$dir/$f")
  head -c $((size * 2 / 3)) "$dir/$f" >"$dir/cut-$f"
done
rm -f "$src"
