#!/usr/bin/env bash
# Converting twelve-megapixel photos with --fit 1920x1080: the Windows packer
# under Wine against the native packer on the same photos, side by side in one
# run, one job each: wall and CPU seconds per photo (CPU: user and system time
# of the packer's process, which on a loaded machine says more than the wall
# clock) and their ratios. A side that fails gets
# no figures, and no ratio is printed against it. Needs NATIVE_DIR/diascope-pack
# (default build/bench), build/win64/diascope-pack.exe and diascope.exe, and a
# Wine prefix in WINEPREFIX (scripts/bench.sh makes one); the photo is the one
# bench/pack_bench.sh makes (override with JPEG_FILE).
#   bench/win_pack_bench.sh [PHOTOS]   (default 20)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-20}
packer=${NATIVE_DIR:-$root/build/bench}/diascope-pack
work="$root/build/win-pack-bench"
mkdir -p "$work/photos"
photo=${JPEG_FILE:-$root/build/pack-bench/photo-4000x3000.jpg}
if [ ! -f "$photo" ]; then
  mkdir -p "$(dirname "$photo")"
  convert -size 4000x3000 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 92 "$photo"
fi
rm -f "$work/photos/"*
photos=() windows_photos=()
for i in $(seq -w 1 "$count"); do
  ln -s "$photo" "$work/photos/p$i.jpg"
  photos+=("$work/photos/p$i.jpg")
  windows_photos+=("Z:${work//\//\\}\\photos\\p$i.jpg")
done

timed() {  # command...; sets $elapsed (wall seconds), $cpu (user and system seconds) and $failure
           # (empty, or why it failed)
  local start end rc=0 user system
  start=$(date +%s.%N)
  /usr/bin/time -f "%U %S" -o "$work/cpu" "$@" >"$work/output" 2>&1 || rc=$?
  end=$(date +%s.%N)
  elapsed=$(echo "$end - $start" | bc)
  read -r user system <"$work/cpu" || true
  cpu=$(echo "${user:-0} + ${system:-0}" | bc)
  failure=
  ((rc == 0)) || failure="exit status $rc: $(head -n 1 "$work/output")"
}

# Wine's own start-up is not the packer's: it is paid once before either side.
wine cmd /c exit >/dev/null 2>&1 || true
timed wine "$root/build/win64/diascope-pack.exe" -q -j 1 --fit 1920x1080 --quality 90 \
  -o "Z:${work//\//\\}\\show-windows.exe" "${windows_photos[@]}"
windows=$elapsed windows_cpu=$cpu windows_failure=$failure
timed "$packer" -q -j 1 --fit 1920x1080 --quality 90 -p "$root/build/win64/diascope.exe" -o "$work/show-native.exe" \
  "${photos[@]}"
awk -v n="$count" -v w="$windows" -v wc="$windows_cpu" -v wf="$windows_failure" -v p="$elapsed" -v pc="$cpu" \
  -v pf="$failure" 'BEGIN {
  printf "%d photos, --fit 1920x1080, one job: ", n
  if (wf == "") printf "Windows packer under Wine %.3f s per photo (CPU %.3f s), ", w / n, wc / n
  else printf "Windows packer failed (%s), ", wf
  if (pf == "") printf "native packer %.3f s per photo (CPU %.3f s)", p / n, pc / n
  else printf "native packer failed (%s)", pf
  if (wf == "" && pf == "") printf "; ratio %.2f, of CPU %.2f (goal: at most 1.5)", w / p, wc / pc
  printf "\n" }'
