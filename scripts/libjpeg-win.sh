#!/usr/bin/env bash
# Builds libjpeg-turbo (with SIMD) and its TurboJPEG library for the Windows
# build from Debian's source package, once; the result is cached under
# build/deps/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
prefix="$deps/libjpeg-win64"
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/lib/libturbojpeg.a" ] && exit 0

mkdir -p "$deps/src"
cd "$deps/src"
if ! ls -d libjpeg-turbo-*/ >/dev/null 2>&1; then
  apt-get source -qq libjpeg-turbo >/dev/null
fi
src=$(ls -d "$deps"/src/libjpeg-turbo-*/ | head -n 1)

rm -rf "$deps/libjpeg-build"
cmake -S "$src" -B "$deps/libjpeg-build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
  -DCMAKE_C_FLAGS=-D__USE_MINGW_SETJMP_NON_SEH >/dev/null
# TurboJPEG for the packer's lossless turns; its error path longjmps, hence the
# SEH-free setjmp.
cmake --build "$deps/libjpeg-build" --target jpeg-static turbojpeg-static >/dev/null
mkdir -p "$prefix/lib" "$prefix/include"
cp "$deps/libjpeg-build/libjpeg.a" "$deps/libjpeg-build/libturbojpeg.a" "$prefix/lib/"
cp "$src"/jpeglib.h "$src"/jmorecfg.h "$src"/jerror.h "$src"/turbojpeg.h "$deps/libjpeg-build/jconfig.h" \
  "$prefix/include/"
echo "libjpeg-turbo for Windows built in $prefix"
