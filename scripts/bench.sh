#!/usr/bin/env bash
# Every benchmark, each printing its ratios: record expansion against memcpy
# (native and under Wine), payload loading against sequential reads, JPEG decode
# (Windows against native, ours against djpeg), effect steps under Wine, the
# show's peak memory and timing, two monitors' shows, preparing a large slide for its drawn size
# (and the shrink against libvips), composing a smooth-motion frame against
# memcpy, smooth motion reaching the screen under Wine (frames per second
# against the refresh, the p99 gap, CPU and peak memory), the packer's record
# coding of a photo, and
# packing against vipsthumbnail, the packer's preview with two jobs against
# one, the Windows packer's conversions under Wine
# against the native packer's, and a build in the studio under Wine against the
# native packer, with the longest its window took to answer meanwhile. Benchmarks are measurements, not tests:
# nothing here fails on a figure, and one that fails does not stop the others.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh bench win64:diascope,diascope-pack,diascope-studio,studio_probe,expand_blob_bench_win,jpeg_decode_bench_win,effect_step_bench_win,frame_put_bench_win

prefix="$root/build/wine/bench-prefix"
python3 - "$prefix" <<'PY'
import os, shutil, subprocess, sys
sys.path.insert(0, "tests/wine")
from harness import TEMPLATE, ensure_template
ensure_template()
if not os.path.isdir(sys.argv[1]):
    subprocess.run(["cp", "-a", TEMPLATE, sys.argv[1]], check=True)
PY
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT

bench() {  # title, command...: a benchmark that fails is said to, and the others still run
  echo "== $1"
  shift
  local rc=0
  "$@" || rc=$?
  ((rc == 0)) || echo "(this benchmark failed, exit status $rc)"
}
expand_under_wine() { wine build/win64/expand_blob_bench_win.exe 21 | tr -d '\r'; }

bench "record expansion, native (ratios: ExpandBlob/memcpy, ExpandBlob/byte loop)" \
  build/bench/expand_blob_bench --benchmark_counters_tabular=true
bench "record expansion, Windows build under Wine" expand_under_wine
bench "payload loading, native (100 JPEG slides)" \
  build/bench/payload_load_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
bench "JPEG decode" bench/jpeg_ratio.sh 3
bench "show drawing and memory" bench/show_bench.sh 3
bench "show timing, native (gap between 12-megapixel slides, scaled decodes, CPU over a sustain)" \
  build/bench/show_timing_bench 60
bench "two 3840 x 2160 monitors each with its own show of 12-megapixel slides: peak memory, gap between slides on each, CPU over a sustain against one monitor" \
  build/bench/monitor_shows_bench "${MONITORS_SUSTAIN:-60}"
bench "preparing a 4000 x 3000 JPEG slide for a 1920 x 1080 screen (decode + area shrink) against a full decode, and the shrink against the imaging library's resize" \
  build/bench/slide_shrink_bench 5
bench "composing one smooth-motion frame on the processor (cross-fade, slide, pan and zoom, the cross-fade between two pan and zoom slides at 1920 x 1080 and 3840 x 2160) against memcpy of the frame (x_memcpy), and a cross-fade with a caption and the clock against one without" \
  build/bench/frame_compositor_bench --benchmark_counters_tabular=true
bench "smooth motion on the screen under Wine (a cross-fade, a slide and pan and zoom at 1920 x 1080 and 3840 x 2160): frames per second against a 60 Hz refresh, the p99 gap in refresh intervals, CPU per second of motion, peak memory in frames" \
  bench/motion_bench.py 3
bench "record coding of a photo's JPEG: the full search against the quick look that finds it no shorter" \
  build/bench/blob_coder_bench --benchmark_filter=Photo
bench "packing 12-megapixel photos with --fit 3840x2160 against vipsthumbnail, and the packer's peak memory" \
  bench/pack_bench.sh 100
bench "the packer's preview of 32 full-HD photos: two jobs against one, and the peak memory of each" \
  bench/preview_bench.sh 32
bench "converting 12-megapixel photos with --fit 1920x1080: the Windows packer under Wine against the native one" \
  bench/win_pack_bench.sh 20
bench "building 100 twelve-megapixel photos with a 1920 x 1080 fit: the studio under Wine against the native packer, and the window's longest wait" \
  bench/studio_bench.py 100
