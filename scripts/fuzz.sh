#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer and UBSan) and runs
# each for a bounded time from its seed corpus, all at once. A crash fails the run.
# scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
cmake --preset fuzz -Wno-dev >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzzers
out=$PWD/build/fuzz-libs/fuzz
names=()
for target in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$target" _fuzz.cpp)
  names+=("$name")
done
pids=()
for name in "${names[@]}"; do
  rm -rf "$out/${name}_scratch" && mkdir -p "$out/${name}_scratch"
  corpus=()
  [ -d "tests/fuzz/corpus/${name}" ] && corpus=("$PWD/tests/fuzz/corpus/${name}")
  # The targets work in folders of their own, so every path handed over is absolute; the
  # readers' own stderr lines are dropped (the fuzzer's report still goes to the log).
  ( cd "$out" && "./${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -close_fd_mask=2 \
      -artifact_prefix="$out/${name}_" "$out/${name}_scratch" "${corpus[@]}" > "${name}.log" 2>&1 ) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for name in "${names[@]}"; do echo "$name: $(grep -E '^#[0-9]+' "$out/${name}.log" | tail -n 1)"; done
[ $status -eq 0 ] || { echo "a fuzzer found a crash: see $out/*.log" >&2; exit 1; }
echo "fuzzers: no crash"
