#!/usr/bin/env bash
# Records every stage 1-6 on every difficulty 0-3, hits on and off, with three seeds, by the
# boss-fight bot, and plays each back from its replay block (bench/replay_sweep_bench.cpp):
# the state hashes must agree frame by frame. The cases are split over a few processes run
# side by side at lowered priority; prints one line per case and the cases that did not agree.
#
#   bench/replay_sweep.sh [build folder=build/default] [processes=3] [filter=.]
#
# The filter is a regular expression over the case names ("HitsOff/stage:3/difficulty:3/").
# Exit code 0 when every case agrees, 1 when one does not, 2 when the sweep could not run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
processes=${2:-3}
filter=${3:-.}
program=$build/bench/replay_sweep_bench
[ -x "$program" ] || { echo "replay_sweep: no $program (configure with -DHALVORINTH_BENCH=ON)" >&2; exit 2; }

out=$(mktemp -d /tmp/replay-sweep-XXXXXX)
trap 'rm -rf "$out"' EXIT
mapfile -t cases < <("$program" --benchmark_list_tests=true | grep -E -- "$filter")
[ "${#cases[@]}" -gt 0 ] || { echo "replay_sweep: no case matches $filter" >&2; exit 2; }

# Case i goes to process i mod n; each process runs its cases by an exact filter.
pids=()
for ((p = 0; p < processes; ++p)); do
  names=()
  for ((i = p; i < ${#cases[@]}; i += processes)); do names+=("^${cases[i]}\$"); done
  [ "${#names[@]}" -gt 0 ] || continue
  regex=$(IFS='|'; echo "${names[*]}")
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy nice -n 5 "$program" \
    --benchmark_filter="$regex" --benchmark_counters_tabular=false >"$out/$p.txt" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

cat "$out"/*.txt | grep -E '^Hits(On|Off)/' | sort -V
failed=$(cat "$out"/*.txt | grep -E '^Hits(On|Off)/.*ERROR OCCURRED' || true)
ran=$(cat "$out"/*.txt | grep -cE '^Hits(On|Off)/' || true)
echo "load average: $(cat /proc/loadavg)"
if [ "$ran" -ne "${#cases[@]}" ]; then
  echo "replay_sweep: $ran of ${#cases[@]} cases reported" >&2
  exit 2
fi
if [ -n "$failed" ]; then
  echo "cases that did not agree:"
  echo "$failed"
  exit 1
fi
echo "all ${#cases[@]} cases agree"
