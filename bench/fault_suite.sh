#!/usr/bin/env bash
# The service's fault suite (minutes; not part of tools/test.sh): malformed HTTP, JSON fuzzing,
# kill -9 under load on both stores, full and read-only disks, a locked database, a PostgreSQL
# restart, two processes on one PostgreSQL, login timing, a registration burst. It makes a
# PostgreSQL cluster of its own (so that it may restart it) and prints every figure at the end.
# The disk cases mount small tmpfs file systems and are skipped when not run as root.
# Usage: bench/fault_suite.sh [gtest filter, default all]   (MATCH3_FAULT_KILLS=N for fewer kills)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" --test
"$root/tools/build.sh" >/dev/null
"$root/tools/build.sh" --target match3_fault_suite >/dev/null

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
# PostgreSQL runs as its own user, which may not enter the folder this script was started in.
as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }
work=$(mktemp -d /tmp/match3-faults.XXXXXX)
chmod 755 "$work"
cleanup() {
  [ -d "$work/pg/data" ] && as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/pg"; [ "$(id -u)" -eq 0 ] && chown postgres "$work/pg"
as_pg "$pg_bin/initdb" -D "$work/pg/data" -A trust -U m3 >/dev/null
for attempt in 1 2 3 4 5; do
  port=$(( 20000 + RANDOM % 40000 ))
  opts="-p $port -k $work/pg -c listen_addresses=127.0.0.1 -c max_connections=300"
  if as_pg "$pg_bin/pg_ctl" -D "$work/pg/data" -l "$work/pg/log" -w -o "$opts" start >/dev/null; then break; fi
done
export MATCH3_TEST_POSTGRES_URL="postgresql://m3@127.0.0.1:$port"
restart="$pg_bin/pg_ctl -D $work/pg/data -l $work/pg/log -w -m fast -o '$opts' restart >/dev/null"
if [ "$(id -u)" -eq 0 ]; then restart="runuser -u postgres -- $restart"; fi
export MATCH3_FAULT_PG_RESTART="$restart"

status=0
"$root/build/match3_fault_suite" --gtest_filter="${1:-*}" 2>&1 | tee "$work/run.log" || status=$?
echo
echo "== figures =="
grep '^FIGURE ' "$work/run.log" | sed 's/^FIGURE //' || true
grep -E '^\[  (PASSED|FAILED) ' "$work/run.log" || true
exit $status
