#!/bin/bash
# Runs a Windows program under Wine in the build's own prefix: wine-run.sh <prefix> <program> [args].
# The prefix is made (wineboot) on first use.
prefix=$1; shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Now and then Wine's own loader trips an assertion of glibc while its process ends, after the
# Windows program has finished ("Inconsistency detected by ld.so: dl-fini.c"), and exits 127 in
# place of the program's code. That one signature, and only it, runs the program once more.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for attempt in 1 2; do
  { wine "$@" 2>&1 1>&3 3>&- | tee "$err" >&2; status=${PIPESTATUS[0]}; } 3>&1
  if [ "$status" -ne 127 ] || ! grep -q "Inconsistency detected by ld.so: dl-fini.c" "$err"; then
    exit "$status"
  fi
  echo "wine-run.sh: Wine's loader failed while its process ended; running the program again" >&2
done
exit "$status"
