#!/usr/bin/env bash
# The Windows updater end to end under Wine, against the sandbox's release host: a release one
# patch version on, its installer signed with a key made here, served with a manifest naming it
# for windows-x86_64 beside the Linux package; a second manifest names a tampered copy. The key
# and signatures are made by the build machine's own minisign, before Wine starts.
# Usage: update_test.sh <wine-run.sh> <prefix> <mv_service> <minisign> <next setup.exe> <next version> <test.exe>
set -euo pipefail
run=$1 prefix=$2 service=$3 minisign=$4 setup=$5 version=$6 tests=$7
work=$(mktemp -d)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null && wait "$service_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

releases=$work/releases
mkdir -p "$releases"
"$minisign" -G -W -f -p "$work/release.pub" -s "$work/release.key" >/dev/null
name=Marvolt-$version-setup.exe
cp "$setup" "$releases/$name"
"$minisign" -S -s "$work/release.key" -m "$releases/$name" -x "$work/setup.minisig" \
  -t "$(printf 'timestamp:%s\tfile:%s\tversion:%s' "$(date +%s)" "$name" "$version")" </dev/null >/dev/null
signature=$(base64 -w0 "$work/setup.minisig")
# The same bytes with one flipped, under the real package's signature.
tampered=Marvolt-$version-tampered-setup.exe
cp "$setup" "$releases/$tampered"
size=$(stat -c %s "$setup")
printf '\x00' | dd of="$releases/$tampered" bs=1 seek=$((size / 2)) conv=notrunc status=none

# Made first: the service's own redirections may open them after the first look for its port.
: >"$work/service.out"; : >"$work/service.err"
"$service" --port 0 --release-dir "$releases" --no-bots --quiet >"$work/service.out" 2>"$work/service.err" &
service_pid=$!
port=
for _ in $(seq 200); do
  port=$(sed -n 's|.*sandbox service on http://127.0.0.1:\([0-9]*\).*|\1|p' "$work/service.out")
  [ -n "$port" ] && break
  kill -0 "$service_pid" 2>/dev/null || { cat "$work/service.err" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the sandbox service did not start" >&2; exit 1; }
base=http://127.0.0.1:$port/download
manifest() {  # manifest <windows package>
  printf '{"version":"%s","notes":"The next build.","pub_date":"%s","platforms":{"linux-x86_64":{"url":"%s/marvolt-%s","signature":"%s"},"windows-x86_64":{"url":"%s/%s","signature":"%s"}}}\n' \
    "$version" "$(date -u +%Y-%m-%dT%H:%M:%SZ)" "$base" "$version" "$signature" "$base" "$1" "$signature"
}
manifest "$name" >"$releases/latest.json"
manifest "$tampered" >"$releases/tampered.json"

MV_RELEASE_BASE=$base MV_RELEASE_KEY=$(base64 -w0 "$work/release.pub") MV_RELEASE_VERSION=$version \
  "$run" "$prefix" "$tests"
