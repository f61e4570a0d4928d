#!/usr/bin/env bash
# Builds the libraries host/core needs (brotli, libsodium) for Windows from Debian's own
# source packages, into a prefix inside the build folder. Done once; a stamp says so.
set -euo pipefail
out=${1:?usage: deps.sh <build/windows>}
prefix=$out/deps
stamp=$prefix/.stamp
[ -f "$stamp" ] && exit 0
host=x86_64-w64-mingw32
toolchain=$(cd "$(dirname "$0")/../../cmake" && pwd)/mingw-w64.cmake
work=$out/deps-src
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$prefix"
# A private source list: the machine's own apt setup is left alone.
cat >"$work/apt/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
apto=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o APT::Sandbox::User=root)
apt-get "${apto[@]}" -qq update
(cd "$work" && apt-get "${apto[@]}" -qq source brotli libsodium >/dev/null)

cmake -S "$work"/brotli-*/ -B "$work/brotli-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBROTLI_DISABLE_TESTS=ON -Wno-dev >/dev/null 2>&1
cmake --build "$work/brotli-build" -j2 >/dev/null
cmake --install "$work/brotli-build" >/dev/null
# brotli 1.0.9 installs shared and static libraries side by side; only the static ones stay.
rm -f "$prefix"/lib/*.dll.a "$prefix"/bin/*.dll
for lib in common dec enc; do
  [ -f "$prefix/lib/libbrotli$lib-static.a" ] && mv "$prefix/lib/libbrotli$lib-static.a" "$prefix/lib/libbrotli$lib.a"
done

(cd "$work"/libsodium-*/ && ./autogen.sh -s >/dev/null 2>&1 && ./configure -q --host=$host --prefix="$prefix" --disable-shared --enable-static \
   --disable-dependency-tracking >/dev/null && make -s -j2 >/dev/null 2>&1 && make -s install >/dev/null)
rm -rf "$work"
touch "$stamp"
