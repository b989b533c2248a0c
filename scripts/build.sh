#!/usr/bin/env bash
# Builds one or more of: native (portable core, packer, unit tests with
# sanitizers), win64 (the player under build/win64/diascope.exe), fuzz (libFuzzer
# targets), fuzz-coverage (the same targets measuring source coverage),
# win64-fuzz (the targets as Windows programs replaying saved inputs), bench
# (optimised native benchmarks). Default: native win64.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}

configure() {  # dir, cmake args...
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
  fi
}

build_native() {
  configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build/native -j "$jobs"
}

build_win64() {
  scripts/libjpeg-win.sh
  [ -x build/native/diascope-stamp ] || build_native
  configure build/win64 -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DDIASCOPE_STAMP="$root/build/native/diascope-stamp"
  cmake --build build/win64 -j "$jobs"
}

build_fuzz() {
  CC=clang CXX=clang++ configure build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIASCOPE_FUZZ=ON
  cmake --build build/fuzz -j "$jobs"
}

build_fuzz-coverage() {
  CC=clang CXX=clang++ configure build/fuzz-coverage -DCMAKE_BUILD_TYPE=Debug -DDIASCOPE_FUZZ=ON \
    -DDIASCOPE_FUZZ_COVERAGE=ON
  cmake --build build/fuzz-coverage -j "$jobs"
}

build_win64-fuzz() {
  scripts/libjpeg-win.sh
  configure build/win64-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIASCOPE_FUZZ=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
  cmake --build build/win64-fuzz -j "$jobs"
}

build_bench() {
  configure build/bench -DCMAKE_BUILD_TYPE=Release -DDIASCOPE_SANITIZE=OFF
  cmake --build build/bench -j "$jobs"
}

targets=("$@")
((${#targets[@]})) || targets=(native win64)
for t in "${targets[@]}"; do
  case "$t" in
    native|win64|win64-fuzz|fuzz|fuzz-coverage|bench) "build_$t" ;;
    *) echo "build.sh: unknown build '$t'" >&2; exit 2 ;;
  esac
done
