#!/usr/bin/env bash
# Marbleway in a phone's browser: installs what the web build needs (Debian packages only), builds the
# third-party libraries from their Debian source packages with emscripten, builds the game with the
# CMake preset `web` and serves the page on 127.0.0.1.
#
#   tools/web.sh              install, build, serve on http://127.0.0.1:8080/ (PORT=... to change)
#   tools/web.sh --build      install and build only
#   tools/web.sh --test       build, then the browser test (headless chromium, real touch events)
#   tools/web.sh --bench      build, then the benchmark page's frame times in headless chromium,
#                             level by level: [--levels LIST|all] [--seconds S] [--parts]
#                             (see tools/web/browser_test.js)
#
# Artefacts: build/web (the page), build/web-deps/prefix (the libraries). Sources and build trees of
# the libraries are deleted once installed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build/web-deps"
prefix="$deps/prefix"
jobs="${JOBS:-6}"
port="${PORT:-8080}"
export NODE_PATH=/usr/share/nodejs

mode=serve
case "${1:-}" in
  "") ;;
  --build) mode=build ;;
  --test) mode=test ;;
  --bench) mode=bench ;;
  -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
esac
[ $# -gt 0 ] && shift
bench_args=()
while [ $# -gt 0 ]; do
  case "$mode:$1" in
    bench:--levels|bench:--seconds) [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; }
      bench_args+=("$1" "$2"); shift 2 ;;
    bench:--parts) bench_args+=("$1"); shift ;;
    *) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

# The header-only libraries come from the same packages as the desktop build's.
"$root/tools/install-deps.sh" --web

# apt-get source needs deb-src entries for the archive the binary packages come from.
src_list=/etc/apt/sources.list.d/marbleway-web-src.sources
if ! apt-get source --simulate libsdl2 >/dev/null 2>&1; then
  echo "web.sh: adding Debian source package entries in $src_list (for apt-get source)"
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$src_list" ] && continue
    sed -n 's/^Types: deb$/Types: deb-src/; p' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$tmp.list" || true
  fi
  "${sudo_cmd[@]}" install -m 644 "$tmp" "$src_list"
  if [ -s "$tmp.list" ]; then
    "${sudo_cmd[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/marbleway-web-src.list
    echo "web.sh: and in /etc/apt/sources.list.d/marbleway-web-src.list"
  fi
  rm -f "$tmp" "$tmp.list"
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
fi

# fetch_source PACKAGE: unpacks the Debian source package under $deps/src and prints its folder.
fetch_source() {
  local pkg=$1
  mkdir -p "$deps/src/$pkg"
  (cd "$deps/src/$pkg" && apt-get source -qq "$pkg" >/dev/null 2>"$deps/src/$pkg.log") || {
    cat "$deps/src/$pkg.log" >&2
    echo "web.sh: apt-get source $pkg failed" >&2
    exit 1
  }
  find "$deps/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1
}

# build_cmake NAME SOURCE_DIR CMAKE_ARGS...: configures, builds and installs one library into $prefix.
build_cmake() {
  local name=$1 src=$2
  shift 2
  echo "web.sh: building $name"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$deps/$name.configure.log" 2>&1 ||
    { tail -30 "$deps/$name.configure.log" >&2; exit 1; }
  cmake --build "$deps/build/$name" -j "$jobs" >"$deps/$name.build.log" 2>&1 ||
    { tail -30 "$deps/$name.build.log" >&2; exit 1; }
  cmake --install "$deps/build/$name" >/dev/null
}

dep_done() { [ -f "$prefix/.built-$1" ]; }
dep_finish() {
  touch "$prefix/.built-$1"
  rm -rf "$deps/src/$1" "$deps/src/$1.log" "$deps/build/$1"
}

mkdir -p "$prefix"
if ! dep_done libsdl2; then
  src="$(fetch_source libsdl2)"
  build_cmake libsdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON
  dep_finish libsdl2
fi
if ! dep_done libsdl2-mixer; then
  src="$(fetch_source libsdl2-mixer)"
  # The game's sounds are WAV files: every other decoder stays out of the page.
  build_cmake libsdl2-mixer "$src" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
  dep_finish libsdl2-mixer
fi
if ! dep_done bullet; then
  src="$(fetch_source bullet)"
  build_cmake bullet "$src" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF \
    -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF -DUSE_DOUBLE_PRECISION=OFF
  dep_finish bullet
fi
if ! dep_done imgui; then
  # Dear ImGui ships no build of its own: its core units are compiled here into one library.
  src="$(fetch_source imgui)"
  echo "web.sh: building imgui"
  mkdir -p "$deps/build/imgui" "$prefix/include/imgui" "$prefix/lib"
  for unit in imgui imgui_draw imgui_tables imgui_widgets; do
    em++ -O2 -std=c++17 -c "$src/$unit.cpp" -I"$src" -o "$deps/build/imgui/$unit.o"
  done
  emar rcs "$prefix/lib/libimgui.a" "$deps/build/imgui"/*.o
  cp "$src"/imgui.h "$src"/imconfig.h "$src"/imgui_internal.h "$src"/imstb_*.h "$prefix/include/imgui/"
  dep_finish imgui
fi
rm -rf "$deps/src" "$deps/build"

cd "$root"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"

page="$root/build/web/marbleway.html"
size_kib() { echo $(($(stat -c %s "$root/build/web/$1") / 1024)); }
echo "web.sh: page $page (wasm $(size_kib marbleway.wasm) KiB + data $(size_kib marbleway.data) KiB;" \
  "sent compressed: $(size_kib marbleway.wasm.gz) KiB + $(size_kib marbleway.data.gz) KiB)"

case "$mode" in
  build) ;;
  test) exec node "$root/tools/web/browser_test.js" "$root/build/web" ;;
  bench) exec node "$root/tools/web/browser_test.js" --bench "${bench_args[@]}" "$root/build/web" ;;
  serve)
    exec node "$root/tools/web/serve.js" "$root/build/web" "$port"
    ;;
esac
