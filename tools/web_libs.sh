#!/usr/bin/env bash
# Builds the C libraries of the web game (zlib, libpng, FreeType, HarfBuzz, SDL2, SDL2_ttf,
# SDL2_image, SDL2_mixer, Box2D) from Debian's source packages with their own CMake under emcmake,
# into a prefix in a cache outside the checkout. The prefix is keyed by `emcc --version`, the
# package versions below and this script, so a second run (or CI on the same machine) rebuilds
# nothing. Prints the prefix on its last line. Usage: tools/web_libs.sh [-jN]
#
# Emscripten's own ports would download from outside; Debian's sources come through apt, with a
# source list of our own in the cache (the machine's apt setup is left as it is).
set -euo pipefail
jobs=${1:--j4}
here=$(cd "$(dirname "$0")" && pwd)

# Debian 12's source packages.
packages=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer box2d)

# Debian's emscripten runs its JavaScript tools with the node modules Debian ships.
export NODE_PATH=/usr/share/nodejs
cache_root=${MATCH3_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/match3-web}
apt_dir="$cache_root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
EOF
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/nonexistent
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
[ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)
# The versions on offer now; without the network, those of the lists fetched last time.
apt-get "${apt_opts[@]}" update -qq >/dev/null 2>&1 ||
  echo "web libraries: the source lists could not be updated; using the last ones" >&2
versions=()
for p in "${packages[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc --only-source "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  [ -n "$v" ] || { echo "web libraries: no source package $p in the lists of $apt_dir" >&2; exit 1; }
  versions+=("$p=$v")
done

key=$( { emcc --version | head -n 1; printf '%s\n' "${versions[@]}"; cat "$here/web_libs.sh"; } | sha256sum | cut -c1-16)
prefix="$cache_root/libs-$key"
if [ -f "$prefix/.complete" ]; then
  echo "web libraries: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

log="$cache_root/libs-$key.log"
work="$cache_root/work-$key"
# A run that stopped half way goes on where it stopped: each library leaves a stamp once installed.
echo "web libraries: building into $prefix (some minutes, most of them in SDL's configure; log in $log)" >&2
if [ ! -f "$work/src/.complete" ]; then
  rm -rf "$work" "$prefix"
  mkdir -p "$work/src"
  : >"$log"
  echo "  fetching the source packages" >&2
  (cd "$work/src" && apt-get "${apt_opts[@]}" source -qq "${versions[@]}") >>"$log" 2>&1 ||
    { echo "fetching the sources failed; see $log" >&2; exit 1; }
  touch "$work/src/.complete"
fi

src() { ls -d "$work/src/$1"-[0-9]*/ | head -n 1; }
common=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
        -DCMAKE_C_FLAGS=-Oz -DCMAKE_CXX_FLAGS=-Oz -Wno-dev)
build() {  # build NAME SOURCE-DIR [cmake options...]
  local name=$1 dir=$2; shift 2
  [ -f "$work/build/$name.installed" ] && return 0
  echo "  $name" >&2
  emcmake cmake -S "$dir" -B "$work/build/$name" "${common[@]}" "$@" >>"$log" 2>&1 &&
    cmake --build "$work/build/$name" "$jobs" >>"$log" 2>&1 &&
    cmake --install "$work/build/$name" >>"$log" 2>&1 && touch "$work/build/$name.installed" ||
    { echo "building $name failed; the end of $log:" >&2; tail -n 30 "$log" >&2; exit 1; }
}

# Debian's zlib source has no win32/ folder, which zlib's CMake names outside Windows too.
mkdir -p "$(src zlib)/win32" && touch "$(src zlib)/win32/zlib1.rc"
build zlib "$(src zlib)"
build libpng "$(src libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DSKIP_INSTALL_EXECUTABLES=ON
build freetype "$(src freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
  -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
build harfbuzz "$(src harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF -DHB_HAVE_GLIB=OFF \
  -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_BUILD_TESTS=OFF
build sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
build sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
build sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF \
  -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF \
  -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
build sdl2_mixer "$(src libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
build box2d "$(src box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

rm -rf "$work"
touch "$prefix/.complete"
echo "web libraries: done" >&2
echo "$prefix"
