#!/usr/bin/env bash
# Start-up figures of the real game and of a test program, side by side in one run:
#   - the game from exec to its first frame shown (the time the game writes when asked to) and
#     to its exit (it closes after that frame: the teardown included), medians of N runs, on a
#     private virtual display (Xvfb) and without a display; the one-second clock measurement of
#     the system report is part of both. The clock is read in one process that starts the game
#     itself, so no timing command's own start is counted;
#   - the time the dynamic loader takes before main and the shared objects loaded at start;
#   - whether anything tries to launch a session bus (needs strace);
#   - a test program's start: engine_core_test --gtest_list_tests, medians of N runs.
# Usage: bench/startup_bench.sh [build folder (build/default)] [runs (9)]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
runs=${2:-9}
game=$build/bin/halvorinth
probe=$build/tests/engine/core/engine_core_test
[ -x "$game" ] || { echo "no game at $game (build the halvorinth target)" >&2; exit 1; }

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {m=int((NR+1)/2); printf "%.3f", a[m]}'; }
# Seconds a command takes, N times, as a median.
timed() {
  local i t0 t1
  for ((i = 0; i < runs; i++)); do
    t0=$(now)
    "$@" >/dev/null 2>&1 || true
    t1=$(now)
    echo "$t1 - $t0" | bc -l
  done | median
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)   runs: $runs"

display=""
xvfb_pid=""
scratch=$(mktemp -d)
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
if command -v Xvfb >/dev/null; then
  # The server writes its display number once it accepts connections. It runs as a desktop's
  # does: a server whose last client leaves resets itself, and the next client to connect waits
  # for the reset (some 40 ms here), which a player, whose desktop always holds other clients,
  # never meets: -noreset keeps each run from paying for the run before it.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for ((i = 0; i < 400; i++)); do
    [ -s "$scratch/display" ] && break
    sleep 0.05
  done
  [ -s "$scratch/display" ] && display=":$(head -n1 "$scratch/display")"
fi

# Seconds from exec to the first frame shown and to the exit, medians of N runs; the arguments
# are the environment's changes (NAME=value, or -NAME to drop one).
first_frame() {
  python3 - "$game" "$runs" "$@" <<'EOF'
import os, statistics, subprocess, sys, time
game, runs, changes = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
env = dict(os.environ, PLATFORM_TEST_CLOSE_AFTER="1", PLATFORM_TEST_FIRST_FRAME_CLOCK="1")
for change in changes:
    if change.startswith("-"):
        env.pop(change[1:], None)
    else:
        name, value = change.split("=", 1)
        env[name] = value
shown, ended = [], []
for _ in range(runs):
    start = time.clock_gettime(time.CLOCK_REALTIME)
    run = subprocess.run([game], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                         text=True, errors="replace")
    ended.append(time.clock_gettime(time.CLOCK_REALTIME) - start)
    for line in run.stderr.splitlines():
        if line.startswith("first frame shown at "):
            shown.append(float(line.split()[-1]) - start)
            break
first = "%.3f s" % statistics.median(shown) if shown else "?"
print("%s (exit %.3f s)" % (first, statistics.median(ended)))
EOF
}
if [ -n "$display" ]; then
  echo "game to its first frame, virtual display:    $(first_frame -WAYLAND_DISPLAY -SDL_VIDEODRIVER DISPLAY="$display")"
fi
echo "game to its first frame, no display:        $(first_frame SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)"

loaded() { LD_TRACE_LOADED_OBJECTS=1 "$1" | grep -c '=>\|ld-linux' || true; }
echo "shared objects loaded at start, game:       $(loaded "$game")"
loader=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy PLATFORM_TEST_CLOSE_AFTER=1 LD_DEBUG=statistics "$game" 2>&1 |
  awk -F': *' '/total startup time in dynamic loader/ {print $NF; exit}')
echo "dynamic loader before main, game:           ${loader:-?}"
if command -v strace >/dev/null && [ -n "$display" ]; then
  launches=$(env -u DBUS_SESSION_BUS_ADDRESS DISPLAY="$display" PLATFORM_TEST_CLOSE_AFTER=1 \
    strace -f -qq -e trace=execve -o /dev/stdout "$game" 2>/dev/null | grep -c 'dbus-launch' || true)
  echo "session-bus launch attempts, game:          $launches"
fi
if [ -x "$probe" ]; then
  echo "shared objects loaded at start, test:       $(loaded "$probe")"
  echo "engine_core_test --gtest_list_tests:        $(timed env SDL_VIDEODRIVER=dummy "$probe" --gtest_list_tests) s"
fi
