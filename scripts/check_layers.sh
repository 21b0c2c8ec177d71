#!/usr/bin/env bash
# Checks that every include of the platform, the engine, the game and the tools points down the
# layers. Prints "file:line: include ... (rule)" for each one that does not; non-zero if any.
# scripts/check_layers.sh [root]   (default: the checkout this script lives in)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
dirs=$(for d in platform engine game tools; do if [ -d "$d" ]; then echo "$d"; fi; done)
[ -n "$dirs" ] || exit 0
# shellcheck disable=SC2086
find $dirs -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' -o -name '*.c' -o -name '*.cpp' \) |
  LC_ALL=C sort | xargs -r awk '
# The rule the include of `to` from `from` breaks, or "" when it keeps the floors.
function broken(from, to) {
  if (from ~ /^platform\//) {
    if (to ~ /^(engine|game|tools)\//) return "the platform knows no engine, game or tool"
    return ""
  }
  if (from ~ /^engine\//) {
    if (to ~ /^(game|tools)\//) return "the engine knows no game or tool"
    if (from ~ /^engine\/core\// && to ~ /^engine\// && to !~ /^engine\/core\//)
      return "engine/core knows no other engine folder"
    if (from !~ /^engine\/app\// && to ~ /^engine\/app\//)
      return "only engine/app includes engine/app"
    return ""
  }
  if (from ~ /^game\/(core|data)\// && (to ~ /^game\/(frontend|stage|scripts|pools)\// || to == "game/main.h"))
    return "game/core and game/data know no screen, stage play, script or pool"
  if (from ~ /^game\/data\// && to ~ /^game\/core\//)
    return "game/data is linked without game/core"
  if (from ~ /^game\/stage\// && to ~ /^game\/frontend\//)
    return "stage play knows no screen"
  if (from ~ /^game\/frontend\// && to ~ /^game\/stage\//)
    return "a screen knows nothing of stage play"
  if (from ~ /^game\/pools\// && to ~ /^game\/(scripts|stage)\//)
    return "the pools know no script or stage play"
  if (from ~ /^game\/scripts\// && to ~ /^game\// && to != "game/scripts/script_context.h" &&
      to !~ /^game\/pools\/[^\/]+\.h$/ && to !~ /^game\/core\//)
    return "scripts know only their context, the pools headers and game/core"
  if (from ~ /^tools\/mkdata\// && to ~ /^game\// && to !~ /^game\/data\//)
    return "the generator links game/data only"
  return ""
}
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
  line = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", line)
  sub(/[">].*$/, "", line)
  why = broken(FILENAME, line)
  if (why != "") {
    printf "%s:%d: include of \"%s\" points up the layers (%s)\n", FILENAME, FNR, line, why
    bad = 1
  }
}
END { exit bad }' || exit 1
