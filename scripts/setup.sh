#!/usr/bin/env bash
# Installs every Debian package the build, the demo, the tests and the
# benchmarks use. Idempotent: does nothing when all are present already.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  g++-mingw-w64-x86-64-posix nasm dpkg-dev
  libjpeg62-turbo-dev libjpeg-turbo-progs libturbojpeg0-dev libvips-dev libtomlplusplus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # The busy-cursor test reads the pointer's shape through XFixes.
  libxfixes3
  # The frame sampler (tests/wine/frame_sampler.c) grabs the screen through MIT-SHM.
  libx11-dev libxext-dev
  clang llvm
  osslsigncode openssl
  # The saver's Windows Installer package: wixl builds it, msitools' msibuild
  # and msiinfo rewrite and read it.
  wixl msitools
  wine wine64 fonts-wine xvfb xserver-xephyr xdotool x11-utils imagemagick python3
  # The benchmarks' references and measuring tools.
  libvips-tools time bc
  # The authors' downloads (scripts/release.sh): the manual as a page, the
  # manual page from --help, the Windows Installer package's times fixed to
  # the commit's, the zip; the release test checks the Debian package with
  # lintian and reads its manual page with man.
  python3-markdown help2man faketime zip lintian man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source packages (libjpeg-turbo for the Windows build, pillow's BMP test images)
# need deb-src entries.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "setup: adding deb-src entries"
  sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
    > /etc/apt/sources.list.d/debian-src.sources
  apt-get update -qq
fi
