#!/usr/bin/env bash
# A GoogleTest program under Wine, started once for all its cases: a start of Wine costs from a
# tenth of a second to seconds on a loaded machine, and listing the cases first cost one more.
# The program writes its results as XML; this keeps one line per case ("ok", "skipped" or
# "FAILED" and the case's name) in <results>/<name>.cases, where tools/ctest_count.sh counts each
# case as a test of its own, and prints the failed and skipped ones after the program's own
# output. A program that leaves no results (a crash, a hang past the limit) or ends badly after
# passing counts as a failure. Exits non-zero when anything failed.
# Usage: gtest_wine.sh <results dir> <name> <case prefix> <seconds> <command...>
# The command runs a Windows program (wine-run.sh <prefix> <program.exe>); its XML path is
# given on drive Z:, the build machine's root under Wine.
set -uo pipefail
results=$1 name=$2 case_prefix=$3 limit=$4; shift 4
mkdir -p "$results"
xml=$results/$name.xml log=$results/$name.log cases=$results/$name.cases
rm -f "$xml" "$cases"

timeout -k 10 "$limit" "$@" "--gtest_output=xml:Z:$xml" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

# GoogleTest's XML has each <testcase ...> start tag on a line of its own; a <failure> inside
# marks it failed. A failure's text (CDATA, which GoogleTest closes and opens again around a
# "]]>" of its own) may hold anything and is skipped.
[ -f "$xml" ] && awk -v prefix="$case_prefix" '
  function cdata_after(line, open,   at) {
    while (1) {
      at = index(line, open ? "]]>" : "<![CDATA[")
      if (!at) return open
      line = substr(line, at + (open ? 3 : 9)); open = !open
    }
  }
  function attr(line, key) {
    if (!match(line, " " key "=\"[^\"]*\"")) return ""
    return substr(line, RSTART + length(key) + 3, RLENGTH - length(key) - 4)
  }
  function finish() {
    if (current != "" && !suppressed) print (failed ? "FAILED " : skipped ? "skipped " : "ok ") prefix current
    current = ""
  }
  { began_in_cdata = in_cdata; in_cdata = cdata_after($0, in_cdata) }
  began_in_cdata { next }
  /<testcase / {
    finish()
    current = attr($0, "classname") "." attr($0, "name")
    # A typed case by the name CTest gives it: its suite, then its type by number.
    if (attr($0, "type_param") != "") {
      n = split(attr($0, "classname"), part, "/")
      current = part[1] "." attr($0, "name") "<" part[n] ">"
    }
    failed = 0; skipped = /result="skipped"/; suppressed = /result="suppressed"/
    if (/\/>[[:space:]]*$/) finish()
    next
  }
  /<failure/ { failed = 1 }
  /<\/testcase>/ { finish() }
  END { finish() }' "$xml" >"$cases"

why=
if [ ! -s "$cases" ]; then
  if [ "$status" = 124 ] || [ "$status" = 137 ]; then why="still running after ${limit}s"
  elif [ -f "$xml" ]; then why="no cases in its results (exit status $status)"
  else why="no results (exit status $status)"; fi
  # The case it was in, when it got that far.
  running=$(grep -a '^\[ RUN      \] ' "$log" | tail -1 | cut -c14- | tr -d '\r')
  [ -n "$running" ] && why="$why, in $case_prefix$running"
elif [ "$status" != 0 ] && ! grep -q '^FAILED ' "$cases"; then
  why="exit status $status after its cases passed"
fi
[ -n "$why" ] && echo "FAILED $name: $why" >>"$cases"

failed=$(grep -c '^FAILED ' "$cases")
echo "--- $name: $(grep -cE '^(ok|skipped) ' "$cases") cases passed, $failed failed"
grep -E '^(FAILED|skipped) ' "$cases"
[ "$failed" = 0 ]
