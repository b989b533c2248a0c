#!/usr/bin/env bash
# Every test, or one part of them for development; see usage below. Installs
# what is missing and builds only what the chosen parts run. With no part it
# leaves build/win64/diascope.exe and the packer users run,
# build/release/diascope-pack.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

usage() {
  cat <<'EOF'
usage: scripts/test.sh [native] [fuzz] [wine [MODULE...]] [release]

With no part, every test, as CI runs it: builds native (ASan/UBSan), release,
win64, win64-fuzz and fuzz, then
  native   the native unit tests (ctest in build/native)
  fuzz     each fuzzer replays its seeds and kept corpus (fuzz/corpus/) and
           fuzzes briefly (FUZZ_SECONDS, default 20); then the parsers' line
           coverage by the kept corpus, failing below 90%
  wine     the Windows program under Wine on a virtual display (tests/wine/),
           including the kept corpus replayed through the Windows fuzz targets;
           MODULE names one module of tests/wine, e.g. `wine test_saver`
  release  scripts/release.sh writes the downloads into build/dist, then
           tests/release checks them: the Studio's package under Wine, the
           Debian package installed on this machine, a second run's bytes,
           a signed run
Each part builds only what it runs. The run ends with `steps: N passed, N failed`.
EOF
}

parts=()
modules=()
for arg in "$@"; do
  case "$arg" in
    -h|--help) usage; exit 0 ;;
    native|fuzz|wine|release) parts+=("$arg") ;;
    test_*) [[ " ${parts[*]} " == *" wine "* ]] || { usage >&2; exit 2; }
            [ -f "tests/wine/${arg%.py}.py" ] || { echo "test.sh: no module tests/wine/${arg%.py}.py" >&2; exit 2; }
            modules+=("${arg%.py}") ;;
    *) echo "test.sh: unknown part '$arg'" >&2; usage >&2; exit 2 ;;
  esac
done
all=0
((${#parts[@]})) || { all=1; parts=(native fuzz wine release); }
has() { [[ " ${parts[*]} " == *" $1 "* ]]; }

scripts/setup.sh || exit 1
if has native || has fuzz; then
  scripts/fetch-bmp-suite.sh || exit 1  # BMP unit tests and fuzz seeds
fi
if ((all)); then
  builds=(native release win64 win64-fuzz fuzz)
else
  # The fuzz seeds and the Wine tests pack with the tests' own packer.
  builds=(native:diascope-pack)
  has native && builds=(native)
  has fuzz && builds+=(fuzz)
  if has wine; then
    builds+=(win64)
    if ((!${#modules[@]})) || [[ " ${modules[*]} " == *" test_fuzz_replay "* ]]; then
      builds+=(win64-fuzz)
    fi
  fi
  # The release test drives the installed Studio with the Windows build's probe.
  has release && builds+=(release win64)
fi
scripts/build.sh "${builds[@]}" || exit 1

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
    return 1
  fi
}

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

fuzz_all() {
  # Two fuzzers at a time, one per core: each runs for a set time on one thread.
  local fuzzers=(build/fuzz/*_fuzz) i k binary name pids names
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
}

has native && step "native unit tests" ctest --test-dir build/native --output-on-failure -j 2 --timeout 300
has fuzz && fuzz_all
if has wine; then
  if ((${#modules[@]})); then
    for m in "${modules[@]}"; do
      step "wine $m" python3 -m unittest discover -s tests/wine -p "$m.py" -v
    done
  else
    step "wine tests" python3 -m unittest discover -s tests/wine -p 'test_*.py' -v
  fi
fi
if has release; then
  # The downloads from the trees built above, as an author's run makes them;
  # the tests check only downloads of this run.
  rm -rf build/dist
  step "release downloads" scripts/release.sh --out build/dist &&
    step "release tests" env DIASCOPE_DIST="$root/build/dist" python3 -m unittest discover -s tests/release -v
fi

echo
for f in "${failures[@]}"; do echo "FAILED: $f"; done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
