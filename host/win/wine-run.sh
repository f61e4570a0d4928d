#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix: wine-run.sh <prefix> <program> [args].
# The prefix is made (wineboot) on first use.
prefix=$1; shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
exec wine "$@"
