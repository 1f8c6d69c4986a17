#!/usr/bin/env bash
# Builds the two Debian packages with CPack, checks the service's unit with systemd-analyze
# verify, and, as root, installs them with apt, runs the installed programs and removes them
# again. Exit status 77 (skipped) when not root. Usage: debian_packages.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/match3-debs.XXXXXX)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
game=$(ls "$work"/match3_*.deb) server=$(ls "$work"/match3-server_*.deb)
dpkg-deb -I "$game" | grep -E '^ (Package|Depends):'
dpkg-deb -I "$server" | grep -E '^ (Package|Depends):'
dpkg-deb -I "$server" | grep 'Depends:.*libsqlite3' >/dev/null || { echo "the service package lacks its libraries"; exit 1; }
dpkg-deb -c "$server" | grep './usr/lib/systemd/system/match3-server.service' >/dev/null

# The unit as packaged, checked on its own (the program it names must exist for verify).
mkdir -p "$work/x" && dpkg-deb -x "$server" "$work/x"
grep -q '^ExecStart=/usr/bin/match3-server serve' "$work/x/usr/lib/systemd/system/match3-server.service"
if [ "$(id -u)" != 0 ]; then echo "not root: the packages are not installed"; exit 77; fi

# One package test at a time on this machine (other checkouts may run theirs).
exec 9>/tmp/match3-package-test.lock
flock 9
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 match3 match3-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$game" "$server" >"$work/apt.log" 2>&1 \
  || { cat "$work/apt.log"; exit 1; }
getent passwd match3-server >/dev/null || { echo "no match3-server user"; exit 1; }
systemd-analyze verify /usr/lib/systemd/system/match3-server.service
echo "systemd-analyze verify: no complaint"
systemd-analyze security --offline=yes /usr/lib/systemd/system/match3-server.service 2>/dev/null | tail -n 1 || true

cd "$work"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_FRAMEBUFFER_ACCELERATION=0 HOME="$work" XDG_CONFIG_HOME="$work/c" \
  /usr/bin/match3 --headless --frames 10 --data-dir "$work/game"
# The service as its unit runs it: its own user (setpriv execs, so the signal reaches it), its state folder.
chmod 755 "$work"
install -d -o match3-server -g match3-server -m 0750 "$work/state"
setpriv --reuid match3-server --regid match3-server --init-groups env STATE_DIRECTORY="$work/state" XDG_CONFIG_HOME="$work/c" \
  /usr/bin/match3-server serve --listen 127.0.0.1:0 >"$work/server.log" 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q '^listening on' "$work/server.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$work/server.log")
[ -n "$port" ] || { cat "$work/server.log"; exit 1; }
[ "$(curl -fsS "http://127.0.0.1:$port/readyz")" = ready ]
[ -f "$work/state/server.db" ] || { echo "the database is not in STATE_DIRECTORY"; exit 1; }
kill -TERM "$pid"; wait "$pid"
echo "the packages installed and ran"
