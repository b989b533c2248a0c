#!/usr/bin/env bash
# Packing twelve-megapixel photos with --fit 3840x2160 (the packer's scaled
# decode, area shrink and libjpeg-turbo encode, as in its Windows build),
# measured side by side with libvips's vipsthumbnail doing the same job with
# its own shrink-on-load and JPEG save of the same photos in one process, a
# fast reference for it: seconds per photo and their ratio, with one job
# and with two, and the packer's peak memory (resident set, from GNU time).
# A side that fails gets no figures, and no ratio is printed against it.
# Needs NATIVE_DIR/diascope-pack (default build/bench) and
# build/win64/diascope.exe; the photo is made once with ImageMagick (override
# with JPEG_FILE).   bench/pack_bench.sh [PHOTOS]   (default 100)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-100}
packer=${NATIVE_DIR:-$root/build/bench}/diascope-pack
work="$root/build/pack-bench"
mkdir -p "$work/photos" "$work/thumbs"
photo=${JPEG_FILE:-$work/photo-4000x3000.jpg}
# A photo-like picture: smooth shapes with fine noise, as a camera gives.
[ -f "$photo" ] || convert -size 4000x3000 plasma:fractal -attenuate 0.3 +noise Gaussian -quality 92 "$photo"
rm -f "$work/photos/"*
for i in $(seq -w 1 "$count"); do ln -s "$photo" "$work/photos/p$i.jpg"; done

timed() {  # command...; sets $elapsed (wall seconds) and $failure (empty, or why it failed); keeps GNU
           # time's peak and CPU share in $work/peak
  local start end rc=0
  start=$(date +%s.%N)
  /usr/bin/time -f "%M %P" -o "$work/peak" "$@" >"$work/output" 2>&1 || rc=$?
  end=$(date +%s.%N)
  elapsed=$(echo "$end - $start" | bc)
  failure=
  ((rc == 0)) || failure="exit status $rc: $(grep -v '^Command exited' "$work/output" | head -n 1)"
}

for jobs in 1 2; do
  timed "$packer" -q -j "$jobs" --fit 3840x2160 --quality 90 \
    -p "$root/build/win64/diascope.exe" -o "$work/show.exe" "$work/photos/"*.jpg
  if [ -n "$failure" ]; then
    echo "--jobs $jobs, $count photos: the packer failed ($failure); no figures"
    continue
  fi
  packed=$elapsed
  read -r peak_kb cpu_share <"$work/peak"
  # vipsthumbnail is one thread per picture; with two jobs, two of it share the photos.
  if [ "$jobs" = 1 ]; then
    timed vipsthumbnail -s 3840x2160 -o "$work/thumbs/%s.jpg[Q=90,strip,optimize_coding]" "$work/photos/"*.jpg
  else
    timed bash -c "ls $work/photos/*.jpg | xargs -n $(((count + 1) / 2)) -P 2 \
      vipsthumbnail -s 3840x2160 -o '$work/thumbs/%s.jpg[Q=90,strip,optimize_coding]'"
  fi
  awk -v j="$jobs" -v n="$count" -v p="$packed" -v t="$elapsed" -v m="$peak_kb" -v c="$cpu_share" \
    -v failed="$failure" 'BEGIN {
    printf "--jobs %d, %d photos: packer %.3f s per photo, ", j, n, p / n
    if (failed == "")
      printf "vipsthumbnail %.3f s per photo, ratio %.2f (goal: at most 1.2)", t / n, p / t
    else
      printf "vipsthumbnail failed (%s), so no ratio", failed
    printf "; packer peak memory %.0f MB (goal: under 300 MB), CPU %s of one core\n", m / 1024, c }'
done
