#!/usr/bin/env bash
# Long fuzzing runs: each named target (default: every one) runs until it has
# executed --runs inputs (default ten million), starting from the kept corpus and
# the generated seeds. Prints per target the executions, the time and the rate,
# and stops at the first finding (its input is left under build/fuzz-campaign/).
# With --keep, the inputs that add coverage are merged into the kept corpus.
#   scripts/fuzz-campaign.sh [--runs N] [--keep] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

runs=10000000
keep=0
targets=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) targets+=("${1%_fuzz}"); shift ;;
  esac
done

# The payload seeds are packed by the tests' own packer.
scripts/build.sh fuzz native:diascope-pack >/dev/null
if ((${#targets[@]} == 0)); then
  for binary in build/fuzz/*_fuzz; do targets+=("$(basename "${binary%_fuzz}")"); done
fi

work=build/fuzz-campaign
mkdir -p "$work"
printf '%-16s %12s %9s %9s\n' target executions seconds exec/s
for target in "${targets[@]}"; do
  binary="build/fuzz/${target}_fuzz"
  [ -x "$binary" ] || { echo "no fuzz target '$target'" >&2; exit 2; }
  corpus="$work/$target/corpus" seeds="$work/$target/seeds" kept="fuzz/corpus/$target"
  rm -rf "$seeds"
  mkdir -p "$corpus" "$seeds" "$kept"
  scripts/fuzz-seeds.sh "$target" "$seeds" >/dev/null
  log="$work/$target/log"
  start=$(date +%s.%N)
  if ! "$binary" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$work/$target/" "$corpus" "$kept" "$seeds" >"$log" 2>&1; then
    tail -40 "$log"
    echo "$target: finding after $(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#') executions" >&2
    exit 1
  fi
  end=$(date +%s.%N)
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  awk -v t="$target" -v n="$executed" -v s="$start" -v e="$end" \
    'BEGIN { printf "%-16s %12d %9.0f %9.0f\n", t, n, e - s, n / (e - s) }'
  if ((keep)); then
    "$binary" -merge=1 "$kept" "$corpus" "$seeds" >>"$log" 2>&1
  fi
done
