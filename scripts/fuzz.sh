#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer) and runs each for a bounded time
# from its seed corpus. A crash fails the run. scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build/fuzz
mkdir -p "$out"
flags=(-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I. -Iplatform/include)
declare -A sources=(
  [zag]="tests/fuzz/zag_fuzz.cpp engine/graphics/zag.cpp engine/graphics/lzss.cpp"
  [bmp]="tests/fuzz/bmp_fuzz.cpp platform/d3dx8/bmp.cpp"
  [sound]="tests/fuzz/sound_fuzz.cpp engine/audio/wave_data.cpp"
)
# Targets whose inputs are small enough to be covered in less time than the rest.
declare -A limits=(
  [sound]=30
)
pids=()
for name in "${!sources[@]}"; do
  # shellcheck disable=SC2086
  clang++ "${flags[@]}" ${sources[$name]} -o "$out/${name}_fuzz"
  rm -rf "$out/${name}_scratch" && mkdir -p "$out/${name}_scratch"
  run=$seconds
  if [ -n "${limits[$name]:-}" ] && [ "${limits[$name]}" -lt "$run" ]; then run=${limits[$name]}; fi
  ( cd "$out" && "./${name}_fuzz" -max_total_time="$run" -rss_limit_mb=2048 \
      -artifact_prefix="./${name}_" "${name}_scratch" "../../tests/fuzz/corpus/${name}" \
      > "${name}.log" 2>&1 ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for name in "${!sources[@]}"; do tail -n 2 "$out/${name}.log"; done
[ $status -eq 0 ] || { echo "a fuzzer found a crash: see build/fuzz/*.log" >&2; exit 1; }
echo "fuzzers: no crash"
