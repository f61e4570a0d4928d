#!/bin/sh
# with-display.sh --session|--no-bus CMD...
# Runs CMD under a private X server with a private home and runtime folder, and either a
# private session bus with a keyring unlocked by an empty password (a blank line on stdin), or no session bus at all.
set -u
mode=$1; shift
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mvhost-env-XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
mkdir -p "$tmp/run" "$tmp/home/.local/share/keyrings"
chmod 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" \
       XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" NO_AT_BRIDGE=1 \
       GIO_USE_VFS=local GSETTINGS_BACKEND=memory
unset DISPLAY WAYLAND_DISPLAY
case "$mode" in
  --no-bus)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-such-bus"
    xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
    ;;
  --session)
    dbus-run-session -- sh -c '
      printf "\n" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null 2>&1
      exec xvfb-run -a -s "-screen 0 1600x1200x24" "$@"' sh "$@"
    ;;
  *) echo "usage: with-display.sh --session|--no-bus CMD..." >&2; exit 2 ;;
esac
