#!/usr/bin/env bash
# Line coverage of the parsers reached by the kept fuzz corpus (fuzz/corpus/):
# replays every target's corpus through a source-coverage build and prints the
# lines covered per parser file. Fails when the parsers together stay below the
# floor (default 90%).   scripts/fuzz-coverage.sh [--floor PERCENT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
floor=90
[ "${1:-}" = --floor ] && floor=$2

parsers=(
  payload/blob_res.cpp payload/expand_blob.cpp payload/show_options_block.cpp
  payload/slide_captions_block.cpp
  platform/bmp_decoder.cpp platform/jpeg_decoder.cpp platform/picture.cpp
  settings/settings_store.cpp settings/saver_settings.cpp setup/saver_name.cpp
  tools/lib/blob_coder.cpp tools/lib/picture_format.cpp
)

scripts/build.sh fuzz-coverage >/dev/null
out=build/fuzz-coverage/profiles
rm -rf "$out"
mkdir -p "$out"
binaries=()
for binary in build/fuzz-coverage/*_fuzz; do
  target=$(basename "${binary%_fuzz}")
  corpus="fuzz/corpus/$target"
  [ -d "$corpus" ] || continue
  LLVM_PROFILE_FILE="$out/$target.profraw" "$binary" -runs=0 "$corpus" >"$out/$target.log" 2>&1 ||
    { tail -20 "$out/$target.log"; exit 1; }
  binaries+=(-object "$binary")
done
llvm-profdata merge -sparse "$out"/*.profraw -o "$out/all.profdata"

files=()
for f in "${parsers[@]}"; do files+=("$root/$f"); done
# The first object is positional, the rest are named.
llvm-cov report -instr-profile="$out/all.profdata" "${binaries[1]}" "${binaries[@]:2}" \
  -show-region-summary=false -show-functions=false "${files[@]}" | tee "$out/report.txt"
total=$(awk '/^TOTAL/ { print $7 }' "$out/report.txt")
echo "parser line coverage: $total (floor $floor%)"
awk -v t="${total%\%}" -v f="$floor" 'BEGIN { exit !(t + 0 >= f + 0) }'
