#!/usr/bin/env bash
# Builds one or more of: release (the packer and the host stamper users run,
# optimised, no sanitizers), native (portable core, packer, unit tests with
# sanitizers), win64 (the player under build/win64/diascope.exe, stamped by the
# release build's stamper, and the studio, build/win64/diascope-studio.exe,
# with the packer's Windows build), fuzz (libFuzzer targets), fuzz-coverage (the same
# targets measuring source coverage), win64-fuzz (the targets as Windows
# programs replaying saved inputs), bench (optimised native benchmarks).
# Default: native win64. NAME:T1,T2 builds only those targets of a build
# (release builds only its two tools unless told otherwise).
#   scripts/build.sh release win64:diascope
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}
stamp="$root/build/release/diascope-stamp"

configure() {  # dir, cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
  fi
}

compile() {  # dir, comma-separated targets (empty: all)
  local targets=()
  [ -z "$2" ] || IFS=, read -r -a targets <<<"$2"
  cmake --build "$1" -j "$jobs" ${targets[@]+--target "${targets[@]}"}
}

build_release() {
  configure build/release -DCMAKE_BUILD_TYPE=Release -DDIASCOPE_SANITIZE=OFF
  compile build/release "${1:-diascope-pack,diascope-stamp}"
}

build_native() {
  configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
  compile build/native "$1"
}

build_win64() {
  scripts/libjpeg-win.sh
  scripts/tomlplusplus-win.sh
  build_release diascope-stamp
  configure build/win64 -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DDIASCOPE_STAMP="$stamp"
  # A tree configured with another stamper is pointed at this one.
  grep -qxF "DIASCOPE_STAMP:FILEPATH=$stamp" build/win64/CMakeCache.txt ||
    cmake -B build/win64 -DDIASCOPE_STAMP="$stamp" >/dev/null
  compile build/win64 "$1"
}

build_fuzz() {
  CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIASCOPE_FUZZ=ON
  compile build/fuzz "$1"
}

build_fuzz-coverage() {
  CC=clang CXX=clang++ configure build/fuzz-coverage -DCMAKE_BUILD_TYPE=Debug -DDIASCOPE_FUZZ=ON \
    -DDIASCOPE_FUZZ_COVERAGE=ON
  compile build/fuzz-coverage "$1"
}

build_win64-fuzz() {
  scripts/libjpeg-win.sh
  scripts/tomlplusplus-win.sh
  configure build/win64-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIASCOPE_FUZZ=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
  compile build/win64-fuzz "$1"
}

build_bench() {
  configure build/bench -DCMAKE_BUILD_TYPE=Release -DDIASCOPE_SANITIZE=OFF
  compile build/bench "$1"
}

builds=("$@")
((${#builds[@]})) || builds=(native win64)
for b in "${builds[@]}"; do
  name=${b%%:*} targets=
  [ "$name" = "$b" ] || targets=${b#*:}
  case "$name" in
    release|native|win64|win64-fuzz|fuzz|fuzz-coverage|bench) "build_$name" "$targets" ;;
    *) echo "build.sh: unknown build '$name'" >&2; exit 2 ;;
  esac
done
