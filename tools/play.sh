#!/usr/bin/env bash
# Installs what is missing, builds incrementally and starts the game. Extra arguments go to the
# game (see: build/match3 --help). Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" --target match3
exec "$root/build/match3" "$@"
