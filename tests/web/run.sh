#!/usr/bin/env bash
# The browser tests: builds the web game (the libraries come from the cache), installs
# puppeteer-core as the lock file pins it, and drives Debian's headless Chromium through the game
# served by the real service. Screenshots go to build-web/test-output/. Needs build/match3-server
# (tools/test.sh builds it first). Usage: tests/web/run.sh [node --test arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/web.sh" --build-only
[ -x "$root/build/match3-server" ] || "$root/tools/build.sh" --target match3-server
"$root/tests/web/install.sh"
cd "$root/tests/web"
export MATCH3_SERVER="$root/build/match3-server"
export MATCH3_WEB_SITE="$root/build-web/site"
export MATCH3_CONFIG="$root/config/development.json"
export MATCH3_WEB_OUT="$root/build-web/test-output"
exec node --test --test-reporter=spec "$@" game.test.mjs
