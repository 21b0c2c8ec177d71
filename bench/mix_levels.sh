#!/usr/bin/env bash
# The levels of the real game's mix in stage 1, through SDL's disk audio driver: the program
# plays from start-up into stage 1 twice, once with the shot held for the whole stretch and once
# without, and the same stretch of both recordings is measured: the share of output samples at
# full scale (|s| >= 1) and the RMS of each, and their ratio.
#   bench/mix_levels.sh [build folder]   (default build/default; headless, real-time pacing)
# Environment: MIX_SECONDS (length of the measured stretch, default 20).
set -euo pipefail
build=$(realpath "${1:-build/default}")
seconds=${MIX_SECONDS:-20}
exe="$build/bin/halvorinth"
[ -x "$exe" ] || { echo "no $exe: build the game and demo_data first" >&2; exit 1; }

work=$(mktemp -d /tmp/mix-levels-XXXXXX)
trap 'rm -rf "$work"' EXIT
for f in "$build"/bin/*; do
  case "$(basename "$f")" in screen | replay | system.dat | ranking.dat) continue ;; esac
  ln -s "$f" "$work/"
done
rm -f "$work/halvorinth"
cp "$exe" "$work/halvorinth"
mkdir -p "$work/screen" "$work/replay"

# The front end into stage 1 on the easiest difficulty (the stage starts about frame 554; its
# wipe is over 50 frames later), then the stretch, then Escape.
front="409:0x5A,419:0x5A,479:0x5A,489:0x5A,499:0x5A,552:0x5A"
start=610
frames=$((seconds * 63 + 180))
quit=$((start + frames))

play() {  # $1 = output file, $2 = extra key script
  (cd "$work" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$1" \
    HALVORINTH_MUTEX_DIR="$work" PLATFORM_TEST_INPUT="$front$2,$quit:0x1B" \
    timeout $((quit / 40 + 60)) ./halvorinth >"$work/out.txt" 2>&1) ||
    { echo "the program ended with $? (recording $1):" >&2; cat "$work/out.txt" >&2; }
}

play "$work/held.raw" ",$start:0x5A:$frames"
play "$work/free.raw" ""

python3 - "$work/held.raw" "$work/free.raw" "$seconds" <<'EOF'
import array, math, sys
held, free, seconds = sys.argv[1], sys.argv[2], int(sys.argv[3])
rate = 44100
# The stretch: the last `seconds` before Escape, less the second after it in
# which the program closes; its start-up time, which varies with the load, does not move it.
count = seconds * rate * 2
def measure(path):
    a = array.array('f')
    with open(path, 'rb') as f:
        a.frombytes(f.read())
    end = len(a) - 2 * rate  # a second of stereo frames
    s = a[end - count:end]
    if end - count < 0:
        sys.exit("%s: only %d samples recorded" % (path, len(a)))
    full = sum(1 for v in s if v >= 1.0 or v <= -1.0)
    rms = math.sqrt(sum(v * v for v in s) / len(s))
    return full / len(s), rms
h_full, h_rms = measure(held)
f_full, f_rms = measure(free)
print("stage 1, the last %d s before Escape:" % seconds)
print("  shot held: %.3f %% of samples at full scale, RMS %.4f" % (100 * h_full, h_rms))
print("  no shot:   %.3f %% of samples at full scale, RMS %.4f" % (100 * f_full, f_rms))
print("  RMS ratio held / no shot: %.2f" % (h_rms / f_rms if f_rms > 0 else float('inf')))
EOF
