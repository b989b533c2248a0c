#!/usr/bin/env bash
# Every test: installs what is missing, builds all three builds, runs the native
# unit tests, replays and briefly runs each fuzzer, and runs the Windows program
# under Wine. Leaves build/win64/diascope.exe and build/native/diascope-pack.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

scripts/setup.sh || exit 1
scripts/fetch-bmp-suite.sh || exit 1
scripts/build.sh native win64 fuzz || exit 1

passed=0
failed=0
failures=()
step() {  # name, command...
  local name=$1; shift
  echo "=== $name"
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failures+=("$name")
  fi
}

step "native unit tests" ctest --test-dir build/native --output-on-failure -j 2 --timeout 300

seed_script() {  # fuzzer name -> seed generator
  case "$1" in
    expand_blob_fuzz) echo "fuzz/seeds/make_codec_seeds.sh expand_blob" ;;
    blob_roundtrip_fuzz) echo "fuzz/seeds/make_codec_seeds.sh blob_roundtrip" ;;
    bmp_decoder_fuzz) echo "fuzz/seeds/make_bmp_seeds.sh" ;;
    jpeg_decoder_fuzz) echo "fuzz/seeds/make_jpeg_seeds.sh" ;;
    payload_chain_fuzz) echo "fuzz/seeds/make_payload_seeds.sh" ;;
    settings_record_fuzz) echo "fuzz/seeds/make_settings_seeds.sh" ;;
  esac
}

run_fuzzer() {  # name
  local name=$1 corpus="build/fuzz-corpus/$1" seeds="build/fuzz-seeds/$1"
  local generator
  generator=$(seed_script "$name")
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  if [ -n "$generator" ]; then
    # shellcheck disable=SC2086  # generator and its optional kind
    set -- $generator
    "$1" "$seeds" "${@:2}" >/dev/null || return 1
  fi
  # Replay first: any finding in the seeds or the kept corpus fails the run.
  "build/fuzz/$name" -runs=0 "$seeds" "$corpus" >"build/fuzz-$name.log" 2>&1 || { tail -40 "build/fuzz-$name.log"; return 1; }
  "build/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build/fuzz-$name-" "$corpus" "$seeds" >>"build/fuzz-$name.log" 2>&1 ||
    { tail -40 "build/fuzz-$name.log"; return 1; }
}

for binary in build/fuzz/*_fuzz; do
  step "fuzz $(basename "$binary")" run_fuzzer "$(basename "$binary")"
done

step "wine tests" python3 -m unittest discover -s tests/wine -p 'test_*.py' -v

echo
for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
