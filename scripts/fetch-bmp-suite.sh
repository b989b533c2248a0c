#!/usr/bin/env bash
# Puts the BMP test images shipped in Debian's pillow source package under
# build/deps/pillow-bmp (g good, b bad, q questionable, html references) and
# converts each reference picture to a PAM (RGB or RGB_ALPHA) in ref/ for the
# unit tests.
# Idempotent: does nothing once the images and references are in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dest="$root/build/deps/pillow-bmp"
stamp="$dest/.complete"
[ -f "$stamp" ] && exit 0

mkdir -p "$root/build/deps"
work=$(mktemp -d "$root/build/deps/pillow-src.XXXXXX")
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get source --download-only -qq pillow >/dev/null)
tarball=$(ls "$work"/pillow_*.orig.tar.*)

rm -rf "$dest"
mkdir -p "$dest"
tar -xf "$tarball" -C "$dest" --strip-components=4 --wildcards '*/Tests/images/bmp/*'

mkdir -p "$dest/ref"
for ref in "$dest"/html/*.png; do
  name=$(basename "${ref%.*}")
  convert "$ref" -depth 8 "pam:$dest/ref/$name.pam"
done
touch "$stamp"
echo "fetch-bmp-suite: images in $dest"
