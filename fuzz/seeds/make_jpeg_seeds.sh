#!/usr/bin/env bash
# Writes a small corpus of JPEG files of every kind the decoder handles into DIR:
#   fuzz/seeds/make_jpeg_seeds.sh DIR
set -euo pipefail
out=${1:?usage: make_jpeg_seeds.sh DIR}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Small pictures: a colour gradient, a plasma and its grey version.
convert -size 48x32 gradient:red-blue -depth 8 "$work/gradient.ppm"
convert -size 40x24 plasma:fractal -seed 7 -depth 8 "$work/plasma.ppm" 2>/dev/null ||
  convert -size 40x24 xc:orange -depth 8 "$work/plasma.ppm"
convert "$work/plasma.ppm" -colorspace Gray -depth 8 "$work/grey.pgm"

n=0
seed() {  # input, cjpeg options...
  local input=$1; shift
  n=$((n + 1))
  cjpeg "$@" "$input" >"$out/seed_$(printf %02d $n).jpg"
}
for img in "$work/gradient.ppm" "$work/plasma.ppm" "$work/grey.pgm"; do
  seed "$img" -quality 75
  seed "$img" -quality 90 -progressive
  seed "$img" -quality 85 -arithmetic
  seed "$img" -quality 85 -arithmetic -progressive
  seed "$img" -quality 80 -restart 1
  seed "$img" -quality 95 -optimize
  seed "$img" -quality 60 -sample 1x1
done
seed "$work/plasma.ppm" -grayscale -quality 70
seed "$work/plasma.ppm" -rgb -quality 80
# CMYK with the usual Adobe marker (ImageMagick writes inverted inks).
convert "$work/plasma.ppm" -colorspace CMYK -quality 80 "$out/seed_cmyk.jpg"
echo "$(ls "$out" | wc -l) seeds in $out"
