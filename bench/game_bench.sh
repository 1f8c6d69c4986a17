#!/usr/bin/env bash
# The desktop game's weight and start, measured the way a player meets it, on a virtual X screen
# (Xvfb) with the software renderer: the time from exec to the first pixel on the screen and the
# peak RSS with the board shown (--scene Match3), each beside gweled run the same way in the same
# runs (when it is installed: apt-get install gweled); the wake-ups a second of the idle game
# (Home, SDL's dummy audio driver); the RSS after 100 and after 1,000 headless games.
# Usage: bench/game_bench.sh [runs, default 5] [start|idle|leak|all, default all]
# X_CPUS and GAME_CPUS pin the X server and the measured programs (taskset lists, e.g. 3 and 0-2)
# where other work shares the machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
what=${2:-all}
"$root/tools/deps.sh" --bench
cmake "$root/build" >/dev/null  # finds the X damage library if it came just now
cmake --build "$root/build" -j4 --target match3 desktop_probe >/dev/null
probe="$root/build/desktop_probe"
work=$(mktemp -d /tmp/match3-game-bench.XXXXXX)
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
on_x_cpus=(); on_game_cpus=()
[ -n "${X_CPUS:-}" ] && on_x_cpus=(taskset -c "$X_CPUS")
[ -n "${GAME_CPUS:-}" ] && on_game_cpus=(taskset -c "$GAME_CPUS")

summary() {  # label values... -> "label: median M (lowest L, highest H)"
  python3 - "$@" <<'PY'
import sys, statistics
label, v = sys.argv[1], sorted(float(x) for x in sys.argv[2:])
print("%s: median %.1f (lowest %.1f, highest %.1f, %d runs)" % (label, statistics.median(v), v[0], v[-1], len(v)))
PY
}
median() { python3 -c "import sys, statistics; print(statistics.median(float(x) for x in sys.argv[1:]))" "$@"; }

start_x() {
  for display in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$display" ] && continue
    "${on_x_cpus[@]}" Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    export DISPLAY=":$display"
    return
  done
  echo "no free X display number"; exit 1
}

if [ "$what" = start ] || [ "$what" = all ]; then
  start_x
  gweled=$(command -v gweled || ls /usr/games/gweled 2>/dev/null || true)
  # gweled wants a sound card: a null ALSA device in a home of its own.
  mkdir -p "$work/home"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$work/home/.asoundrc"
  ours_ms=(); ours_rss=(); their_ms=(); their_rss=()
  for i in $(seq "$runs"); do
    rm -rf "$work/data"; mkdir -p "$work/data"
    read -r _ ms _ rss _ < <(SDL_AUDIODRIVER=dummy "${on_game_cpus[@]}" "$probe" --settle 1.5 --idle 0.5 -- "$root/build/match3" --scene Match3 \
      --data-dir "$work/data" 2>/dev/null | grep "^first-pixel-ms")
    ours_ms+=("$ms"); ours_rss+=("$(python3 -c "print('%.1f' % ($rss / 1024))")")
    line="run $i: match3 first pixel ${ms} ms, peak RSS ${ours_rss[-1]} MiB"
    if [ -n "$gweled" ]; then
      read -r _ ms _ rss _ < <(HOME="$work/home" "${on_game_cpus[@]}" "$probe" --settle 1.5 --idle 0.5 -- "$gweled" 2>/dev/null | grep "^first-pixel-ms")
      their_ms+=("$ms"); their_rss+=("$(python3 -c "print('%.1f' % ($rss / 1024))")")
      line="$line; gweled ${ms} ms, ${their_rss[-1]} MiB"
    fi
    echo "$line"
  done
  summary "match3 exec to first pixel, ms" "${ours_ms[@]}"
  summary "match3 peak RSS with the board shown, MiB" "${ours_rss[@]}"
  if [ -n "$gweled" ]; then
    summary "gweled exec to first pixel, ms" "${their_ms[@]}"
    summary "gweled peak RSS, MiB" "${their_rss[@]}"
    python3 - "$(median "${ours_ms[@]}")" "$(median "${their_ms[@]}")" "$(median "${ours_rss[@]}")" "$(median "${their_rss[@]}")" <<'PY'
import sys
a, b, c, d = map(float, sys.argv[1:])
print("match3 / gweled (medians): start %.2f x, peak RSS %.2f x" % (a / b, c / d))
PY
  else
    echo "gweled is not installed (apt-get install gweled): no baseline"
  fi
fi

if [ "$what" = idle ] || [ "$what" = all ]; then
  [ -n "$xpid" ] || start_x
  wakes=()
  for i in $(seq "$runs"); do
    rm -rf "$work/data"; mkdir -p "$work/data"
    # Home after 5 s (the sound device closes after 3 s of silence), counted over 10 s.
    read -r _ _ _ _ _ _ _ w _ threads < <(SDL_AUDIODRIVER=dummy "$probe" --settle 5 --idle 10 -- "$root/build/match3" \
      --data-dir "$work/data" 2>/dev/null | grep "^first-pixel-ms")
    echo "run $i: idle wake-ups ${w}/s ($threads threads)"
    wakes+=("$w")
  done
  summary "match3 idle wake-ups a second (Home, dummy audio)" "${wakes[@]}"
fi

if [ "$what" = leak ] || [ "$what" = all ]; then
  python3 - "$root/build/match3" "$work" <<'PY'
import resource, subprocess, sys, tempfile
game, work = sys.argv[1], sys.argv[2]
rss = {}
for games in (100, 1000):
    with tempfile.TemporaryDirectory(dir=work) as data:
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        subprocess.run([game, "--headless", "--autoplay", "--games", str(games), "--data-dir", data],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        # ru_maxrss of the children is the largest of them: the longer run comes second.
        rss[games] = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        print("RSS after %d headless games: %.1f MiB" % (games, rss[games] / 1024))
print("growth from 100 to 1,000 games: %.3f KiB a game" % ((rss[1000] - rss[100]) / 900))
PY
fi
