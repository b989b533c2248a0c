#!/usr/bin/env bash
# The packer's preview of a show of full-HD photos drawn with one job and with
# two, side by side: seconds, their ratio and the peak memory (resident set,
# from GNU time) of each. A run that fails gets no figures. Needs
# NATIVE_DIR/diascope-pack (default build/bench) and build/win64/diascope.exe.
#   bench/preview_bench.sh [SLIDES]   (default 32)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-32}
packer=${NATIVE_DIR:-$root/build/bench}/diascope-pack
work="$root/build/preview-bench"
mkdir -p "$work/photos"
photo="$work/photo-1920x1080.jpg"
[ -f "$photo" ] || convert -size 1920x1080 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 90 "$photo"
rm -f "$work/photos/"*
for i in $(seq -w 1 "$count"); do ln -s "$photo" "$work/photos/p$i.jpg"; done
"$packer" -q -e random -p "$root/build/win64/diascope.exe" -o "$work/show.exe" "$work/photos/"*.jpg

declare -A seconds
for jobs in 1 2; do
  rm -rf "$work/out-$jobs"
  start=$(date +%s.%N)
  if /usr/bin/time -f "%M" -o "$work/peak" "$packer" preview "$work/show.exe" --jobs "$jobs" \
      -o "$work/out-$jobs" >"$work/output" 2>&1; then
    seconds[$jobs]=$(echo "$(date +%s.%N) - $start" | bc)
    printf -- "--jobs %d, %d slides: %.1f s, peak memory %.0f MB\n" "$jobs" "$count" "${seconds[$jobs]}" \
      "$(($(head -n 1 "$work/peak") / 1024))"
  else
    echo "--jobs $jobs, $count slides: the preview failed ($(tail -n 1 "$work/output")); no figures"
  fi
done
if [ -n "${seconds[1]:-}" ] && [ -n "${seconds[2]:-}" ]; then
  awk -v a="${seconds[2]}" -v b="${seconds[1]}" 'BEGIN { printf "two jobs against one: %.2f of the time\n", a / b }'
fi
