#!/usr/bin/env bash
# The layering check on small trees: each include that points up is reported with its file and
# line and fails the check; the includes the layers allow pass.
# tests/scripts/check_layers_test.sh <source root>
set -uo pipefail
check="$1/scripts/check_layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# expect <pass|fail> <file> <included path>
expect() {
  local want=$1 file=$2 include=$3 out rc
  rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/$(dirname "$file")"
  printf '// planted\n#include <cstdint>\n#include "%s"\n' "$include" > "$tmp/tree/$file"
  out=$("$check" "$tmp/tree" 2>&1)
  rc=$?
  if [ "$want" = fail ]; then
    if [ $rc -eq 0 ] || ! grep -q "^$file:3: include of \"$include\"" <<<"$out"; then
      echo "FAIL: $file -> $include not reported (rc $rc): $out"
      failures=$((failures + 1))
    fi
  elif [ $rc -ne 0 ]; then
    echo "FAIL: $file -> $include reported: $out"
    failures=$((failures + 1))
  fi
}

while read -r want file include; do
  [ -n "$want" ] && expect "$want" "$file" "$include"
done <<'CASES'
fail platform/win32/window.cpp engine/core/app.h
fail platform/include/platform/d3d8.h game/core/run_state.h
fail platform/d3d8/device.cpp tools/zag/zag_writer.h
fail engine/graphics/texture.cpp game/core/run_state.h
fail engine/sprite/sprite.h tools/mkdata/mkdata.h
fail engine/core/system.cpp engine/graphics/graphics.h
fail engine/core/object.h engine/app/app.h
fail engine/graphics/graphics.cpp engine/app/app.h
fail game/core/music.cpp game/frontend/screens.h
fail game/core/replay.cpp game/stage/game.h
fail game/core/run_state.h game/scripts/script_context.h
fail game/core/input.cpp game/pools/pools.h
fail game/core/fade.cpp game/main.h
fail game/data/config.cpp game/frontend/screens.h
fail game/data/ranking.h game/stage/game.h
fail game/data/replay_record.cpp game/scripts/script_context.h
fail game/data/enemy_template.cpp game/pools/enemies.h
fail game/data/config.cpp game/core/run_state.h
fail game/stage/game.cpp game/frontend/screens.h
fail game/frontend/result_tally.cpp game/stage/draw_conventions.h
fail game/frontend/screens.h game/stage/game.h
fail game/pools/enemies.cpp game/scripts/script_context.h
fail game/pools/pools.h game/stage/game.h
fail game/scripts/scripts_001_021.cpp game/stage/game.h
fail game/scripts/scripts_001_021.cpp game/frontend/screens.h
fail game/scripts/scripts_001_021.cpp game/data/enemy_template.h
fail game/scripts/scripts_001_021.cpp game/pools/enemies.cpp
fail tools/mkdata/save_files.cpp game/core/input.h
pass platform/d3d8/device.cpp platform/win32.h
pass engine/graphics/texture.cpp engine/core/object.h
pass engine/app/app.cpp engine/graphics/graphics.h
pass engine/app/app_modules.cpp engine/app/app.h
pass game/main.cpp game/frontend/screens.h
pass game/frontend/title.cpp game/core/screen_driver.h
pass game/frontend/result_tally.cpp game/core/screen_rect.h
pass game/stage/game.cpp game/core/run_state.h
pass game/core/config_apply.cpp game/data/config.h
pass game/pools/enemies.cpp game/core/run_state.h
pass game/scripts/scripts_001_021.cpp game/scripts/script_context.h
pass game/scripts/scripts_001_021.cpp game/pools/enemies.h
pass game/scripts/scripts_001_021.cpp game/core/run_state.h
pass tools/mkdata/save_files.cpp game/data/config.h
CASES

# Several files at once: every offender is named, the clean file is not.
rm -rf "$tmp/tree" && mkdir -p "$tmp/tree/game/core" "$tmp/tree/game/stage"
printf '#include "game/frontend/logo.h"\n' > "$tmp/tree/game/core/a.cpp"
printf '#include "game/core/run_state.h"\n' > "$tmp/tree/game/core/b.cpp"
printf '\n#include "game/frontend/logo.h"\n' > "$tmp/tree/game/stage/c.cpp"
out=$("$check" "$tmp/tree" 2>&1) && { echo "FAIL: two offenders passed"; failures=$((failures + 1)); }
if [ "$(grep -c 'points up' <<<"$out")" -ne 2 ] || ! grep -q '^game/core/a.cpp:1:' <<<"$out" ||
   ! grep -q '^game/stage/c.cpp:2:' <<<"$out"; then
  echo "FAIL: offenders not named: $out"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "all cases as expected"
exit $((failures != 0))
