#!/usr/bin/env bash
# Writes the generated seed inputs of one fuzz target into a directory (targets
# without a generator get none).   scripts/fuzz-seeds.sh TARGET DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1%_fuzz} dir=$2
mkdir -p "$dir"
case "$target" in
  expand_blob|blob_roundtrip) "$root/fuzz/seeds/make_codec_seeds.sh" "$dir" "$target" ;;
  bmp_decoder) "$root/fuzz/seeds/make_bmp_seeds.sh" "$dir" ;;
  jpeg_decoder) "$root/fuzz/seeds/make_jpeg_seeds.sh" "$dir" ;;
  payload_chain) "$root/fuzz/seeds/make_payload_seeds.sh" "$dir" ;;
  settings_record) "$root/fuzz/seeds/make_settings_seeds.sh" "$dir" ;;
  show_options) "$root/fuzz/seeds/make_show_options_seeds.sh" "$dir" ;;
  slide_captions) "$root/fuzz/seeds/make_slide_captions_seeds.sh" "$dir" ;;
  picture_format) "$root/fuzz/seeds/make_picture_format_seeds.sh" "$dir" ;;
esac
