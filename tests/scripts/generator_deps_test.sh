#!/usr/bin/env bash
# The demo-data generator is built from game/data alone: none of its objects reads a game header
# outside game/data (so an edit to stage play, a screen or a script rebuilds none of them), and
# its link takes no game library but halvorinth_data (so it is not relinked either).
# Reads what the build recorded: Make's dependency files and link line, or Ninja's log of them.
# tests/scripts/generator_deps_test.sh <source root> <build folder>
set -uo pipefail
src=$(cd "$1" && pwd)
build=$2
build_abs=$(cd "$build" && pwd)
objects_pattern='tools/mkdata/CMakeFiles/mkdata(_lib)?\.dir/'

# One line per object and file it read: "<object> <absolute path>". The compiler names files
# relative to the folder it ran in where a cache hands it relative include paths: Ninja runs
# in the build folder, Make in the target's own folder under it.
object_reads() {
  if [ -f "$build/build.ninja" ]; then
    ninja -C "$build" -t deps | awk -v pat="^$objects_pattern" -v base="$build_abs" '
      /^[^ ].*: #deps/ { object = ($1 ~ pat) ? substr($1, 1, length($1) - 1) : ""; next }
      object != "" && NF == 1 { print object, base, $1 }'
  else
    for dir in "$build"/tools/mkdata/CMakeFiles/mkdata_lib.dir "$build"/tools/mkdata/CMakeFiles/mkdata.dir; do
      while IFS= read -r -d '' depfile; do
        tr ' \\' '\n\n' <"$depfile" | grep -v -e '^$' -e ':$' |
          sed "s|^|${depfile#"$build"/} $build_abs/tools/mkdata |"
      done < <(find "$dir" -name '*.o.d' -print0)
    done
  fi | awk '
    # "<object> <folder> <path>" -> "<object> <path made absolute, . and .. folded>"
    { path = ($3 ~ /^\//) ? $3 : $2 "/" $3
      n = split(path, part, "/"); depth = 0
      for (i = 1; i <= n; i++) {
        if (part[i] == "" || part[i] == ".") continue
        if (part[i] == "..") { if (depth > 0) depth--; continue }
        kept[++depth] = part[i]
      }
      out = ""; for (i = 1; i <= depth; i++) out = out "/" kept[i]
      print $1, out }'
}

link_line() {
  if [ -f "$build/build.ninja" ]; then
    ninja -C "$build" -t commands mkdata | tail -n 1
  else
    cat "$build/tools/mkdata/CMakeFiles/mkdata.dir/link.txt"
  fi
}

failures=0
reads=$(object_reads)
objects=$(echo "$reads" | awk 'NF == 2 { print $1 }' | sort -u | grep -c . || true)
bad=$(echo "$reads" | awk -v src="$src" 'index($2, src "/game/") == 1 && index($2, src "/game/data/") != 1')
if [ -n "$bad" ]; then
  echo "$bad" | sort -u | while read -r object file; do echo "FAIL: $object reads $file"; done
  failures=$((failures + 1))
fi
if [ "$objects" -lt 10 ]; then
  echo "FAIL: found $objects generator objects' dependencies under $build"
  failures=$((failures + 1))
fi
link=$(link_line)
if ! grep -q 'libhalvorinth_data\.a' <<<"$link"; then
  echo "FAIL: the generator's link does not name halvorinth_data"
  failures=$((failures + 1))
fi
others=$(grep -oE 'libhalvorinth_[a-z_]+\.a' <<<"$link" | grep -v '^libhalvorinth_data\.a$' | sort -u)
if [ -n "$others" ]; then
  echo "FAIL: the generator links $others"
  failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "$objects generator objects read game/data only; the link takes halvorinth_data alone"
exit $((failures != 0))
