#!/bin/sh
# with-display.sh --session|--no-bus CMD...
# Runs CMD under a private X server with a private home and runtime folder, and either a
# private session bus with a keyring unlocked by an empty password (a blank line on stdin), or no session bus at all.
set -u
mode=$1; shift
case "$mode" in
  --session|--no-bus) ;;
  *) echo "usage: with-display.sh --session|--no-bus CMD..." >&2; exit 2 ;;
esac
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mvhost-env-XXXXXX")
xpid=
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null && wait "$xpid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p "$tmp/run" "$tmp/home/.local/share/keyrings"
chmod 700 "$tmp/run"
export XDG_RUNTIME_DIR="$tmp/run" HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" \
       XDG_CONFIG_HOME="$tmp/home/.config" XDG_CACHE_HOME="$tmp/home/.cache" NO_AT_BRIDGE=1 \
       GIO_USE_VFS=local GSETTINGS_BACKEND=memory
unset DISPLAY WAYLAND_DISPLAY

# The X server takes the first free display itself and names it (-displayfd), so tests started
# side by side never race for one. The server reads every cookie in its file whatever display
# it is filed under; clients look theirs up by the display, added once it is known.
export XAUTHORITY="$tmp/Xauthority"
cookie=$(mcookie)
: >"$XAUTHORITY"
xauth add :0 . "$cookie" 2>/dev/null
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -auth "$XAUTHORITY" 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xpid=$!
tries=0
until [ -s "$tmp/display" ]; do
  if ! kill -0 "$xpid" 2>/dev/null || [ "$tries" -ge 200 ]; then
    echo "with-display.sh: the X server did not start:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$tmp/display")"
xauth remove :0 2>/dev/null
xauth add "$DISPLAY" . "$cookie" 2>/dev/null

case "$mode" in
  --no-bus)
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$tmp/no-such-bus"
    "$@"
    ;;
  --session)
    dbus-run-session -- sh -c '
      printf "\n" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null 2>&1
      exec "$@"' sh "$@"
    ;;
esac
