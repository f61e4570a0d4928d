#!/usr/bin/env bash
# marvolt.exe and its installer under Wine: --version and --help on the console, the message
# when no WebView2 runtime is installed, and the per-user installer's silent install, upgrade
# while the program runs, and uninstall. Usage: exe_test.sh <wine-run.sh> <prefix> <app dir> <setup.exe> <version> <app id>
set -uo pipefail
run=$1 prefix=$2 app=$3 setup=$4 version=$5 appid=$6
export WINEPREFIX=$prefix WINEDEBUG=-all
fails=0
check() {  # check <what> <command...>: one line per check, as the test's own report
  local what=$1; shift
  if "$@"; then echo "ok   $what"; else echo "FAIL $what"; fails=$((fails + 1)); fi
}
winpath() { "$run" "$prefix" cmd /c echo "$1" | tr -d '\r'; }
unixpath() { winepath -u "$1" 2>/dev/null; }
wait_for() {  # wait_for <seconds> <command...>: polls every 0.2 s until the command succeeds
  local end=$((SECONDS + $1)); shift
  until "$@"; do ((SECONDS < end)) || return 1; sleep 0.2; done
}
# Without a runtime the program writes its message to stderr after it has taken its instance
# lock and just before its dialog: at_dialog <pid> <its stderr file> waits (up to a minute) for
# that, false if the program ended first.
no_runtime="Marvolt needs the Microsoft Edge WebView2 Runtime"
said_or_ended() { grep -qs "$no_runtime" "$2" || ! kill -0 "$1" 2>/dev/null; }
at_dialog() { wait_for 60 said_or_ended "$@" && grep -qs "$no_runtime" "$2"; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# --version and --help answer on the console and exit 0.
out=$("$run" "$prefix" "$app/marvolt.exe" --version 2>/dev/null | tr -d '\r'); rc=$?
check "--version prints the version" test "$out" = "Marvolt $version" -a $rc = 0
out=$("$run" "$prefix" "$app/marvolt.exe" --help 2>/dev/null | tr -d '\r')
check "--help prints the usage" grep -q "^Usage: marvolt \[--help | --version\]" <<<"$out"

# No runtime here: a dialog (the process waits on it), the same text on stderr, a non-zero exit.
"$run" "$prefix" "$app/marvolt.exe" >"$work/out" 2>"$work/err" & pid=$!
# Still there a while after its message: the dialog holds it (returning would end it at once).
at_dialog $pid "$work/err" && sleep 2
check "the no-runtime dialog waits for the user" kill -0 $pid
closed=no
for _ in $(seq 10); do  # the dialog's OK, through a polite close (WM_CLOSE), until it has ended
  "$run" "$prefix" taskkill /im marvolt.exe >/dev/null 2>&1
  for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
  kill -0 $pid 2>/dev/null || { closed=yes; break; }
done
check "the no-runtime dialog closes on request" test $closed = yes
[ $closed = yes ] || "$run" "$prefix" taskkill /f /im marvolt.exe >/dev/null 2>&1
wait $pid; rc=$?
check "no runtime: exits non-zero" test $rc -ne 0
check "no runtime: says so on stderr" grep -q "$no_runtime" "$work/err"

# The installer: silent per-user install.
local_app=$(unixpath "$(winpath %LOCALAPPDATA%)")
roaming=$(unixpath "$(winpath %APPDATA%)")
inst="$local_app/Programs/Marvolt"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Marvolt'
"$run" "$prefix" "$setup" /S; rc=$?
check "silent install exits 0" test $rc = 0
check "installed program and loader" test -f "$inst/marvolt.exe" -a -f "$inst/WebView2Loader.dll" -a -f "$inst/uninstall.exe"
check "Start-menu shortcut" test -f "$roaming/Microsoft/Windows/Start Menu/Programs/Marvolt.lnk"
check "uninstall entry with the version" bash -c "'$run' '$prefix' reg query '$key' /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q '$version'"
out=$("$run" "$prefix" "$inst/marvolt.exe" --version 2>/dev/null | tr -d '\r')
check "the installed program runs" test "$out" = "Marvolt $version"

# Upgrade while the program runs: the installer waits for it to end, then replaces it, and the
# user's data stays.
data="$local_app/$appid"
mkdir -p "$data" && echo keep >"$data/marker"
"$run" "$prefix" "$inst/marvolt.exe" >/dev/null 2>"$work/running.err" & running=$!
check "the installed program runs, holding its lock" at_dialog $running "$work/running.err"
touch -d '2000-01-01' "$inst/marvolt.exe"
"$run" "$prefix" "$setup" /S & installing=$!
# A fixed wait: what it shows is that nothing happens, which has no event to poll for.
sleep 4
check "the installer waits for the running program" kill -0 $installing
check "nothing replaced while it runs" test "$(stat -c %Y "$inst/marvolt.exe")" = "$(date -d 2000-01-01 +%s)"
for _ in $(seq 10); do
  "$run" "$prefix" taskkill /im marvolt.exe >/dev/null 2>&1
  for _ in $(seq 10); do kill -0 $running 2>/dev/null || break; sleep 0.2; done
  kill -0 $running 2>/dev/null || break
done
wait $running
wait $installing; rc=$?
check "the upgrade exits 0 once the program ended" test $rc = 0
check "the upgrade replaced the program" test "$(stat -c %Y "$inst/marvolt.exe")" != "$(date -d 2000-01-01 +%s)"
check "the user's data survives the upgrade" test "$(cat "$data/marker" 2>/dev/null)" = keep

# Uninstall: files, shortcut and key gone. The uninstaller runs from a copy that outlives the
# command: each check waits (up to 20 s) for the copy to get that far; it removes the key last.
"$run" "$prefix" "$inst/uninstall.exe" /S
files_gone() { test ! -e "$inst/marvolt.exe" -a ! -e "$inst/WebView2Loader.dll"; }
shortcut_gone() { test ! -e "$roaming/Microsoft/Windows/Start Menu/Programs/Marvolt.lnk"; }
entry_gone() { ! "$run" "$prefix" reg query "$key" >/dev/null 2>&1; }
check "uninstall removes the files" wait_for 20 files_gone
check "uninstall removes the shortcut" wait_for 20 shortcut_gone
check "uninstall removes the entry" wait_for 20 entry_gone
rm -rf "$data"
[ $fails = 0 ]
