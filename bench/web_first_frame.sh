#!/usr/bin/env bash
# The web game's first-frame time in headless Chromium (bench/web_first_frame.mjs), and the sizes
# of what a phone downloads. Usage: bench/web_first_frame.sh [LOADS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/web.sh" --build-only
[ -x "$root/build/match3-server" ] || "$root/tools/build.sh" --target match3-server
"$root/tests/web/install.sh"
site="$root/build-web/site"
for f in match3.wasm match3.js match3.data; do
  echo "$f: $(stat -c %s "$site/$f") bytes, gzipped $(stat -c %s "$site/$f.gz")"
done
MATCH3_SERVER="$root/build/match3-server" MATCH3_WEB_SITE="$site" MATCH3_CONFIG="$root/config/development.json" \
  node "$root/bench/web_first_frame.mjs" "${1:-5}"
