#!/usr/bin/env bash
# Installs what is missing, builds incrementally and runs every test: the game's, and the
# service's against SQLite and against a throw-away PostgreSQL cluster made here (initdb as an
# unprivileged user, a free port, removed afterwards). Safe to run again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" --test
"$root/tools/build.sh"

. "$root/tools/throwaway_pg.sh"
pgdir=""
stop_pg() { if [ -n "$pgdir" ]; then throwaway_pg_stop "$pgdir"; rm -rf "$pgdir"; fi; }
trap stop_pg EXIT
if [ -n "$pg_bin" ]; then
  pgdir=$(mktemp -d /tmp/match3-pg.XXXXXX)
  throwaway_pg_start "$pgdir" -c max_connections=300
  export MATCH3_TEST_POSTGRES_URL="postgresql://m3@127.0.0.1:$PG_PORT"
fi

cd "$root/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600

# The web game in headless Chromium, served by the service (the C libraries come from the cache
# outside the checkout; the first run on a machine builds them).
"$root/tests/web/run.sh"

# The ads SDK raises its events on a worker thread: its tests once more under ThreadSanitizer,
# which must report nothing (a report fails the run).
tsan="$root/build-tsan"
if [ ! -f "$tsan/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DM3_THREAD_SANITIZER=ON >/dev/null
fi
cmake --build "$tsan" -j8 --target match3_ads_tsan_tests
TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$tsan/match3_ads_tsan_tests" --gtest_brief=1
