#!/usr/bin/env bash
# The speed and memory goals of the software path, side by side in one run: the rasterizer's
# workloads against SDL2's renderer and the same-work kernels (AVX2, then the SSE2 kernels), the
# two-stage quads, the sprite batch, the full-pools update, the real game's stage frame and
# memory, and the start-up; each figure is printed beside its goal, with the load average before
# each program. Every program runs pinned to one core, one after another.
#   bench/cpu_goals.sh [build folder (build/default)]
# Environment: BENCH_CPU (default the last core), REPS (repetitions of each benchmark, default 5),
# STAGE_SECONDS (the real game's stage stretch, default 30), STARTS (start-ups timed, default 9).
# Exit status 0 when every goal is met, 1 when one is not.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/default}")
cpu=${BENCH_CPU:-$(($(nproc) - 1))}
reps=${REPS:-5}
out=$(mktemp -d /tmp/cpu-goals-XXXXXX)
trap 'rm -rf "$out"' EXIT
for b in raster_bench pshader_bench sprite_bench stage_frame_bench; do
  [ -x "$build/bench/$b" ] || { echo "no $build/bench/$b (configure with HALVORINTH_BENCH=ON)" >&2; exit 1; }
done

run() {  # name, command...: its output kept as $out/name, the load average before it
  local name=$1
  shift
  echo "$name: load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$out/loads"
  "$@" > "$out/$name" 2>&1 || { cat "$out/$name" >&2; echo "$name failed" >&2; exit 1; }
}
gbench=(--benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true)
run raster_avx2 taskset -c "$cpu" "$build/bench/raster_bench" "${gbench[@]}"
run raster_sse2 taskset -c "$cpu" "$build/bench/raster_bench" --sse2 "${gbench[@]}"
run pshader taskset -c "$cpu" "$build/bench/pshader_bench" "${gbench[@]}"
run sprites taskset -c "$cpu" "$build/bench/sprite_bench" "${gbench[@]}"
run pools taskset -c "$cpu" "$build/bench/stage_frame_bench" "${gbench[@]}"
run game env BENCH_CPU="$cpu" STAGE_SECONDS="${STAGE_SECONDS:-30}" bench/real_game_frame.sh "$build"
run startup env BENCH_CPU="$cpu" bench/startup_bench.sh "$build" "${STARTS:-9}"

python3 - "$out" <<'EOF'
import re, sys
out = sys.argv[1]
def text(name):
    return open(f"{out}/{name}").read()
rows = []  # (what, figure, goal, met)
def check(what, figure, goal, met, fmt="%.3f"):
    rows.append((what, fmt % figure, goal, met))

for kind, name, other, rotated in (("AVX2", "raster_avx2", 0.45, 0.30), ("SSE2", "raster_sse2", 0.70, 0.55)):
    t = text(name)
    tol = int(re.search(r"kernel tolerance: (\d+)", t).group(1))
    for m in re.finditer(r"^(\w+) (argb|xrgb|r5g6b5)\s+([\d.]+)\s+([\d.]+)\s+(\S+)\s+([\d.]+)\s+(\S+)\s+(\S+)$", t, re.M):
        # ours ms, SDL2 ms, kernel ms, ours / SDL2, ours / kernel, the kernel picture's distance
        work, fmt, ratio, kern, diff = m.group(1), m.group(2), float(m.group(6)), m.group(7), m.group(8)
        if work in ("layers", "sprites"):
            continue  # the two halves of bullets
        if work == "bullets" and fmt == "argb" and kind == "AVX2":
            check(f"{kind} bullets argb / SDL2", ratio, "<= 0.35", ratio <= 0.35)
            check(f"{kind} bullets argb / kernel", float(kern), "<= 1.3", float(kern) <= 1.3)
        else:
            limit = rotated if work == "rotated" else other
            check(f"{kind} {work} {fmt} / SDL2", ratio, f"<= {limit}", ratio <= limit)
        if diff != "-" and kind == "AVX2":
            check(f"{kind} {work} kernel picture off by", int(diff), f"<= {tol}", int(diff) <= tol, "%d")
    draw = float(re.search(r"^tiny\s+([\d.]+) us per draw", t, re.M).group(1))
    check(f"{kind} cost of a draw (us)", draw, "<= 0.15", draw <= 0.15)
    if kind == "AVX2":
        m = re.search(r"argb ([\d.]+) xrgb ([\d.]+) r5g6b5 ([\d.]+) kernel ([\d.]+) ns a pixel", t)
        for fmt, v in zip(("argb", "xrgb", "r5g6b5"), m.groups()):
            check(f"{kind} rotated {fmt} ns a pixel", float(v), "<= 2", float(v) <= 2.0, "%.2f")
        rows.append(("  (the same-work kernel: ns a pixel)", m.group(4), "", None))

t = text("pshader")
for bm in ("Cascade", "Shader"):
    v = float(re.search(rf"^BM_{bm}(?:_median)?\s.*per_pixel=([\d.]+)ns", t, re.M).group(1))
    check(f"two-stage {bm.lower()} ns a pixel", v, "<= 10", v <= 10.0, "%.2f")
t = text("sprites")
batch = float(re.search(r"^BM_BatchFrame(?:_median)?\s+([\d.]+) ms", t, re.M).group(1))
single = float(re.search(r"^BM_OneByOneFrame(?:_median)?\s+([\d.]+) ms", t, re.M).group(1))
check("batch speed / one by one", single / batch, ">= 1", single >= batch)
t = text("pools")
m = re.search(r"^BossFightUpdatePasses/shortcuts:1(?:_median)?\s+([\d.]+) (us|ms)", t, re.M)
us = float(m.group(1)) * (1000.0 if m.group(2) == "ms" else 1.0)
check("full-pools update (ms)", us / 1000.0, "<= 0.3", us <= 300.0)
t = text("game")
median = float(re.search(r"median ([\d.]+) ms", t).group(1))
peak = float(re.search(r"peak resident memory: ([\d.]+) MB", t).group(1))
check("game stage-frame CPU (ms)", median, "<= 1.5", median <= 1.5, "%.2f")
check("game peak memory (MB)", peak, "<= 110", peak <= 110.0, "%.1f")
t = text("startup")
for where in ("virtual display", "no display"):
    v = float(re.search(rf"first frame, {where}:\s+([\d.]+)", t).group(1))
    check(f"first frame, {where} (s)", v, "<= 1.1", v <= 1.1)

print()
for what, figure, goal, met in rows:
    mark = "" if met is None else ("met" if met else "NOT MET")
    print(f"{what:42s} {figure:>8s}  {goal:8s} {mark}")
missed = [r for r in rows if r[3] is False]
print(f"\n{len(missed)} goal(s) not met" if missed else "\nevery goal met")
sys.exit(1 if missed else 0)
EOF
