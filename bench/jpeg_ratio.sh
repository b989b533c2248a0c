#!/usr/bin/env bash
# Decodes one 12-megapixel q90 JPEG three ways and prints the ratios:
#   windows/native  the Windows build under wine against the native build
#   ours/djpeg      the native build against libjpeg-turbo's own djpeg
# The three take turns, ROUNDS rounds of 3 decodes each, so that load from other
# programs falls on all of them alike; ratios of medians and of minimums are shown.
# Builds nothing. Needs build/bench/jpeg_decode_bench and
# build/win64/jpeg_decode_bench_win.exe (override with NATIVE_DIR, WIN_DIR), and
# uses WINEPREFIX as set. The picture is made once with ImageMagick and cjpeg
# (override with JPEG_FILE). A side that fails is named, and no ratio is
# printed against it.   bench/jpeg_ratio.sh [ROUNDS]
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

native_decodes() {
  # One iteration per repetition: each decode takes far longer than min_time.
  DIASCOPE_JPEG_BENCH_FILE="$file" "$native" --benchmark_repetitions=3 --benchmark_min_time=0.001 \
    --benchmark_format=csv |
    awk -F, '/^"BM_/ && !/_(mean|median|stddev|cv)"/ {print $3}'
}
windows_decodes() {
  WINEDEBUG=-all wine "$win" "$winfile" 3 | tr -d '\r' | awk '/^runs_ms/ {for (i = 2; i <= NF; i++) print $i}'
}
djpeg_decodes() {
  local start
  for _ in 1 2 3; do
    start=$(date +%s%N)
    djpeg -bmp -outfile /dev/null "$file" || return
    echo "scale=3; ($(date +%s%N) - $start) / 1000000" | bc
  done
}

# A side that fails is not run again, and no ratio is printed against it.
sides=(native windows djpeg)
for _ in $(seq "$rounds"); do
  for side in "${sides[@]}"; do
    [ -e "$samples/$side.failed" ] && continue
    rc=0
    "${side}_decodes" >>"$samples/$side" 2>"$samples/$side.err" || rc=$?
    ((rc == 0)) || echo "exit status $rc: $(head -n 1 "$samples/$side.err")" >"$samples/$side.failed"
  done
done
for side in "${sides[@]}"; do
  [ -s "$samples/$side" ] || [ -e "$samples/$side.failed" ] || echo "no decode times in its output" >"$samples/$side.failed"
done

stats() {  # file -> "median min"
  sort -g "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)], v[1]}'
}
declare -A med least labels=([native]="native DecodeJpeg" [windows]="windows DecodeJpeg (wine)"
                             [djpeg]="djpeg (whole process)")
echo "file: $file ($(stat -c %s "$file") bytes), $((rounds * 3)) decodes each"
printf '%-28s %9s %9s\n' "" "median ms" "min ms"
for side in "${sides[@]}"; do
  if [ -e "$samples/$side.failed" ]; then
    echo "${labels[$side]}: failed ($(cat "$samples/$side.failed"))"
  else
    read -r "med[$side]" "least[$side]" < <(stats "$samples/$side")
    printf '%-28s %9.2f %9.2f\n' "${labels[$side]}" "${med[$side]}" "${least[$side]}"
  fi
done
ratio() {  # label, over, under, note
  local over=$2 under=$3
  for side in "$over" "$under"; do
    [ -e "$samples/$side.failed" ] && { echo "$1 no ratio: $side failed"; return; }
  done
  awk -v l="$1" -v om="${med[$over]}" -v on="${least[$over]}" -v um="${med[$under]}" -v un="${least[$under]}" \
    -v note="$4" 'BEGIN { printf "%s median %.3f, min %.3f%s\n", l, om / um, on / un, note }'
}
ratio "windows/native:" windows native " (target <= 1.25)"
ratio "ours/djpeg:    " native djpeg ""
