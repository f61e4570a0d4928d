#!/bin/sh
# install_test.sh BUILD_DIR APP_ID DESKTOP_FILE_VALIDATE APPSTREAMCLI "SIZES"
# Installs into scratch prefixes (one with a space in it) and checks what a desktop reads.
set -u
build=$1 app=$2 validate=$3 appstream=$4 sizes=$5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/mvhost-install-XXXXXX")
trap 'rm -rf "$tmp"' EXIT INT TERM
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Width and height from a PNG's header.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d %d", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

for prefix in "$tmp/plain" "$tmp/with space/.local"; do
  echo "== prefix $prefix"
  if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    cat "$tmp/install.log"
    fail "cmake --install into $prefix"
    continue
  fi
  exe="$prefix/bin/marvolt"
  entry="$prefix/share/applications/$app.desktop"
  meta="$prefix/share/metainfo/$app.metainfo.xml"
  [ -x "$exe" ] || fail "no executable at $exe"
  [ -w "$prefix/bin" ] || fail "$prefix/bin is not writable, so updates could not replace the executable"
  # Answers on a terminal without a display.
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --version 2>&1) || fail "$exe --version: $version"
  case "$version" in Marvolt\ [0-9]*) ;; *) fail "--version said: $version" ;; esac

  [ -f "$entry" ] || fail "no launcher entry at $entry"
  "$validate" "$entry" || fail "desktop-file-validate refused $entry"
  key() { sed -n "s/^$1=//p" "$entry"; }
  case "$prefix" in
    *" "*) [ "$(key Exec)" = "\"$exe\"" ] || fail "Exec is '$(key Exec)', not the quoted $exe" ;;
    *) [ "$(key Exec)" = "$exe" ] || fail "Exec is '$(key Exec)', not $exe" ;;
  esac
  [ "$(key TryExec)" = "$exe" ] || fail "TryExec is '$(key TryExec)'"
  [ "$(key Icon)" = "$app" ] || fail "Icon is '$(key Icon)'"
  [ "$(key StartupWMClass)" = "$app" ] || fail "StartupWMClass is '$(key StartupWMClass)'"
  [ "$(key X-GNOME-SingleWindow)" = "true" ] || fail "not marked as a single main window"
  [ "$(key Name)" = "Marvolt" ] || fail "Name is '$(key Name)'"
  key Categories | grep -q '^Game;' || fail "Categories is '$(key Categories)'"

  [ -f "$meta" ] || fail "no AppStream metadata at $meta"
  "$appstream" validate --no-net --strict "$meta" || fail "appstreamcli refused $meta"
  grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$meta" || fail "metadata does not name the launcher entry"

  for size in $sizes; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$app.png"
    [ -f "$icon" ] || { fail "no ${size}px icon"; continue; }
    [ "$(png_size "$icon")" = "$size $size" ] || fail "$icon is $(png_size "$icon") pixels"
  done
done

# A prefix a launcher entry cannot carry is refused, not written half-right.
if cmake --install "$build" --prefix "$tmp/odd\$prefix" >"$tmp/install.log" 2>&1; then
  fail "installed into a prefix with a dollar sign"
fi
[ -e "$tmp/odd\$prefix" ] && fail "placed files in a prefix with a dollar sign"

[ "$failures" = 0 ] && echo "all install checks passed"
[ "$failures" = 0 ]
