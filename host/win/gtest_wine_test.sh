#!/usr/bin/env bash
# The per-case count of the Windows tests, without Wine: gtest_wine.sh runs a stand-in for a
# GoogleTest program (its output and XML as GoogleTest writes them) that passes, fails a case,
# crashes without results, hangs, or ends badly after passing; tools/ctest_count.sh then counts a
# CTest run of those beside two plain tests.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=$here/../../tools/ctest_count.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fails=0
expect() {  # expect <what> <got> <wanted>
  if [ "$2" = "$3" ]; then echo "ok   $1"; else printf 'FAIL %s\n  got:    %s\n  wanted: %s\n' "$1" "$2" "$3"; fails=$((fails + 1)); fi
}

# The stand-in: stand_in <kind> --gtest_output=xml:Z:<path>. Lines end in CR LF, as under Wine.
cat >"$work/stand_in" <<'EOF'
#!/usr/bin/env bash
kind=$1 xml=${2#--gtest_output=xml:Z:}
head='<?xml version="1.0" encoding="UTF-8"?>
<testsuites tests="3" failures="0" disabled="1" errors="0" time="0.01" name="AllTests">'
run() { printf '[ RUN      ] %s\r\n' "$@"; }
case $kind in
  pass|bad-exit)
    run Codec.RoundTrips Codec.Skips; printf '[  PASSED  ] 2 tests.\r\n'
    cat >"$xml" <<XML
$head
  <testsuite name="Codec" tests="3" failures="0" disabled="1" skipped="1" errors="0" time="0.01">
    <testcase name="RoundTrips" file="codec_test.cpp" line="4" status="run" result="completed" time="0.01" timestamp="2026-01-01T00:00:00.000" classname="Codec" />
    <testcase name="Skips" file="codec_test.cpp" line="9" status="run" result="skipped" time="0." timestamp="2026-01-01T00:00:00.010" classname="Codec">
      <skipped message="codec_test.cpp:10&#x0A;"><![CDATA[codec_test.cpp:10
]]></skipped>
    </testcase>
    <testcase name="DISABLED_Later" file="codec_test.cpp" line="14" status="notrun" result="suppressed" time="0." timestamp="2026-01-01T00:00:00.010" classname="Codec" />
  </testsuite>
</testsuites>
XML
    [ "$kind" = pass ] || exit 3 ;;
  fail)
    run Store.Keeps Win/Contract/0.Refuses; printf '[  FAILED  ] Win/Contract/0.Refuses, where TypeParam = Maker\r\n'
    # The failure's text holds lines that look like tags of their own.
    cat >"$xml" <<XML
$head
  <testsuite name="Store" tests="1" failures="0" disabled="0" skipped="0" errors="0" time="0.">
    <testcase name="Keeps" file="store_test.cpp" line="3" status="run" result="completed" time="0." timestamp="2026-01-01T00:00:00.000" classname="Store">
      <properties>
        <property name="bytes" value="12"/>
      </properties>
    </testcase>
  </testsuite>
  <testsuite name="Win/Contract/0" tests="1" failures="1" disabled="0" skipped="0" errors="0" time="0.">
    <testcase name="Refuses" type_param="Maker" file="contract.h" line="8" status="run" result="completed" time="0." timestamp="2026-01-01T00:00:00.000" classname="Win/Contract/0">
      <failure message="contract.h:9&#x0A;Value of: body" type=""><![CDATA[contract.h:9
Value of: body
  Which is: "]]>]]&gt;<![CDATA["
</testcase>
    <testcase name="Phantom" classname="Win/Contract/0" />
  Actual: false]]></failure>
    </testcase>
  </testsuite>
</testsuites>
XML
    exit 1 ;;
  crash) run Store.Keeps; printf '[       OK ] Store.Keeps (0 ms)\r\n'; run Store.Crashes; exit 5 ;;
  hang) run Store.Waits; exec sleep 30 ;;
esac
EOF
chmod +x "$work/stand_in"

cases=$work/cases
listed() { tr '\n' '|' <"$cases/$1.cases"; }
for kind in pass fail crash hang bad-exit; do
  "$here/gtest_wine.sh" "$cases" "t.$kind" t. 2 "$work/stand_in" "$kind" >"$work/$kind.out" 2>&1
  echo $? >"$work/$kind.status"
done
expect "a passing program passes" "$(cat "$work/pass.status")" 0
for kind in fail crash hang bad-exit; do
  expect "the $kind program fails" "$(cat "$work/$kind.status")" 1
done
expect "the program's own output is kept" "$(grep -c 'RUN' "$work/fail.out")" 2
expect "cases: passed and skipped, the disabled one left out" "$(listed t.pass)" "ok t.Codec.RoundTrips|skipped t.Codec.Skips|"
expect "cases: a failure by name (a typed case as CTest names it), its text no case of its own" "$(listed t.fail)" "ok t.Store.Keeps|FAILED t.Win.Refuses<0>|"
expect "cases: a crash without results, in the case it was in" "$(listed t.crash)" "FAILED t.crash: no results (exit status 5), in t.Store.Crashes|"
expect "cases: a hang past the limit" "$(listed t.hang)" "FAILED t.hang: still running after 2s, in t.Store.Waits|"
expect "cases: a bad end after passing" "$(listed t.bad-exit)" "ok t.Codec.RoundTrips|skipped t.Codec.Skips|FAILED t.bad-exit: exit status 3 after its cases passed|"
expect "the failure is named in the log" "$(grep -c '^FAILED t.Win.Refuses<0>$' "$work/fail.out")" 1

# A CTest run of those, a script that passed and one that failed, one CTest stopped before it
# wrote its list, and one whose list says passed though CTest saw it time out. A list from an
# earlier run of a test not in this one counts for nothing.
printf 'ok t.Gone\n' >"$cases/t.gone.cases"
printf 'ok t.Late.One\nok t.Late.Two\n' >"$cases/t.late.cases"
cat >"$work/ctest.out" <<'EOF'
      Start  1: t.pass
 1/9 Test  #1: t.pass ...........................   Passed    0.10 sec
 2/9 Test  #2: t.fail ...........................***Failed    0.10 sec
 3/9 Test  #3: t.crash ..........................***Failed    0.10 sec
 4/9 Test  #4: t.hang ...........................***Failed    2.00 sec
 5/9 Test  #5: t.bad-exit .......................***Failed    0.10 sec
 6/9 Test  #6: t.script .........................   Passed    1.00 sec
 7/9 Test  #7: t.broken-script ..................***Failed    1.00 sec
 8/9 Test  #8: t.killed .........................***Timeout 300.00 sec
 9/9 Test  #9: t.late ...........................***Timeout 300.00 sec

22% tests passed, 7 tests failed out of 9
EOF
# Passed: pass 2, fail 1, bad-exit 2, script 1, late 2. Failed: fail 1, crash 1, hang 1, bad-exit 1,
# broken-script 1, killed 1, late 1.
expect "per-case count of a run" "$("$count" "$cases" <"$work/ctest.out")" "8 7"
expect "per-test count without case lists" "$("$count" <"$work/ctest.out")" "2 7"
expect "no summary: no count" "$(printf 'Could not find executable\n' | "$count" "$cases")" ""

[ "$fails" = 0 ]
