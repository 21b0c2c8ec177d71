#!/usr/bin/env bash
# The demo-data generator is built from game/data alone: none of its objects reads a game header
# outside game/data (so an edit to stage play, a screen or a script rebuilds none of them), and
# its link takes no game library but halvorinth_data (so it is not relinked either).
# tests/scripts/generator_deps_test.sh <source root> <build folder>
set -uo pipefail
src=$(cd "$1" && pwd)
build=$2
failures=0
objects=0
for dir in "$build"/tools/mkdata/CMakeFiles/mkdata_lib.dir "$build"/tools/mkdata/CMakeFiles/mkdata.dir; do
  while IFS= read -r -d '' depfile; do
    objects=$((objects + 1))
    bad=$(tr ' \\' '\n\n' <"$depfile" | grep -E "^$src/game/" | grep -vE "^$src/game/data/" | sort -u)
    if [ -n "$bad" ]; then
      echo "FAIL: ${depfile#"$build"/} reads $(echo "$bad" | tr '\n' ' ')"
      failures=$((failures + 1))
    fi
  done < <(find "$dir" -name '*.o.d' -print0)
done
if [ $objects -lt 10 ]; then
  echo "FAIL: found $objects generator objects' dependency files under $build"
  failures=$((failures + 1))
fi
link="$build/tools/mkdata/CMakeFiles/mkdata.dir/link.txt"
if ! grep -q 'libhalvorinth_data\.a' "$link"; then
  echo "FAIL: the generator's link does not name halvorinth_data"
  failures=$((failures + 1))
fi
others=$(grep -oE 'libhalvorinth_[a-z_]+\.a' "$link" | grep -v '^libhalvorinth_data\.a$' | sort -u)
if [ -n "$others" ]; then
  echo "FAIL: the generator links $others"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "$objects generator objects read game/data only; the link takes halvorinth_data alone"
exit $((failures != 0))
