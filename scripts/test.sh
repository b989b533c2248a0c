#!/usr/bin/env bash
# Every test: installs what is missing, builds every build, runs the native unit
# tests, replays the kept corpus and briefly runs each fuzzer, measures the
# parsers' coverage by that corpus, and runs the Windows program (and the fuzz
# targets' replays) under Wine. Leaves build/win64/diascope.exe and build/native/diascope-pack.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

scripts/setup.sh || exit 1
scripts/fetch-bmp-suite.sh || exit 1
scripts/build.sh native win64 win64-fuzz fuzz || exit 1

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

run_fuzzer() {  # name
  local name=$1 corpus="build/fuzz-corpus/$1" seeds="build/fuzz-seeds/$1" kept="fuzz/corpus/${1%_fuzz}"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds"
  scripts/fuzz-seeds.sh "$name" "$seeds" >/dev/null || return 1
  local inputs=("$seeds")
  [ -d "$kept" ] && inputs+=("$kept")
  # Replay first: any finding in the seeds or the kept corpus fails the run.
  "build/fuzz/$name" -runs=0 "${inputs[@]}" >"build/fuzz-$name.log" 2>&1 || { tail -40 "build/fuzz-$name.log"; return 1; }
  "build/fuzz/$name" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="build/fuzz-$name-" "$corpus" "${inputs[@]}" >>"build/fuzz-$name.log" 2>&1 ||
    { tail -40 "build/fuzz-$name.log"; return 1; }
}

finish_fuzzer() {  # pid, output file
  local rc=0
  wait "$1" || rc=$?
  cat "$2"
  return "$rc"
}

# Two fuzzers at a time, one per core: each runs for a set time on one thread.
fuzzers=(build/fuzz/*_fuzz)
for ((i = 0; i < ${#fuzzers[@]}; i += 2)); do
  pids=()
  names=()
  for binary in "${fuzzers[@]:i:2}"; do
    name=$(basename "$binary")
    run_fuzzer "$name" >"build/fuzz-$name.out" 2>&1 &
    pids+=("$!")
    names+=("$name")
  done
  for k in "${!pids[@]}"; do
    step "fuzz ${names[k]}" finish_fuzzer "${pids[k]}" "build/fuzz-${names[k]}.out"
  done
done

step "parser coverage by the kept corpus" scripts/fuzz-coverage.sh

step "wine tests" python3 -m unittest discover -s tests/wine -p 'test_*.py' -v

echo
for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
