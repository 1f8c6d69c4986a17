#!/usr/bin/env bash
# Load figures of match3-server with wrk: "addpoint" and "transactions" on SQLite (and on
# PostgreSQL when a server binary is there), against the trivial /healthz endpoint of the same
# server in the same run. The server runs on two cores (taskset 0,1), wrk on others.
# Usage: bench/server_bench.sh [seconds per run, default 10]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-10}
command -v wrk >/dev/null || { echo "wrk is needed: apt-get install wrk"; exit 1; }
"$root/tools/build.sh" --target match3-server >/dev/null
work=$(mktemp -d /tmp/match3-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; [ -n "${pgstop:-}" ] && eval "$pgstop"; rm -rf "$work"; }
trap cleanup EXIT

# Development settings with caps high enough for a load test.
python3 - "$root/config/development.json" "$work/config.json" <<'PY'
import json, sys
c = json.load(open(sys.argv[1])); c["server"].update({"creditCapPerRequest": 1e9, "creditCapPerDay": 1e15})
json.dump(c, open(sys.argv[2], "w"))
PY
md() { printf '%s' "$1" | md5sum | cut -d' ' -f1; }
export TA=$(md Q123) TC=$(md E2500) TE=$(md T15000) TF=$(md Y99999)
cat > "$work/post.lua" <<'LUA'
wrk.method = "POST"
wrk.body = os.getenv("BODY")
wrk.headers["Content-Type"] = "application/json"
wrk.headers["X-Api-a"] = os.getenv("TA")
wrk.headers["X-Api-b"] = "dev-key-id"
wrk.headers["X-Api-c"] = os.getenv("TC")
wrk.headers["X-Api-d"] = "dev-key-secret"
wrk.headers["X-Api-e"] = os.getenv("TE")
wrk.headers["X-Api-f"] = os.getenv("TF")
LUA

run() {  # name url
  local out; out=$(taskset -c 2-7 wrk -t4 -c64 -d"${secs}s" --latency -s "$work/post.lua" "$2" 2>&1)
  local rps p99 errs
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  errs=$(echo "$out" | awk '/Non-2xx/ {print $5}')
  printf '%-34s %12s req/s   p99 %8s   non-2xx %s\n' "$1" "$rps" "$p99" "${errs:-0}"
  echo "$rps" > "$work/last"
}

bench_store() {  # label db-url
  local log="$work/server-$1.log"
  taskset -c 0,1 "$root/build/match3-server" serve --listen 127.0.0.1:0 --db "$2" --config "$work/config.json" \
    --threads 2 > "$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do grep -q listening "$log" && break; sleep 0.1; done
  local port; port=$(grep -o '[0-9]*$' "$log" | head -n 1)
  local base="http://127.0.0.1:$port"
  local reg; reg=$(curl -s -H "Content-Type: application/json" -H "X-Api-a: $TA" -H "X-Api-b: dev-key-id" \
    -H "X-Api-c: $TC" -H "X-Api-d: dev-key-secret" -H "X-Api-e: $TE" -H "X-Api-f: $TF" \
    -d '{"username":"BENCHUSER1","password":"BENCHPASS1","method":"quick","appName":"match3"}' "$base/api/user/register")
  local id; id=$(echo "$reg" | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["id"])')
  BODY="" run "$1: /healthz (trivial Beast)" "$base/healthz"; local trivial; trivial=$(cat "$work/last")
  BODY="{\"id\":\"$id\",\"username\":\"BENCHUSER1\",\"point\":0.05}" run "$1: addpoint" "$base/api/addpoint"
  local add; add=$(cat "$work/last")
  BODY="{\"id\":\"$id\",\"username\":\"BENCHUSER1\"}" run "$1: transactions" "$base/api/transactions"
  local tx; tx=$(cat "$work/last")
  python3 -c "print('%s: addpoint at %.0f%% and transactions at %.0f%% of the trivial endpoint' % ('$1', 100*$add/$trivial, 100*$tx/$trivial))"
  kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
}

echo "wrk: 64 keep-alive connections, ${secs}s per run; server on 2 cores"
bench_store sqlite "sqlite:$work/bench.db"

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -n "$pg_bin" ]; then
  as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
  mkdir -p "$work/pg"; [ "$(id -u)" -eq 0 ] && chown postgres "$work/pg"
  as_pg "$pg_bin/initdb" -D "$work/pg/data" -A trust -U m3 >/dev/null
  port=$(( 20000 + RANDOM % 40000 ))
  as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -o "-p $port -k $work/pg -c listen_addresses=127.0.0.1" start >/dev/null
  pgstop="as_pg $pg_bin/pg_ctl -D $work/pg/data -m immediate stop >/dev/null 2>&1"
  bench_store postgresql "postgresql://m3@127.0.0.1:$port/postgres"
fi
