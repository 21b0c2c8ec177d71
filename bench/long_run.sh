#!/usr/bin/env bash
# Plays the game for a given time under ASan on a virtual display (Xvfb) and judges its memory:
# after the first loop (title, practice stage, result, ranking, replay playback) the resident
# set and the live heap at each loop's end must stay within 5 % of their value at the end of the
# first loop. Builds the ASan preset's long-run program and demo data first (on cores 2-7); the
# run itself takes the priority and cores it is started with:
#
#   nice -n 5 taskset -c 6 bench/long_run.sh [minutes=30] [log=build/<preset>/long_run.log]
#
# LONG_RUN_PRESET=default plays the plain build instead (the heap then is malloc's count);
# LONG_RUN_NO_BUILD=1 plays what is built; LONG_RUN_HEADLESS=1 plays without a display;
# SAMPLE_SECONDS sets the sampling interval (60); HALVORINTH_LONG_RUN_TRIM=1 returns the
# allocator's free pages to the system at each loop's end (the line before it, "untrimmed",
# shows the resident set as it was).
#
# Prints every sample (seconds, frames, loop, screen, resident KB, live heap KB, stage frames,
# whether the window is active, anonymous and file-backed resident KB, KB the allocator holds),
# then one line per figure with its first-loop value, its range over the later loops and the
# largest deviation; exit code 0 when both are flat, 1 when not, 2 when the run could not be made.
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
preset=${LONG_RUN_PRESET:-asan}
log=${2:-build/$preset/long_run.log}

if [ -z "${LONG_RUN_NO_BUILD:-}" ]; then
  scripts/configure.sh "$preset" -DHALVORINTH_TESTS=ON -DHALVORINTH_BENCH=ON
  nice -n 5 taskset -c 2-7 cmake --build --preset "$preset" -j2 --target long_run_bench demo_data
fi
program=build/$preset/bench/long_run_bench
[ -x "$program" ] || { echo "long_run: no $program" >&2; exit 2; }

# A virtual display of its own, with no window manager, gone with the script.
xvfb_pid=
cleanup() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT
display=
if [ -z "${LONG_RUN_HEADLESS:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    if [ -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
  done
fi
[ -n "$display" ] || echo "long_run: no virtual display; playing headless" >&2

mkdir -p "$(dirname "$log")"
# A small quarantine fills within the first loop, so that the resident set shows the program's
# own memory rather than the sanitizer's store of freed blocks growing to its bound.
if [ -n "$display" ]; then screen=(DISPLAY="$display"); else screen=(SDL_VIDEODRIVER=dummy); fi
env "${screen[@]}" ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=0}" \
  HALVORINTH_LONG_RUN_SECONDS=$((minutes * 60)) HALVORINTH_LONG_RUN_SAMPLE="${SAMPLE_SECONDS:-60}" \
  "$program" 2>&1 | tee "$log"

awk '
$1 == "loop" { n++; res[n] = $6; heap[n] = $7; anon[n] = $10; held[n] = $12; secs[n] = $2; frames = $3 }
$1 == "untrimmed" { u++; untrimmed[u] = $6 }
($1 == "sample" || $1 == "loop") && $9 == "0" { inactive++ }
function judge(name, v, count,    i, lo, hi, dev, d) {
  lo = hi = v[2]; dev = 0
  for (i = 2; i <= count; i++) {
    if (v[i] < lo) lo = v[i]
    if (v[i] > hi) hi = v[i]
    d = (v[i] - v[1]) / v[1] * 100; if (d < 0) d = -d
    if (d > dev) dev = d
  }
  printf "%s: first loop %d KB; loops 2-%d %d-%d KB; largest deviation %.1f %%\n", name, v[1], count, lo, hi, dev
  return dev <= 5
}
END {
  if (n < 3) { print "long_run: fewer than three loops; run longer"; exit 2 }
  printf "%d loops, %d frames in %d s\n", n, frames, secs[n]
  if (inactive) printf "the window was inactive (frames held) in %d samples\n", inactive
  ok = judge("resident", res, n)
  ok = judge("heap", heap, n) && ok
  judge("anonymous resident", anon, n)
  judge("held by the allocator", held, n)
  if (u >= 3) judge("resident before the free pages were returned", untrimmed, u)
  print ok ? "memory flat after the first loop" : "memory NOT flat after the first loop"
  exit ok ? 0 : 1
}' "$log"
