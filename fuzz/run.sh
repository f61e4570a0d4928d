#!/usr/bin/env bash
# Builds the fuzz targets into build/fuzz and runs each from a scratch copy of its seeds.
#   fuzz/run.sh [--runs N | --time SECONDS] [--jobs N] [--build-only] [target ...]
# Default: 1,000,000 inputs per target, one target at a time. A crash leaves its input in
# build/fuzz/crashes/ and makes the run fail; the summary gives each target's inputs, speed and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build/fuzz
limit=(-runs=1000000)
targets=()
jobs=1
build_only=0
while (($#)); do
  case "$1" in
    --runs) limit=(-runs="$2"); shift 2 ;;
    --time) limit=(-max_total_time="$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n 2,5p "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "--jobs wants a whole number above 0, not '$jobs'" >&2; exit 2; }
if ((${#targets[@]} == 0)); then
  for d in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi

if [ ! -f "$OUT/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CXX=clang++ cmake -S "$ROOT/fuzz" -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build "$OUT" >"$OUT/build.log" 2>&1 || { tail -40 "$OUT/build.log"; exit 1; }
((build_only)) && exit 0

mkdir -p "$OUT/crashes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One target's run; its summary line (and on failure the lines that tell why) into $scratch/$t.out.
run_target() {
  local t=$1 exe=$OUT/fuzz_$1 log=$scratch/$1.log result=ok runs speed cover
  {
    if [ ! -x "$exe" ]; then echo "no fuzz target $t"; return; fi
    mkdir -p "$scratch/$t"
    cp "$ROOT/fuzz/corpus/$t/"* "$scratch/$t/"
    # The seeds run first; each is a regression case.
    "$exe" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$OUT/crashes/$t-" \
      -max_len=65536 -rss_limit_mb=2048 "$scratch/$t" >"$log" 2>&1 || result=FAILED
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -1)
    speed=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log" | tail -1)
    cover=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
    printf '%-24s %12s %10s %8s %s\n' "$t" "${runs:--}" "${speed:--}" "${cover:--}" "$result"
    if [ "$result" != ok ]; then
      grep -E 'ERROR|SUMMARY|==[0-9]+==|runtime error|deadly|Test unit written|uncaught|terminate' "$log" | head -20 || true
    fi
  } >"$scratch/$t.out"
}

# Up to $jobs targets at once; the summary keeps the targets' order.
running=0
for t in "${targets[@]}"; do
  if ((running >= jobs)); then wait -n || true; running=$((running - 1)); fi
  run_target "$t" &
  running=$((running + 1))
done
wait
failed=0
printf '%-24s %12s %10s %8s %s\n' target inputs "inputs/s" cover result
for t in "${targets[@]}"; do
  cat "$scratch/$t.out" 2>/dev/null || echo "$t: no result"
  grep -qE "^$t +.* ok\$" "$scratch/$t.out" || failed=$((failed + 1))
done
((failed == 0))
