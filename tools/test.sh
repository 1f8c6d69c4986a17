#!/usr/bin/env bash
# Installs what is missing, builds incrementally and runs every test: the game's, and the
# service's against SQLite and against a throw-away PostgreSQL cluster made here (initdb as an
# unprivileged user, a free port, removed afterwards). Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" --test
"$root/tools/build.sh"

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
pgdir=""
# PostgreSQL runs as its own user, which may not enter the folder this script was started in.
as_pg() { if [ "$(id -u)" -eq 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi; }
stop_pg() {
  if [ -n "$pgdir" ]; then
    as_pg "$pg_bin/pg_ctl" -D "$pgdir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
  fi
}
trap stop_pg EXIT
if [ -n "$pg_bin" ]; then
  pgdir=$(mktemp -d /tmp/match3-pg.XXXXXX)
  [ "$(id -u)" -eq 0 ] && chown postgres "$pgdir"
  as_pg "$pg_bin/initdb" -D "$pgdir/data" -A trust -U m3 >/dev/null
  for attempt in 1 2 3 4 5; do
    port=$(( 20000 + RANDOM % 40000 ))
    if as_pg "$pg_bin/pg_ctl" -D "$pgdir/data" -l "$pgdir/log" -w \
         -o "-p $port -k $pgdir -c listen_addresses=127.0.0.1 -c max_connections=300" start >/dev/null; then
      export MATCH3_TEST_POSTGRES_URL="postgresql://m3@127.0.0.1:$port"
      break
    fi
  done
  [ -n "${MATCH3_TEST_POSTGRES_URL:-}" ] || { echo "PostgreSQL did not start:"; cat "$pgdir/log"; exit 1; }
fi

cd "$root/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600

# The ads SDK raises its events on a worker thread: its tests once more under ThreadSanitizer,
# which must report nothing (a report fails the run).
tsan="$root/build-tsan"
if [ ! -f "$tsan/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DM3_THREAD_SANITIZER=ON >/dev/null
fi
cmake --build "$tsan" -j8 --target match3_ads_tsan_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$tsan/match3_ads_tsan_tests" --gtest_brief=1
