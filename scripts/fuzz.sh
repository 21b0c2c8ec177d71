#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset: clang, AddressSanitizer and UBSan) and runs
# each for a bounded time from its seed corpus, as many at once as there are cores (FUZZ_JOBS
# overrides). A crash, a leak or a failed check fails the run; the input that did it is kept as
# build/fuzz-libs/fuzz/<target>_crash-... and the log names it.
# scripts/fuzz.sh [seconds] [target ...]   (all targets by default)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
scripts/configure.sh fuzz
if [ $# -gt 0 ]; then
  names=("$@")
  cmake --build --preset fuzz -j"$(nproc)" --target "${names[@]/%/_fuzz}"
else
  names=()
  for target in tests/fuzz/*_fuzz.cpp; do names+=("$(basename "$target" _fuzz.cpp)"); done
  cmake --build --preset fuzz -j"$(nproc)" --target fuzzers
fi
out=$PWD/build/fuzz-libs/fuzz
jobs=${FUZZ_JOBS:-$(nproc)}
# A freed block stays poisoned until 16 MB more were freed (instead of 256 MB): the readers that
# allocate much per run (the movie's decoders, whole records) otherwise spend their time
# touching fresh pages, and a use after free is still caught at once. The movie targets free
# about 100 KB a run in some hundred blocks; a block that has waited out 16 MB of frees has left
# the processor's cache when it is handed out again (that took a quarter of their time), so
# theirs holds 1 MB, still ten runs' worth. They also keep no stack of where each block was
# made or freed (a few hundred blocks a run, each stack walked and stored): a report of theirs
# gives only the faulting access's stack, and the input that did it is run again with the
# stacks kept (below) so that the log has the whole report. ASAN_OPTIONS, when set, serves
# every target.
asan_options() {
  if [ -n "${ASAN_OPTIONS:-}" ]; then echo "$ASAN_OPTIONS"; return; fi
  case $1 in
    movie | movie_sound) echo quarantine_size_mb=1:malloc_context_size=0 ;;
    *) echo quarantine_size_mb=16 ;;
  esac
}

# One target: new inputs go to a scratch corpus beside the tree's seeds (which stay as they
# are); it works in an empty folder of its own, where the readers' look-ups on disk are cheap.
run() {
  local name=$1
  rm -rf "$out/${name}_scratch" "$out/${name}_work"
  mkdir -p "$out/${name}_scratch" "$out/${name}_work"
  local corpus=()
  [ -d "tests/fuzz/corpus/${name}" ] && corpus=("$PWD/tests/fuzz/corpus/${name}")
  # The readers' own stderr lines are dropped (the fuzzer's report still goes to the log).
  local code=0
  (cd "$out/${name}_work" && ASAN_OPTIONS=$(asan_options "$name") \
    "$out/${name}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$out/${name}_" \
    "$out/${name}_scratch" "${corpus[@]}" >"$out/${name}.log" 2>&1) || code=$?
  local input
  input=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$out/${name}.log" | tail -n 1)
  if [ "$code" != 0 ] && [ -f "$input" ] && [[ $(asan_options "$name") == *malloc_context_size=0* ]]; then
    echo "== the input again, with the stacks of where blocks were made and freed:" >>"$out/${name}.log"
    (cd "$out/${name}_work" && ASAN_OPTIONS=quarantine_size_mb=16 \
      "$out/${name}_fuzz" -rss_limit_mb=2048 "$input" >>"$out/${name}.log" 2>&1) || true
  fi
  echo "$code" >"$out/${name}.status"
}

for name in "${names[@]}"; do
  rm -f "$out/${name}.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$name" &
done
wait

status=0
for name in "${names[@]}"; do
  code=$(cat "$out/${name}.status" 2>/dev/null || echo missing)
  stats=$(grep -E '^#[0-9]+' "$out/${name}.log" | tail -n 1 || true)
  echo "$name: ${stats:-no runs} (exit $code)"
  [ "$code" = 0 ] || status=1
done
[ $status -eq 0 ] || { echo "a fuzzer failed: see $out/<target>.log" >&2; exit 1; }
echo "fuzzers: no crash"
