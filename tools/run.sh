#!/usr/bin/env bash
# Starts the sandbox service with its seeded world and serves the web client on loopback.
# Called by ./dev run after everything is built; runs until Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${MV_BUILD:-$ROOT/build}
SERVICE=$BUILD/native/service/mv_service
PORT=${MV_SERVICE_PORT:-8787}
WEB_PORT=${MV_WEB_PORT:-5173}

if [ ! -x "$SERVICE" ]; then
  echo "The sandbox service is not built ($SERVICE); run ./dev build first." >&2
  exit 1
fi

# Sessions are kept across restarts of the service, as a real one keeps them.
"$SERVICE" --port "$PORT" --web --web-port "$WEB_PORT" --web-root "$BUILD/web" --state-file "$BUILD/sandbox-sessions.json" "$@" &
SERVICE_PID=$!
cleanup() {
  kill "$SERVICE_PID" 2>/dev/null || true
  wait "$SERVICE_PID" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

# Wait until the service answers before telling anyone where to go.
for _ in $(seq 1 50); do
  if curl -fsS "http://127.0.0.1:$PORT/config" >/dev/null 2>&1; then break; fi
  if ! kill -0 "$SERVICE_PID" 2>/dev/null; then
    echo "The sandbox service did not start (is port $PORT or $WEB_PORT taken?)." >&2
    exit 1
  fi
  sleep 0.2
done

echo
echo "  Sandbox service:  http://127.0.0.1:$PORT"
echo "  Web client:       http://127.0.0.1:$WEB_PORT/"

# With a display, the desktop host too; closing its window stops everything.
HOST=$BUILD/native/bin/marvolt
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$HOST" ]; then
  echo "  Desktop host:     starting (close its window to stop)"
  echo
  "$HOST"
  exit 0
fi
echo "  Press Ctrl-C to stop."
echo
wait "$SERVICE_PID"
