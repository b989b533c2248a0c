#!/usr/bin/env bash
# Writes seed inputs for the codec fuzzers into DIR.
#   make_codec_seeds.sh DIR [expand_blob|blob_roundtrip]
# Without the second argument the kind is taken from DIR's name ("roundtrip"
# in it means blob_roundtrip). expand_blob seeds start with the output size as
# two little-endian bytes, then coded bytes; blob_roundtrip seeds are plain data.
set -euo pipefail
dir=${1:?usage: make_codec_seeds.sh DIR [expand_blob|blob_roundtrip]}
kind=${2:-}
if [ -z "$kind" ]; then
  case "$(basename "$dir")" in
    *roundtrip*) kind=blob_roundtrip ;;
    *) kind=expand_blob ;;
  esac
fi
mkdir -p "$dir"

seed() {  # name, printf format of the bytes
  printf "$2" >"$dir/$1"
}

case "$kind" in
  expand_blob)
    seed escaped-literal '\x01\x00\xdf\x00'
    seed run '\x06\x00\x41\xdf\x05\x42'
    seed overlapping-copy '\x07\x00\x41\x42\x43\xdf\x80\x03'
    seed distance-one '\x05\x00\x41\xdf\x80\x01'
    seed longest-run '\x7f\x00\xdf\x7f\x76'
    seed longest-copy '\x40\x00ABCDEFGHIJKLMNOPQRSTUVWXYZ\xdf\xf8\x1a'
    seed cut-off '\x10\x00\x41\xdf\x05'
    seed distance-zero '\x10\x00ABCD\xdf\x80\x00'
    seed before-start '\x10\x00AB\xdf\x80\x03'
    seed past-size '\x03\x00\xdf\x7f\x41'
    seed literals '\x20\x00The quick brown fox jumps over.'
    # A longer mix of every sequence, to reach the word-wide paths.
    {
      printf '\x00\x10'
      for i in $(seq 1 40); do
        printf 'photo bytes %02d \xdf\x00 ' "$i"
        printf '\x01\x02\x03\xdf\x80\x03\xdf\xf8\x03'
        printf '\xdf\x40\x55\xdf\x7f\x00'
      done
    } >"$dir/mixed"
    # 24-bit pixel rows: long and short runs of copies from 3 back.
    {
      printf '\x00\x20'
      for row in 2 7 30 4 11; do
        printf '\x10\x20\x30'
        for i in $(seq 1 "$row"); do printf '\xdf\xf8\x03'; done
        printf '\xdf\x88\x03\xdf\xb0\x03'
      done
    } >"$dir/pixel-rows"
    ;;
  blob_roundtrip)
    seed escape '\xdf'
    seed escapes '\xdf\xdf\xdf\xdf\xdf\x00\xdf'
    seed overlapping 'ABCABCABCABCABCABCABCABCA'
    seed text 'A slide show, a slide show, a screen saver slide show.'
    { for i in $(seq 1 300); do printf 'a'; done; printf 'b'; } >"$dir/run"
    {
      for i in $(seq 1 60); do printf '\x10\x20\x30\x10\x20\x30\x10\x20\x30\xdf\x20\x30\xdf\x20\x30'; done
    } >"$dir/pixels"
    ;;
  *)
    echo "make_codec_seeds.sh: unknown kind '$kind'" >&2
    exit 2
    ;;
esac
