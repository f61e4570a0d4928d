#!/usr/bin/env bash
# Starts the sandbox service with its seeded world and serves the web client on loopback.
# Called by ./dev run after everything is built; runs until Ctrl-C.
#
#   --offer-update   the release channel offers a newer signed build of the desktop host (built
#                    here once), so the whole update flow can be watched; the host then runs
#                    from a copy, which the update replaces, never from the build folder.
# Every other argument goes to the service (e.g. --time-scale 10).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${MV_BUILD:-$ROOT/build}
SERVICE=$BUILD/native/service/mv_service
HOST=$BUILD/native/bin/marvolt
PORT=${MV_SERVICE_PORT:-8787}
WEB_PORT=${MV_WEB_PORT:-5173}

OFFER_UPDATE=0
SERVICE_ARGS=()
for a in "$@"; do
  case "$a" in
    --offer-update) OFFER_UPDATE=1 ;;
    *) SERVICE_ARGS+=("$a") ;;
  esac
done

if [ ! -x "$SERVICE" ]; then
  echo "The sandbox service is not built ($SERVICE); run ./dev build first." >&2
  exit 1
fi

# The release channel the host checks at start: its manifest names the running version, or with
# --offer-update the next one, and the package is signed with the build's development key.
RELEASES=$BUILD/release-channel
KEY=$BUILD/native/updater-dev-key/minisign.key
RUN_HOST=$HOST

# Signs a package of the channel with the trusted comment the host checks; prints the signature
# file's Base64, as the manifest carries it.
sign() {  # sign <file in the channel> <version>
  local file=$1 name
  name=$(basename "$file")
  minisign -S -s "$KEY" -m "$file" -x "$file.minisig" \
    -t "$(printf 'timestamp:%s\tfile:%s\tversion:%s' "$(date +%s)" "$name" "$2")" </dev/null >/dev/null
  base64 -w0 "$file.minisig"
}

# The channel's manifest and packages: the Linux host, and the Windows installer of the same
# version when the Windows host is built.
publish() {  # publish <executable> <version> [<Windows installer>]
  local exe=$1 version=$2 setup=${3:-} file="marvolt-$2" platforms
  cp "$exe" "$RELEASES/$file"
  platforms=$(printf '"linux-x86_64":{"url":"http://127.0.0.1:%s/download/%s","signature":"%s"}' \
    "$PORT" "$file" "$(sign "$RELEASES/$file" "$version")")
  if [ -n "$setup" ] && [ -f "$setup" ]; then
    local name
    name=$(basename "$setup")
    cp "$setup" "$RELEASES/$name"
    platforms+=$(printf ',"windows-x86_64":{"url":"http://127.0.0.1:%s/download/%s","signature":"%s"}' \
      "$PORT" "$name" "$(sign "$RELEASES/$name" "$version")")
  fi
  printf '{"version":"%s","notes":"A build of this checkout.","pub_date":"%s","platforms":{%s}}\n' \
    "$version" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$platforms" >"$RELEASES/latest.json"
}

# The same checkout one patch version on, built once into its own folder with the same key.
newer_host() {  # newer_host <version> -> prints the executable's path
  local dir=$BUILD/offer-update
  cmake -S "$ROOT" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMV_VERSION_OVERRIDE="$1" -DMV_UPDATER_PUBKEY="$(base64 -w0 "${KEY%.key}.pub")" \
    -DMV_WEB_DIST="$BUILD/web" -DMV_PROBE_DIST="$BUILD/probe-web" >/dev/null
  cmake --build "$dir/build" --target marvolt -j2 >&2
  echo "$dir/build/bin/marvolt"
}

# Whether a process runs that executable (found by the file it runs, nothing broader).
host_running() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/exe" 2>/dev/null)" = "$1" ] && return 0
  done
  return 1
}

RELEASE_ARGS=()
if [ -x "$HOST" ] && [ -f "$KEY" ] && command -v minisign >/dev/null; then
  rm -rf "$RELEASES"
  mkdir -p "$RELEASES"
  VERSION=$("$HOST" --version | awk '{print $NF}')
  if [ "$OFFER_UPDATE" = 1 ]; then
    IFS=. read -r MAJOR MINOR PATCH <<<"${VERSION%%-*}"
    NEXT="$MAJOR.$MINOR.$((PATCH + 1))"
    echo "Building the desktop host as version $NEXT for the update offer…" >&2
    publish "$(newer_host "$NEXT")" "$NEXT"
    mkdir -p "$BUILD/offer-update/run"
    rm -f "$BUILD/offer-update/run/marvolt.previous"
    cp "$HOST" "$BUILD/offer-update/run/marvolt"
    RUN_HOST=$BUILD/offer-update/run/marvolt
  else
    publish "$HOST" "$VERSION" "$BUILD/windows/Marvolt-$VERSION-setup.exe"
  fi
  RELEASE_ARGS=(--release-dir "$RELEASES")
elif [ -x "$HOST" ]; then
  echo "No development update key ($KEY): the desktop host will wait on its update check." >&2
fi

# Sessions are kept across restarts of the service, as a real one keeps them.
"$SERVICE" --port "$PORT" --web --web-port "$WEB_PORT" --web-root "$BUILD/web" --state-file "$BUILD/sandbox-sessions.json" \
  "${RELEASE_ARGS[@]}" "${SERVICE_ARGS[@]}" &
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
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$RUN_HOST" ]; then
  echo "  Desktop host:     starting (close its window to stop)"
  echo
  "$RUN_HOST" || true
  # An update replaces the host by its new version, which runs on after this process ends.
  while host_running "$RUN_HOST"; do sleep 1; done
  exit 0
fi
echo "  Press Ctrl-C to stop."
echo
wait "$SERVICE_PID"
