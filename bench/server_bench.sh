#!/usr/bin/env bash
# Load figures of match3-server with wrk, on SQLite and on PostgreSQL, each against the trivial
# /healthz endpoint of the same process in the same run: addpoint on one account, spread over
# 1,000 accounts, the same with an Idempotency-Key on each and with a credit stream on each, the
# lists empty and with 20 rows, /healthz while addpoint runs, the file growth per credit and the
# largest size of the WAL. The server runs on two cores (taskset 0,1), wrk on others; 64
# keep-alive connections. First, the HTTP layer's own rate: /healthz in 5 runs, each on a fresh
# process, with the spread (lowest, median, highest).
# With "credits-sqlite" or "credits-postgresql": only the credit rows that have goals, in 5
# rounds on one process, each round with its own /healthz, and their spread (lowest, median,
# highest) with the share of that store's median /healthz.
# Usage: bench/server_bench.sh [seconds per run, default 10]
#        [sqlite|postgresql|both|healthz|credits-sqlite|credits-postgresql, default both]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-10}
which_store=${2:-both}
command -v wrk >/dev/null || { echo "wrk is needed: apt-get install wrk"; exit 1; }
# SERVER_BIN picks another build of the service (to compare two versions the same way).
server_bin=${SERVER_BIN:-$root/build/match3-server}
# SERVER_CPUS and WRK_CPUS move the two off cores that other work holds.
server_cpus=${SERVER_CPUS:-0,1} wrk_cpus=${WRK_CPUS:-2-7}
[ -n "${SERVER_BIN:-}" ] || "$root/tools/build.sh" --target match3-server >/dev/null
work=$(mktemp -d /tmp/match3-bench.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ -n "${pgstop:-}" ] && eval "$pgstop"
  rm -rf "$work"
}
trap cleanup EXIT

# Development settings with room for a load test; keys expire after 10 s so that their rows'
# space can be measured once their window has passed.
# PostgreSQL's credit lanes (PG_CREDIT_LANES, 2 by default): each runs a group's statement on one
# of its two connections while the last group commits on the other, so that 2 lanes keep the 3
# cores of the bench's cluster (taskset -c 12-14) busy; more make smaller groups that cost more each.
python3 - "$root/config/development.json" "$work/config.json" "${PG_CREDIT_LANES:-2}" <<'PY'
import json, sys
c = json.load(open(sys.argv[1]))
c["server"].update({"creditCapPerRequest": 1e9, "creditCapPerDay": 1e9, "registrationsPerAddressPerHour": 0,
                    "loginsPerAddressPerMinute": 0, "idempotencyRetentionSeconds": 10,
                    "postgresCreditLanes": int(sys.argv[3])})
json.dump(c, open(sys.argv[2], "w"))
PY
md() { printf '%s' "$1" | md5sum | cut -d' ' -f1; }
export TA=$(md Q123) TC=$(md E2500) TE=$(md T15000) TF=$(md Y99999)

# One script for every run: BODY is fixed, or IDS (a file of "id username" lines) spreads the
# requests over accounts; KEYED adds a fresh Idempotency-Key to each request.
cat > "$work/post.lua" <<'LUA'
-- tid is a global of each thread's own state, set by setup; a local of that name would hide it and
-- give every thread the same seed, so that their keys (and accounts) would be the same.
local ids, n, keyed, streamed, stream = {}, 0, os.getenv("KEYED") == "1", os.getenv("STREAMED") == "1", ""
local headers = {["Content-Type"] = "application/json", ["X-Api-a"] = os.getenv("TA"), ["X-Api-b"] = "dev-key-id",
  ["X-Api-c"] = os.getenv("TC"), ["X-Api-d"] = "dev-key-secret", ["X-Api-e"] = os.getenv("TE"), ["X-Api-f"] = os.getenv("TF")}
local counter = 0
function setup(thread) counter = counter + 1; thread:set("tid", counter) end
function init(args)
  local f = os.getenv("IDS")
  if f and f ~= "" then for line in io.lines(f) do local id, name = line:match("(%S+) (%S+)"); ids[#ids + 1] = {id, name} end end
  math.randomseed(os.time() + (tid or 0))
  stream = string.format("%08x%024x", math.random(0, 2147483647), tid or 0)
end
function request()
  n = n + 1
  local body = os.getenv("BODY")
  if #ids > 0 then
    local a = ids[math.random(#ids)]
    body = string.format('{"id":"%s","username":"%s","point":0.05}', a[1], a[2])
  end
  if keyed then headers["Idempotency-Key"] = string.format("b-%d-%d-%d", tid or 0, n, math.random(1000000000)) end
  -- One credit stream per thread (a device), its sequence rising with every request.
  if streamed then
    headers["Credit-Stream"] = stream
    headers["Credit-Sequence"] = tostring(n)
  end
  return wrk.format(os.getenv("METHOD") or "POST", nil, headers, body)
end
LUA

# CPU time (in % of one core) of a process and of every PostgreSQL process over SECS seconds,
# after 1 s: what the service and the database spend while a run goes on.
cpu_use() {  # pid secs -> "server N%, postgres M%"
  local tick; tick=$(getconf CLK_TCK)
  ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
  # The bench's own cluster only: its postmaster and every process it started.
  pg_ticks() {
    local t=0 p master; master=$(head -n 1 "$work/pg/data/postmaster.pid" 2>/dev/null || true)
    [ -n "$master" ] || { echo 0; return; }
    for p in "$master" $(pgrep -P "$master"); do t=$((t + $(ticks "$p"))); done; echo "$t"
  }
  sleep 1
  local a b; a=$(ticks "$1"); b=$(pg_ticks)
  sleep "$2"
  echo "server $(( ($(ticks "$1") - a) * 100 / tick / $2 ))%, postgres $(( ($(pg_ticks) - b) * 100 / tick / $2 ))%"
}

run() {  # label url  -> prints a line, leaves "rps p50 p99" in $work/last; with CPU_OF=pid also
         # the CPU use of that process and of PostgreSQL, in $work/cpu
  local sampler=""
  if [ -n "${CPU_OF:-}" ]; then (cpu_use "$CPU_OF" $(( secs > 3 ? secs - 2 : 1 )) > "$work/cpu") & sampler=$!; fi
  local out; out=$(taskset -c "$wrk_cpus" wrk -t4 -c64 -d"${secs}s" --latency -s "$work/post.lua" "$2" 2>&1)
  [ -n "$sampler" ] && wait "$sampler"
  local rps p50 p99 errs
  rps=$(echo "$out" | awk '/Requests\/sec/ {print $2}')
  p50=$(echo "$out" | awk '$1 == "50%" {print $2}')
  p99=$(echo "$out" | awk '$1 == "99%" {print $2}')
  errs=$(echo "$out" | awk '/Non-2xx/ {print $5}')
  echo "$rps $p50 $p99 ${errs:-0}" > "$work/last"
}

declare -A results
report() {  # store label healthz-rps
  read -r rps p50 p99 errs < "$work/last"
  local ratio; ratio=$(python3 -c "print('%.2f' % ($rps / $3))")
  printf '| %-10s | %-44s | %9.0f | %8s | %8s | %5s x | %s |\n' "$1" "$2" "$rps" "$p50" "$p99" "$ratio" "$errs"
}

api() {  # base path body
  curl -s -H "Content-Type: application/json" -H "X-Api-a: $TA" -H "X-Api-b: dev-key-id" -H "X-Api-c: $TC" \
    -H "X-Api-d: dev-key-secret" -H "X-Api-e: $TE" -H "X-Api-f: $TF" -d "$3" "$1/api/$2"
}

disk_bytes() {  # pid -> bytes the process has sent to the disk so far (its WAL and checkpoints)
  awk '/^write_bytes/ {print $2}' "/proc/$1/io"
}
db_bytes() {  # sqlite file -> bytes of the file after a checkpoint
  python3 -c "import sqlite3, sys; sqlite3.connect(sys.argv[1]).execute('PRAGMA wal_checkpoint(TRUNCATE)')" "$1" >/dev/null 2>&1 || true
  stat -c %s "$1"
}
# Short runs (under 5 s, a smoke test) spread over 200 accounts and skip the growth figures that
# need a replay window to pass.
spread=1000; [ "$secs" -lt 5 ] && spread=200

register_spread() {  # base out-file -> $spread accounts, "id username" a line
  python3 - "$1" "$2" "$spread" <<'PY'
import json, sys, http.client, hashlib, os
from concurrent.futures import ThreadPoolExecutor
base, out, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
host, port = base.split("//")[1].split(":")
md = lambda s: hashlib.md5(s.encode()).hexdigest()
H = {"Content-Type": "application/json", "X-Api-a": md("Q123"), "X-Api-b": "dev-key-id", "X-Api-c": md("E2500"),
     "X-Api-d": "dev-key-secret", "X-Api-e": md("T15000"), "X-Api-f": md("Y99999")}
def reg(i):
    c = http.client.HTTPConnection(host, int(port), timeout=120)
    name = "SPREAD%05d" % i
    c.request("POST", "/api/user/register", json.dumps({"username": name, "password": "BENCHPASS1"}), H)
    return json.loads(c.getresponse().read())["data"]["id"] + " " + name
with ThreadPoolExecutor(16) as ex: lines = list(ex.map(reg, range(count)))
open(out, "w").write("\n".join(lines) + "\n")
PY
}

bench_store() {  # label db-url
  local store=$1 log="$work/server-$1.log"
  taskset -c "$server_cpus" "$server_bin" serve --listen 127.0.0.1:0 --db "$2" --config "$work/config.json" \
    --threads 2 --quiet > "$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.1; done
  local port; port=$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$log" | head -n 1)
  local base="http://127.0.0.1:$port"
  # One account with 20 redemptions, and $spread accounts for the spread runs.
  local id; id=$(api "$base" user/register '{"username":"BENCHUSER1","password":"BENCHPASS1"}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["id"])')
  local me="{\"id\":\"$id\",\"username\":\"BENCHUSER1\"}"
  BODY= METHOD=GET IDS= run "" "$base/healthz"; read -r trivial _ < "$work/last"
  METHOD=POST BODY="$me" run "" "$base/api/user/transactions"; report "$store" "user/transactions, empty" "$trivial"
  local server=${pids[-1]}
  BODY="{\"id\":\"$id\",\"username\":\"BENCHUSER1\",\"point\":0.05}" CPU_OF=$server run "" "$base/api/addpoint"
  report "$store" "addpoint, one account" "$trivial"
  echo "$store: CPU during addpoint, one account: $(cat "$work/cpu")" >> "$work/growth"
  api "$base" user/updatepaymentoptions "{\"id\":\"$id\",\"username\":\"BENCHUSER1\",\"paymentMethod\":\"bkash\",\"paymentAccount\":\"01712345678\"}" >/dev/null
  for i in $(seq 20); do
    api "$base" addpoint "{\"id\":\"$id\",\"username\":\"BENCHUSER1\",\"point\":5000}" >/dev/null
    api "$base" redeem "{\"id\":\"$id\",\"username\":\"BENCHUSER1\",\"point\":5000}" >/dev/null
  done
  BODY="$me" run "" "$base/api/user/transactions"; report "$store" "user/transactions, 20 rows" "$trivial"
  BODY="$me" run "" "$base/api/transactions"; report "$store" "transactions (public list), 20 rows" "$trivial"
  register_spread "$base" "$work/ids-$store"
  local file=""; [ "$store" = sqlite ] && file=${2#sqlite:}
  local before=0; [ -n "$file" ] && before=$(db_bytes "$file")
  local disk0; disk0=$(disk_bytes "$server")
  IDS="$work/ids-$store" CPU_OF=$server run "" "$base/api/addpoint"; report "$store" "addpoint, spread over $spread accounts" "$trivial"
  echo "$store: CPU during addpoint, spread: $(cat "$work/cpu")" >> "$work/growth"
  local credits; credits=$(python3 -c "print(int(float('$(cut -d' ' -f1 "$work/last")') * $secs))")
  if [ -n "$file" ]; then
    local after; after=$(db_bytes "$file")
    echo "$store: file growth per credit (spread, no key): $(python3 -c "print('%.1f' % (($after - $before) / $credits))") bytes over ~$credits credits" >> "$work/growth"
    echo "$store: written to disk per credit (spread, no key): $(( ($(disk_bytes "$server") - disk0) / (credits > 0 ? credits : 1) )) bytes" >> "$work/growth"
  fi
  # /healthz while the spread credits run.
  (IDS="$work/ids-$store" run "" "$base/api/addpoint" ; cp "$work/last" "$work/last-load") &
  local loadpid=$!
  sleep 1
  local hsecs=$(( secs > 3 ? secs - 2 : 1 ))
  local out; out=$(taskset -c "$wrk_cpus" wrk -t1 -c4 -d"${hsecs}s" --latency "$base/healthz" 2>&1)
  wait "$loadpid"
  printf '| %-10s | %-44s | %9s | %8s | %8s | %7s | %s |\n' "$store" "/healthz while addpoint (spread) runs" \
    "$(echo "$out" | awk '/Requests\/sec/ {print $2}')" "$(echo "$out" | awk '$1 == "50%" {print $2}')" \
    "$(echo "$out" | awk '$1 == "99%" {print $2}')" "" ""
  [ -n "$file" ] && before=$(db_bytes "$file")
  # The WAL's size is watched through the keyed run: steady writes must not make it grow without end.
  local walwatch=""
  if [ -n "$file" ]; then
    echo 0 > "$work/walmax"
    (while sleep 0.2; do
       size=$(stat -c %s "$file-wal" 2>/dev/null || echo 0)
       [ "$size" -gt "$(cat "$work/walmax")" ] && echo "$size" > "$work/walmax"
     done) &
    walwatch=$!
  fi
  disk0=$(disk_bytes "$server")
  KEYED=1 IDS="$work/ids-$store" run "" "$base/api/addpoint"; report "$store" "addpoint, spread, Idempotency-Key on each" "$trivial"
  STREAMED=1 IDS="$work/ids-$store" run "" "$base/api/addpoint"; report "$store" "addpoint, spread, a credit stream on each" "$trivial"
  if [ -n "$walwatch" ]; then
    kill "$walwatch"; wait "$walwatch" 2>/dev/null || true
    echo "$store: largest WAL during the keyed run: $(python3 -c "print('%.1f' % ($(cat "$work/walmax") / 1048576))") MiB" >> "$work/growth"
    credits=$(python3 -c "print(int(float('$(cut -d' ' -f1 "$work/last")') * $secs))")
    echo "$store: written to disk per keyed credit: $(( ($(disk_bytes "$server") - disk0) / (credits > 0 ? credits : 1) )) bytes" >> "$work/growth"
  fi
  if [ -n "$file" ] && [ "$secs" -ge 5 ]; then
    # Once the keys' window has passed their rows are deleted; a second keyed run reuses the room.
    credits=$(python3 -c "print(int(float('$(cut -d' ' -f1 "$work/last")') * $secs))")
    sleep 15
    local mid; mid=$(db_bytes "$file")
    KEYED=1 IDS="$work/ids-$store" run "" "$base/api/addpoint"
    local credits2; credits2=$(python3 -c "print(int(float('$(cut -d' ' -f1 "$work/last")') * $secs))")
    sleep 15
    local end; end=$(db_bytes "$file")
    echo "$store: file growth per keyed credit, window passed: $(python3 -c "print('%.1f' % (($end - $mid) / $credits2))") bytes over ~$credits2 credits (first keyed run: $(python3 -c "print('%.1f' % (($mid - $before) / $credits))") bytes)" >> "$work/growth"
  fi
  printf '| %-10s | %-44s | %9.0f | %8s | %8s | %7s | %s |\n' "$store" "/healthz (trivial Beast endpoint)" "$trivial" "" "" "1.00 x" ""
  kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true
}

echo "wrk: 64 keep-alive connections, ${secs}s per run; server on cores $server_cpus, wrk on $wrk_cpus"

healthz_spread() {  # 5 runs of /healthz, each on a fresh server on SQLite
  local rates=()
  for i in 1 2 3 4 5; do
    local log="$work/healthz-$i.log"
    taskset -c "$server_cpus" "$server_bin" serve --listen 127.0.0.1:0 --db "sqlite:$work/healthz-$i.db" \
      --config "$work/config.json" --threads 2 --quiet > "$log" 2>&1 &
    local pid=$!
    pids+=($pid)
    for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.1; done
    local port; port=$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$log" | head -n 1)
    BODY= METHOD=GET IDS= run "" "http://127.0.0.1:$port/healthz"
    local rps p50 p99; read -r rps p50 p99 _ < "$work/last"
    printf '/healthz run %d: %9.0f req/s, p50 %s, p99 %s\n' "$i" "$rps" "$p50" "$p99"
    rates+=("$rps")
    kill "$pid"; wait "$pid" 2>/dev/null || true
  done
  python3 - "${rates[@]}" <<'PY'
import sys, statistics
r = sorted(float(x) for x in sys.argv[1:])
print("/healthz over 5 runs: lowest %.0f, median %.0f, highest %.0f req/s (lowest/highest %.2f)"
      % (r[0], statistics.median(r), r[-1], r[0] / r[-1]))
PY
}
# The credit rows with goals, 5 rounds on one server: /healthz, one account, spread, keyed.
credit_rounds() {  # label db-url
  local store=$1 log="$work/server-$1.log"
  taskset -c "$server_cpus" "$server_bin" serve --listen 127.0.0.1:0 --db "$2" --config "$work/config.json" \
    --threads 2 --quiet > "$log" 2>&1 &
  pids+=($!)
  local server=${pids[-1]}
  for _ in $(seq 100); do grep -q listening "$log" && break; sleep 0.1; done
  local port; port=$(sed -n 's/^listening on [^:]*:\([0-9]*\)$/\1/p' "$log" | head -n 1)
  local base="http://127.0.0.1:$port"
  local id; id=$(api "$base" user/register '{"username":"BENCHUSER1","password":"BENCHPASS1"}' | python3 -c 'import json,sys; print(json.load(sys.stdin)["data"]["id"])')
  register_spread "$base" "$work/ids-$store"
  : > "$work/rounds"
  for round in 1 2 3 4 5; do
    BODY= METHOD=GET IDS= run "" "$base/healthz"; echo "healthz $(cat "$work/last")" >> "$work/rounds"
    BODY="{\"id\":\"$id\",\"username\":\"BENCHUSER1\",\"point\":0.05}" CPU_OF=$server run "" "$base/api/addpoint"
    echo "one $(cat "$work/last") $(cat "$work/cpu")" >> "$work/rounds"
    IDS="$work/ids-$store" CPU_OF=$server run "" "$base/api/addpoint"; echo "spread $(cat "$work/last") $(cat "$work/cpu")" >> "$work/rounds"
    KEYED=1 IDS="$work/ids-$store" run "" "$base/api/addpoint"; echo "keyed $(cat "$work/last")" >> "$work/rounds"
  done
  kill "$server"; wait "$server" 2>/dev/null || true
  python3 - "$store" "$work/rounds" <<'PY'
import sys, statistics
store, rows = sys.argv[1], {}
for line in open(sys.argv[2]):
    f = line.split()
    rows.setdefault(f[0], []).append((float(f[1]), f[3], " ".join(f[5:])))
ms = lambda t: float(t[:-2]) if t.endswith("ms") else float(t[:-2]) / 1000 if t.endswith("us") else float(t[:-1]) * 1000
hz = statistics.median(r[0] for r in rows["healthz"])
names = {"healthz": "/healthz", "one": "addpoint, one account", "spread": "addpoint, spread over accounts", "keyed": "addpoint, spread, Idempotency-Key on each"}
for key in ("healthz", "one", "spread", "keyed"):
    r = sorted(x[0] for x in rows[key])
    p99 = sorted(ms(x[1]) for x in rows[key])
    print("| %-10s | %-44s | %7.0f | %7.0f | %7.0f | %.2f x | %.2f-%.2f ms |" % (store, names[key], r[0], statistics.median(r), r[-1],
          statistics.median(r) / hz, p99[0], p99[-1]))
for key in ("one", "spread"):
    print("%s: CPU during %s: %s" % (store, names[key], "; ".join(x[2] for x in rows[key])))
# Each round's rates, in the order run, so that a round that fell can be told apart.
for i in range(len(rows["healthz"])):
    print("%s: round %d: %s" % (store, i + 1, ", ".join("%s %.0f" % (k, rows[k][i][0]) for k in ("healthz", "one", "spread", "keyed"))))
PY
}

# PG_SETTINGS passes settings to the bench's cluster ("-c name=value ..."), PostgreSQL's defaults
# without. Never fsync or synchronous_commit off: an answered credit is on disk.
pg_settings=${PG_SETTINGS:-}

case "$which_store" in
  credits-*)
    echo "| store      | run (5 rounds, one process)                  | lowest | median | highest | median share of /healthz | p99 range |"
    echo "|---|---|---|---|---|---|---|"
    if [ "$which_store" = credits-sqlite ]; then credit_rounds sqlite "sqlite:$work/bench.db"; exit 0; fi
    . "$root/tools/throwaway_pg.sh"
    pgstop="throwaway_pg_stop $work/pg"
    throwaway_pg_start "$work/pg" $pg_settings
    credit_rounds postgresql "postgresql://m3@127.0.0.1:$PG_PORT/postgres"
    exit 0;;
esac
healthz_spread
[ "$which_store" = healthz ] && exit 0
echo "| store      | run                                          |     req/s |      p50 |      p99 | share of /healthz | non-2xx |"
echo "|---|---|---|---|---|---|---|"
if [ "$which_store" != postgresql ]; then bench_store sqlite "sqlite:$work/bench.db"; fi

. "$root/tools/throwaway_pg.sh"
if [ -n "$pg_bin" ] && [ "$which_store" != sqlite ]; then
  pgstop="throwaway_pg_stop $work/pg"
  throwaway_pg_start "$work/pg" $pg_settings
  bench_store postgresql "postgresql://m3@127.0.0.1:$PG_PORT/postgres"
fi
[ -f "$work/growth" ] && cat "$work/growth"
