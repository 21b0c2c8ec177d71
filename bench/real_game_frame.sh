#!/usr/bin/env bash
# The real game on a virtual display: CPU time of a stage frame and the peak memory.
# The program starts as a player would start it (full screen by default) on an Xvfb display
# with no window manager, pinned to one core, passes the front end into stage 1 on the easiest
# difficulty and plays a recorded key script there (the shot held, the ship swept left and
# right) for STAGE_SECONDS, then quits. Its CPU time is sampled from /proc twice a second (the
# threads' own clocks, in nanoseconds); the samples inside the stage give the CPU time per frame
# (frames are paced at 16 ms), whose median and 90th percentile are printed with the mean over
# the whole stretch and the peak resident memory of the whole run.
#   bench/real_game_frame.sh [build folder]      (default build/default)
# Environment: STAGE_SECONDS (default 60), BENCH_CPU (core to pin to, default the last one),
# BENCH_SEED (the second the game reads from the clock, and so the stage's random numbers;
# default 1700000000), BENCH_DISPLAY (X display number, default 93), BENCH_SCREEN (default
# 1024x768x24).
set -euo pipefail
build=$(realpath "${1:-build/default}")
seconds=${STAGE_SECONDS:-60}
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
display=${BENCH_DISPLAY:-93}
screen=${BENCH_SCREEN:-1024x768x24}
seed=${BENCH_SEED:-1700000000}
exe="$build/bin/halvorinth"
[ -x "$exe" ] || { echo "no $exe: build the game and demo_data first" >&2; exit 1; }

work=$(mktemp -d /tmp/real-frame-XXXXXX)
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for f in "$build"/bin/*; do
  case "$(basename "$f")" in screen | replay | system.dat | ranking.dat | config.dat) continue ;; esac
  ln -s "$f" "$work/"
done
rm -f "$work/halvorinth"
cp "$exe" "$work/halvorinth"
mkdir -p "$work/screen" "$work/replay"

Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$display" ] && break
  sleep 0.1
done

# Front end into stage 1 (it starts about frame 554); then the stage's key script.
front="409:0x5A,419:0x5A,479:0x5A,489:0x5A,499:0x5A,552:0x5A"
start=610
frames=$((seconds * 63))
keys="$front,$start:0x5A:$frames"
for ((f = start; f < start + frames; f += 240)); do
  keys="$keys,$f:0x25:100,$((f + 120)):0x27:100"
done
quit=$((start + frames))
keys="$keys,$quit:0x1B"

# The stage's random numbers are seeded from the clock's seconds: a shim gives the game the same
# second every run (BENCH_SEED), so that every run plays the same stage and runs compare.
cat >"$work/fixed_time.c" <<EOF_C
#include <time.h>
time_t time(time_t* t) {
  if (t) *t = $seed;
  return $seed;
}
EOF_C
cc -shared -fPIC -O2 -o "$work/fixed_time.so" "$work/fixed_time.c"
(cd "$work" && exec env DISPLAY=":$display" SDL_AUDIODRIVER=dummy HALVORINTH_MUTEX_DIR="$work" \
  LD_PRELOAD="$work/fixed_time.so" PLATFORM_TEST_INPUT="$keys" taskset -c "$cpu" ./halvorinth \
  >"$work/out.txt" 2>&1) &
game=$!
sleep 0.2
pid=$(pgrep -P "$game" -x halvorinth || echo "$game")
tick=$(getconf CLK_TCK)
: >"$work/samples"
peak=0
t0=$(date +%s.%N)
while kill -0 "$pid" 2>/dev/null; do
  if read -r -a stat <"/proc/$pid/stat" 2>/dev/null; then
    now=$(date +%s.%N)
    # The threads' own clocks, in nanoseconds (a thread that ends takes its time with it:
    # such a sample is left out below; one that ends while it is read must not end the script).
    ns=$({ cat /proc/"$pid"/task/*/schedstat 2>/dev/null || true; } |
      awk '{s += $1} END {printf "%.0f", s}')
    echo "$now ${stat[13]} ${stat[14]} ${ns:-0}" >>"$work/samples"
    hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
    [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  fi
  sleep 0.5
done
wait "$game" || true

python3 - "$work/samples" "$t0" "$tick" "$start" "$frames" "$peak" "$cpu" <<'EOF'
import sys
path, t0, tick, start, frames, peak, cpu = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), \
    int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), sys.argv[7]
rows = [tuple(map(float, l.split())) for l in open(path) if l.strip()]
# (seconds since the start, CPU seconds in whole clock ticks, CPU seconds by the threads' clocks)
rows = [(t - t0, (u + s) / tick, ns * 1e-9) for t, u, s, ns in rows]
if len(rows) < 4:
    sys.exit("too few samples")
end = rows[-1][0]
# The stage stretch: from two seconds after its first frame to a second before the end.
first = end - frames * 0.016 + 2.0
per_frame = []
inside = []
for (ta, ca, na), (tb, cb, nb) in zip(rows, rows[1:]):
    if ta >= first and tb <= end - 1.0 and tb > ta:
        # A sample's own figure from the threads' clocks, which count nanoseconds: clock ticks
        # (10 ms over some 30 frames) would round it to a third of a millisecond.
        if nb >= na:
            per_frame.append((nb - na) / ((tb - ta) / 0.016) * 1000.0)
        inside += [(ta, ca), (tb, cb)]
per_frame.sort()
if not per_frame:
    sys.exit("the stage stretch held no samples")
median = per_frame[len(per_frame) // 2]
p90 = per_frame[int(len(per_frame) * 0.9)]
# The mean over the whole stretch from the clock ticks, which also count threads that ended;
# it does not depend on where the ticks fall.
(t0s, c0s), (t1s, c1s) = inside[0], inside[-1]
mean = (c1s - c0s) / ((t1s - t0s) / 0.016) * 1000.0
print("stage-frame CPU on core %s: median %.2f ms, p90 %.2f ms, mean %.2f ms (%d half-second samples)"
      % (cpu, median, p90, mean, len(per_frame)))
print("peak resident memory: %.1f MB" % (peak / 1024.0))
EOF
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
