#!/usr/bin/env bash
# Decodes one 12-megapixel q90 JPEG three ways and prints the ratios:
#   windows/native  the Windows build under wine against the native build
#   ours/djpeg      the native build against libjpeg-turbo's own djpeg
# The three take turns, ROUNDS rounds of 3 decodes each, so that load from other
# programs falls on all of them alike; ratios of medians and of minimums are shown.
# Builds nothing. Needs build/bench/jpeg_decode_bench and
# build/win64/jpeg_decode_bench_win.exe (override with NATIVE_DIR, WIN_DIR), and
# uses WINEPREFIX as set. The picture is made once with ImageMagick and cjpeg
# (override with JPEG_FILE).   bench/jpeg_ratio.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
native=${NATIVE_DIR:-$root/build/bench}/jpeg_decode_bench
win=${WIN_DIR:-$root/build/win64}/jpeg_decode_bench_win.exe
rounds=${1:-5}
file=${JPEG_FILE:-$root/build/jpeg-bench-data/plasma-4000x3000-q90.jpg}
for f in "$native" "$win"; do
  [ -e "$f" ] || { echo "jpeg_ratio.sh: missing $f (build it first)" >&2; exit 2; }
done
if [ ! -s "$file" ]; then
  mkdir -p "$(dirname "$file")"
  convert -size 4000x3000 -seed 42 plasma:fractal -depth 8 ppm:- | cjpeg -quality 90 >"$file"
fi
winfile=$(winepath -w "$file" 2>/dev/null || echo "$file")
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT

for _ in $(seq "$rounds"); do
  # One iteration per repetition: each decode takes far longer than min_time.
  DIASCOPE_JPEG_BENCH_FILE="$file" "$native" --benchmark_repetitions=3 --benchmark_min_time=0.001 \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_/ && !/_(mean|median|stddev|cv)"/ {print $3}' >>"$samples/native"
  WINEDEBUG=-all wine "$win" "$winfile" 3 | tr -d '\r' |
    awk '/^runs_ms/ {for (i = 2; i <= NF; i++) print $i}' >>"$samples/windows"
  for _ in 1 2 3; do
    start=$(date +%s%N)
    djpeg -bmp -outfile /dev/null "$file"
    echo "scale=3; ($(date +%s%N) - $start) / 1000000" | bc >>"$samples/djpeg"
  done
done

stats() {  # file -> "median min"
  sort -g "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)], v[1]}'
}
read -r n_med n_min < <(stats "$samples/native")
read -r w_med w_min < <(stats "$samples/windows")
read -r d_med d_min < <(stats "$samples/djpeg")

echo "file: $file ($(stat -c %s "$file") bytes), $((rounds * 3)) decodes each"
printf '%-28s %9s %9s\n' "" "median ms" "min ms"
printf '%-28s %9.2f %9.2f\n' "native DecodeJpeg" "$n_med" "$n_min" \
  "windows DecodeJpeg (wine)" "$w_med" "$w_min" "djpeg (whole process)" "$d_med" "$d_min"
awk -v wm="$w_med" -v wn="$w_min" -v nm="$n_med" -v nn="$n_min" -v dm="$d_med" -v dn="$d_min" 'BEGIN {
  printf "windows/native: median %.3f, min %.3f (target <= 1.25)\n", wm / nm, wn / nn
  printf "ours/djpeg:     median %.3f, min %.3f\n", nm / dm, nn / dn }'
