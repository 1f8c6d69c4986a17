#!/usr/bin/env bash
# Installs what is missing, builds incrementally, starts the rewards service on loopback (a SQLite
# file in the player's data folder) unless one already answers there, and opens the game pointed
# at it. Extra arguments go to the game (see: build/match3 --help). Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" --target match3 --target match3-server

data="${XDG_DATA_HOME:-$HOME/.local/share}/match3"
mkdir -p "$data"
server=""
stop_server() { [ -n "$server" ] && kill "$server" 2>/dev/null || true; }
trap stop_server EXIT
# The development settings point the game at 127.0.0.1:8765.
if ! (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null; then
  "$root/build/match3-server" serve --listen 127.0.0.1:8765 --db "sqlite:$data/server.db" \
    --config "$root/config/development.json" >"$data/server.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do grep -q listening "$data/server.log" 2>/dev/null && break; sleep 0.1; done
  grep -q listening "$data/server.log" || echo "The rewards service did not start (see $data/server.log); playing without it."
fi
"$root/build/match3" --config "$root/config/development.json" "$@"
