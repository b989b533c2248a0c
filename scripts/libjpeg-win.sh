#!/usr/bin/env bash
# Builds libjpeg-turbo (with SIMD) and its TurboJPEG library for the Windows
# build from Debian's source package, once; the result is cached under
# build/deps/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
prefix="$deps/libjpeg-win64"
# A build of an older recipe is made anew.
recipe="2: build string from the source package's date"
[ -f "$prefix/lib/libjpeg.a" ] && [ -f "$prefix/lib/libturbojpeg.a" ] &&
  [ "$(cat "$prefix/recipe" 2>/dev/null)" = "$recipe" ] && exit 0

mkdir -p "$deps/src"
cd "$deps/src"
if ! ls -d libjpeg-turbo-*/ >/dev/null 2>&1; then
  apt-get source -qq libjpeg-turbo >/dev/null
fi
src=$(ls -d "$deps"/src/libjpeg-turbo-*/ | head -n 1)

rm -rf "$deps/libjpeg-build"
# The library names its build by a date, by default the day it is built; the
# source package's own date keeps the programs the same bytes on any day.
build_date=$(date -u -d "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Date)" +%Y%m%d)
cmake -S "$src" -B "$deps/libjpeg-build" -G Ninja -DBUILD="$build_date" \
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
echo "$recipe" >"$prefix/recipe"
echo "libjpeg-turbo for Windows built in $prefix"
