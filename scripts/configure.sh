#!/usr/bin/env bash
# Configures one preset: scripts/configure.sh preset [extra cmake -D options...]
# A new build folder uses Ninja where it is installed (Make starts a shell and an echo process
# for every object, which on a small machine costs minutes of a warm build); a folder that was
# configured before keeps the generator it has.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
shift
case "$preset" in
  fuzz) folder=build/fuzz-libs ;;
  *) folder=build/$preset ;;
esac
generator=()
if [ ! -f "$folder/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake --preset "$preset" "${generator[@]}" -Wno-dev "$@" >/dev/null
