#!/usr/bin/env bash
# Installs the build into an empty prefix and runs both installed programs from another folder,
# with the source and build trees out of reach where that can be arranged (root: a private mount
# namespace with empty folders over them): the game's headless frames, and the service's
# /readyz, /metrics and orderly stop on SIGTERM.
# Usage: installed_programs.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d /tmp/match3-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
for f in bin/match3 bin/match3-server share/match3/settings.json share/match3-server/settings.json \
         share/applications/match3.desktop share/icons/hicolor/scalable/apps/match3.svg \
         lib/systemd/system/match3-server.service lib/sysusers.d/match3-server.conf; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -q "^ExecStart=$prefix/bin/match3-server serve" "$prefix/lib/systemd/system/match3-server.service" \
  || { echo "the unit does not name the installed program"; exit 1; }
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$prefix/share/applications/match3.desktop"; fi

cat >"$work/run.sh" <<'INNER'
set -euo pipefail
prefix=$1 work=$2 source=$3 build=$4
[ ! -e "$source/config/development.json" ] || echo "(the source tree is in reach: no mount namespace here)"
[ -e "$source/config/development.json" ] && [ -z "${M3_NO_HIDE:-}" ] && [ "$(id -u)" = 0 ] && { echo "source tree not hidden"; exit 1; }
cd "$work/elsewhere"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0
unset MATCH3_CONFIG
"$prefix/bin/match3" --version
"$prefix/bin/match3" --headless --frames 10 --dump-state state.json
grep -q '"scene"' state.json

"$prefix/bin/match3-server" serve --listen 127.0.0.1:0 --db "sqlite:$work/elsewhere/server.db" >server.log 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q '^listening on' server.log && break; sleep 0.1; done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' server.log)
[ -n "$port" ] || { cat server.log; exit 1; }
grep -q "settings $prefix/share/match3-server/settings.json" server.log || { echo "default settings not from the prefix:"; cat server.log; exit 1; }
[ "$(curl -fsS "http://127.0.0.1:$port/readyz")" = ready ]
curl -fsS "http://127.0.0.1:$port/metrics" | grep -q '^match3_requests_total{route="readyz",status="200"} 1$'
kill -TERM "$pid"
status=0; wait "$pid" || status=$?
[ "$status" = 0 ] || { echo "exit status $status after SIGTERM"; cat server.log; exit 1; }
grep -q 'match3-server: stopped' server.log
echo "installed programs ran from $work/elsewhere"
INNER
mkdir -p "$work/elsewhere" "$work/home"
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  # Empty folders over the source and build trees, in a mount namespace of this test alone.
  unshare -m bash -c 'mount -t tmpfs none "$1" && { [ "$2" = "$1" ] || case "$2" in "$1"/*) ;; *) mount -t tmpfs none "$2";; esac; } && shift 2 && bash "$@"' \
    _ "$source" "$build" "$work/run.sh" "$prefix" "$work" "$source" "$build"
else
  M3_NO_HIDE=1 bash "$work/run.sh" "$prefix" "$work" "$source" "$build"
fi
