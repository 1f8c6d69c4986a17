#!/usr/bin/env bash
# Builds the game for the browser into build-web/ and serves it, with the rewards service on the
# same origin, at http://127.0.0.1:8080/ (a SQLite file in the player's data folder). Installs
# what it lacks; the C libraries are built once into a cache outside the checkout
# (tools/web_libs.sh), so later runs only build the game. Safe to run again.
# Usage: tools/web.sh [--build-only] [--listen HOST:PORT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
listen=127.0.0.1:8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --listen) listen=${2:?--listen needs HOST:PORT}; shift ;;
    *) echo "tools/web.sh: unknown argument '$1' (use --build-only, --listen HOST:PORT)" >&2; exit 2 ;;
  esac
  shift
done

"$root/tools/deps.sh" --web
prefix=$("$root/tools/web_libs.sh" -j4 | tail -n 1)
export NODE_PATH=/usr/share/nodejs  # Debian's emscripten runs its tools with Debian's node modules
build="$root/build-web"
if ! grep -qs "^M3_WEB_PREFIX:PATH=$prefix\$" "$build/CMakeCache.txt"; then
  rm -f "$build/CMakeCache.txt"  # what it found belongs to another prefix
  emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel -DM3_WEB_PREFIX="$prefix" >/dev/null
fi
cmake --build "$build" -j4
site="$build/site"
echo "web game: $site ($(stat -c %s "$site/match3.wasm") bytes of wasm, $(stat -c %s "$site/match3.wasm.gz") gzipped)"
[ "$build_only" = 1 ] && exit 0

"$root/tools/build.sh" --target match3-server
data="${XDG_DATA_HOME:-$HOME/.local/share}/match3"
mkdir -p "$data"
echo "Open http://$listen/ in a browser (a phone on the same network needs --listen 0.0.0.0:8080). Ctrl+C stops it."
exec "$root/build/match3-server" serve --listen "$listen" --db "sqlite:$data/web-server.db" \
  --config "$root/config/development.json" --web "$site"
