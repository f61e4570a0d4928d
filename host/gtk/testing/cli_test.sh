#!/bin/sh
# cli_test.sh MARVOLT VERSION: --help and --version answer on a terminal that has no display
# (and no session bus), and exit 0.
set -u
exe=$1 version=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
run() { env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$exe" "$@" 2>&1; }

out=$(run --version) || fail "--version exited $?: $out"
[ "$out" = "Marvolt $version" ] || fail "--version printed: $out"

for flag in --help -h; do
  out=$(run "$flag") || fail "$flag exited $?: $out"
  case "$out" in "Usage: marvolt "*) ;; *) fail "$flag printed: $out" ;; esac
  case "$out" in *"--version"*) ;; *) fail "$flag does not mention --version" ;; esac
  case "$out" in *"display"*) fail "$flag complained about the display: $out" ;; esac
done

[ "$failures" = 0 ] && echo "help and version answer without a display"
[ "$failures" = 0 ]
