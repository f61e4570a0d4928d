#!/usr/bin/env bash
# A CTest run's counts from its output on stdin, as "<passed> <failed>"; nothing when the output
# has no summary (CTest did not run). With the folder where host/win/gtest_wine.sh keeps its case lists,
# a test of this run that left one counts as its cases in place of one test; when CTest saw it
# fail (a timeout before the list was written included) it counts at least one failure.
# Usage: ctest_count.sh [cases dir] < ctest output
set -uo pipefail
dir=${1:-}
out=$(cat)
summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' <<<"$out" | tail -1)
[ -n "$summary" ] || exit 0
failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$summary")
passed=$(( $(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary") - failed ))
if [ -n "$dir" ]; then
  # "12/40 Test #7: host.core.win ........   Passed    3.10 sec" (or ***Failed, ***Timeout, ...)
  while read -r name result; do
    [ -f "$dir/$name.cases" ] || continue
    ok=$(grep -cE '^(ok|skipped) ' "$dir/$name.cases")
    bad=$(grep -c '^FAILED ' "$dir/$name.cases")
    if [ "$result" = Passed ]; then
      passed=$((passed - 1))
    else
      failed=$((failed - 1))
      ((bad > 0)) || bad=1
    fi
    passed=$((passed + ok)) failed=$((failed + bad))
  done < <(sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) [ .]*(\**)([A-Za-z]+).*/\1 \3/p' <<<"$out")
fi
echo "$passed $failed"
