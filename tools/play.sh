#!/usr/bin/env bash
# Installs what is missing, builds incrementally, starts the rewards service on loopback (a SQLite
# file in the player's data folder) unless one already answers there, and opens the game pointed
# at it. Extra arguments go to the game (see: build/match3 --help). With --autoplay and no
# --data-dir, the game and a service of its own run in a throw-away folder. Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" --target match3 --target match3-server

# The built-in player without --data-dir plays in a throw-away folder with a service of its own on
# a free port, so that neither the player's data folder nor the player's service is touched.
# With --data-dir DIR the service's file lives in DIR too, beside the game's own state.
autoplay=0
own_data=0
data_dir=""
args=("$@")
for i in "${!args[@]}"; do
  case "${args[$i]}" in
    --autoplay) autoplay=1 ;;
    --data-dir) own_data=1; data_dir="${args[$((i + 1))]:-}" ;;
    --data-dir=*) own_data=1; data_dir="${args[$i]#--data-dir=}" ;;
  esac
done
server=""
scratch=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null || true
  [ -n "$scratch" ] && rm -rf "$scratch" || true
}
trap cleanup EXIT
# Ctrl+C or a TERM reaches the game too, which saves and exits in order; its status is ours.
trap ':' INT TERM
config="$root/config/development.json"
game_args=()
if [ "$autoplay" = 1 ] && [ "$own_data" = 0 ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/match3-autoplay.XXXXXX")
  data="$scratch"
  listen=127.0.0.1:0
  game_args=(--data-dir "$scratch/game")
else
  data="${data_dir:-${XDG_DATA_HOME:-$HOME/.local/share}/match3}"
  mkdir -p "$data"
  listen=127.0.0.1:8765  # where the development settings point the game
fi
if [ "$listen" != 127.0.0.1:8765 ] || ! (exec 3<>/dev/tcp/127.0.0.1/8765) 2>/dev/null; then
  "$root/build/match3-server" serve --listen "$listen" --db "sqlite:$data/server.db" \
    --config "$config" >"$data/server.log" 2>&1 &
  server=$!
  for _ in $(seq 50); do grep -q listening "$data/server.log" 2>/dev/null && break; sleep 0.1; done
  if port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$data/server.log" | head -n 1) && [ -n "$port" ]; then
    if [ "$listen" = 127.0.0.1:0 ]; then
      sed "s#http://127.0.0.1:8765/#http://127.0.0.1:$port/#" "$root/config/development.json" >"$scratch/config.json"
      config="$scratch/config.json"
    fi
  else
    echo "The rewards service did not start (see $data/server.log); playing without it."
  fi
fi
"$root/build/match3" --config "$config" "${game_args[@]}" "$@"
