#!/usr/bin/env bash
# Writes one small bitmap of every variant the reader handles into DIR, plus the
# BMP suite images when scripts/fetch-bmp-suite.sh has fetched them.
# Usage: fuzz/seeds/make_bmp_seeds.sh DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
mkdir -p "$out"

src="$out/.source.png"
convert rose: -resize 17x9! "$src"

seed() {  # name, writer (BMP2 core header, BMP3 info header, BMP V5), options...
  local name=$1 writer=$2; shift 2
  convert "$src" "$@" "$writer:$out/$name.bmp"
}
seed pal1-core BMP2 -monochrome
seed pal1 BMP3 -monochrome
seed pal4 BMP3 -colors 16 -type Palette
seed pal4-rle BMP3 -colors 16 -type Palette -compress RLE
seed pal8 BMP3 -colors 200 -type Palette -compress None
seed pal8-rle BMP3 -colors 200 -type Palette -compress RLE
seed pal8-core BMP2 -colors 200 -type Palette
seed pal8-v5 BMP  -colors 200 -type Palette -compress None
seed rgb24 BMP3 -type TrueColor
seed rgb24-core BMP2 -type TrueColor
seed rgb24-v5 BMP  -type TrueColor
seed rgb16-555 BMP  -type TrueColor -define bmp:subtype=RGB555
seed rgb16-565 BMP  -type TrueColor -define bmp:subtype=RGB565
seed argb16-4444 BMP  -alpha set -define bmp:subtype=ARGB4444
seed argb16-1555 BMP  -alpha set -define bmp:subtype=ARGB1555
seed rgba32 BMP  -alpha set -channel A -evaluate set 50% +channel -type TrueColorAlpha
seed rgb32 BMP  -alpha set -define bmp:subtype=RGBA8888
rm -f "$src"

suite="$root/build/deps/pillow-bmp"
if [ -d "$suite" ]; then
  for folder in g q b; do
    for f in "$suite/$folder"/*.bmp; do cp "$f" "$out/suite-$folder-$(basename "$f")"; done
  done
fi
echo "make_bmp_seeds: $(ls "$out" | wc -l) seeds in $out"
