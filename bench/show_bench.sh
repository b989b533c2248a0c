#!/usr/bin/env bash
# The slide show's drawing and memory costs, printed as ratios:
#   effect steps   bench/win/effect_step_bench_win.cpp under wine on a private
#                  3840 x 2160 display: each step's drawing time over its wait at
#                  D = 2000 (wipe strip 133 ms, tile 222 ms); goal at most 0.1
#   frame puts     bench/win/frame_put_bench_win.cpp in the same session: ways
#                  of putting a smooth show's frame against today's, and a
#                  tenth of the frame against the whole
#   show memory    bench/show_memory_bench.cpp natively: peak RSS of a 100-slide
#                  show of 3840 x 2160 JPEGs against the payload's size
# Builds nothing. Needs WIN_DIR/effect_step_bench_win.exe and
# frame_put_bench_win.exe (default build/win64)
# and NATIVE_DIR/show_memory_bench (default build/bench, a Release build with
# DIASCOPE_SANITIZE=OFF). The JPEG is made once with ImageMagick and cjpeg.
#   bench/show_bench.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win=${WIN_DIR:-$root/build/win64}/effect_step_bench_win.exe
put=${WIN_DIR:-$root/build/win64}/frame_put_bench_win.exe
native=${NATIVE_DIR:-$root/build/bench}/show_memory_bench
rounds=${1:-4}
file=$root/build/show-bench-data/plasma-3840x2160-q90.jpg
for f in "$win" "$put" "$native"; do
  [ -e "$f" ] || { echo "show_bench.sh: missing $f (build it first)" >&2; exit 2; }
done

echo "== effect steps (wine, 3840 x 2160)"
ROOT="$root" WIN="$win" PUT="$put" ROUNDS="$rounds" python3 - <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.environ["ROOT"], "tests", "wine"))
from harness import WineSession
with WineSession("effect-step-bench", width=3840, height=2160) as session:
    exe = session.install(os.environ["WIN"], "C:\\bench\\effect_step_bench_win.exe")
    code, output = session.run(exe, os.environ["ROUNDS"], timeout=1800)
    print(output.replace("\r", ""), end="")
    print("== frame puts (wine, 3840 x 2160)")
    exe = session.install(os.environ["PUT"], "C:\\bench\\frame_put_bench_win.exe")
    put_code, output = session.run(exe, "60", timeout=600)
    print(output.replace("\r", ""), end="")
sys.exit(code or put_code)
PY

echo "== show memory (native, 100 slides)"
if [ ! -s "$file" ]; then
  mkdir -p "$(dirname "$file")"
  convert -size 3840x2160 -seed 7 plasma:fractal -depth 8 ppm:- | cjpeg -quality 90 >"$file"
fi
"$native" "$file" 100
