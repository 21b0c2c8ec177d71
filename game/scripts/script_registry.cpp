// The registry of every variant: 231 base ids by 4 difficulties, gathered from the tables of the
// script files.
#include "game/scripts/script_context.h"

extern const ScriptRange kScripts001To021;
extern const ScriptRange kScripts022To042;
extern const ScriptRange kScripts043To100;
extern const ScriptRange kScripts101To130;
extern const ScriptRange kScripts131To155;
extern const ScriptRange kScripts156To180;
extern const ScriptRange kScripts181To205;
extern const ScriptRange kScripts206To231;

namespace {

// One line per file of scripts.
// clang-format off
const ScriptRange* const kRanges[] = {
    &kScripts001To021,
    &kScripts022To042,
    &kScripts043To100,
    &kScripts101To130,
    &kScripts131To155,
    &kScripts156To180,
    &kScripts181To205,
    &kScripts206To231,
};
// clang-format on

}  // namespace

ScriptBody FindScriptBody(int32_t variantId) {
  if (variantId <= 0) return nullptr;
  const int32_t difficulty = variantId / 1000;
  const int32_t base = variantId % 1000;
  if (difficulty >= kScriptDifficulties || base < 1 || base > kScriptBaseIds) return nullptr;
  for (const ScriptRange* range : kRanges)
    if (base >= range->first && base < range->first + range->count)
      return range->rows[base - range->first][difficulty];
  return nullptr;
}
