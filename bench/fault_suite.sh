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

. "$root/tools/throwaway_pg.sh"
work=$(mktemp -d /tmp/match3-faults.XXXXXX)
chmod 755 "$work"
cleanup() { throwaway_pg_stop "$work/pg"; rm -rf "$work"; }
trap cleanup EXIT
throwaway_pg_start "$work/pg" -c max_connections=300
export MATCH3_TEST_POSTGRES_URL="postgresql://m3@127.0.0.1:$PG_PORT"
restart="$pg_bin/pg_ctl -D $work/pg/data -l $work/pg/log -w -m fast -o '$PG_OPTS' restart >/dev/null"
if [ "$(id -u)" -eq 0 ]; then restart="runuser -u postgres -- $restart"; fi
export MATCH3_FAULT_PG_RESTART="$restart"
# The same as a crash: every connection cut at once, no checkpoint (-m immediate).
export MATCH3_FAULT_PG_CRASH_RESTART="${restart/-m fast/-m immediate}"

status=0
"$root/build/match3_fault_suite" --gtest_filter="${1:-*}" 2>&1 | tee "$work/run.log" || status=$?
echo
echo "== figures =="
grep '^FIGURE ' "$work/run.log" | sed 's/^FIGURE //' || true
grep -E '^\[  (PASSED|FAILED) ' "$work/run.log" || true
exit $status
