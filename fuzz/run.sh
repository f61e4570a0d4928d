#!/usr/bin/env bash
# Builds the fuzz targets into build/fuzz and runs each from a scratch copy of its seeds.
#   fuzz/run.sh [--runs N | --time SECONDS] [target ...]
# Default: 1,000,000 inputs per target. A crash leaves its input in build/fuzz/crashes/ and
# makes the run fail; the summary gives each target's inputs, speed and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build/fuzz
limit=(-runs=1000000)
targets=()
while (($#)); do
  case "$1" in
    --runs) limit=(-runs="$2"); shift 2 ;;
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    -h|--help) sed -n 2,5p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if ((${#targets[@]} == 0)); then
  for d in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

if [ ! -f "$OUT/build.ninja" ]; then
  CXX=clang++ cmake -S "$ROOT/fuzz" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$OUT" >"$OUT/build.log" 2>&1 || { tail -40 "$OUT/build.log"; exit 1; }

mkdir -p "$OUT/crashes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
printf '%-24s %12s %10s %8s %s\n' target inputs "inputs/s" cover result
for t in "${targets[@]}"; do
  exe=$OUT/fuzz_$t
  [ -x "$exe" ] || { echo "no fuzz target $t"; failed=$((failed + 1)); continue; }
  mkdir -p "$scratch/$t"
  cp "$ROOT/fuzz/corpus/$t/"* "$scratch/$t/"
  log=$scratch/$t.log
  result=ok
  # The seeds run first; each is a regression case.
  if ! "$exe" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$OUT/crashes/$t-" \
        -max_len=65536 -rss_limit_mb=2048 "$scratch/$t" >"$log" 2>&1; then
    result=FAILED
    failed=$((failed + 1))
  fi
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -1)
  speed=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log" | tail -1)
  cover=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-24s %12s %10s %8s %s\n' "$t" "${runs:--}" "${speed:--}" "${cover:--}" "$result"
  if [ "$result" != ok ]; then
    grep -E 'ERROR|SUMMARY|==[0-9]+==|runtime error|deadly|Test unit written|uncaught|terminate' "$log" | head -20 || true
  fi
done
((failed == 0))
