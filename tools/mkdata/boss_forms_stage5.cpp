// The forms of stage 5: the mid-boss (80, then 81 at 1,500), the boss body that falls in (96),
// the trio after the opening conversation (99 in the middle, 97 and 98 coming in from beside
// the field), the two that join it as the bar falls (101, 105), and the last form: two bodies
// falling in (119, 120) and two coming in from the sides (130, 131). Body 96 comes back at
// step 4 and kind 97 at step 2 when the fight reshapes them.
#include "tools/mkdata/boss_form_specs.h"

namespace mkdata {

const std::vector<FormSpec>& Stage5Forms() {
  // clang-format off
  static const std::vector<FormSpec> forms = {
      {80, 29, 3, Route::kSpawned, 320, 110, 0, 0},
      {81, 121, 6, Route::kSpawned, 320, 100, 0, 0},
      {96, 29, 19, Route::kFromAboveReentered, 320, 100, 320, 110},
      {99, 29, 1, Route::kSpawned, 320, 110, 0, 0},
      {97, 40, 4, Route::kPassedThrough, 440, 140, 420, 160},
      {98, 40, 5, Route::kSpawned, 200, 140, 0, 0},
      {101, 36, 7, Route::kSpawned, 400, 130, 0, 0},
      {105, 36, 8, Route::kSpawned, 240, 130, 0, 0},
      {119, 121, 18, Route::kFallingIn, 320, 110, 0, 0},
      {120, 120, 6, Route::kFallingIn, 320, 170, 0, 0},
      {130, 23, 3, Route::kSpawned, 180, 150, 0, 0},
      {131, 23, 4, Route::kSpawned, 460, 150, 0, 0},
  };
  // clang-format on
  return forms;
}

const std::vector<FormNeed>& Stage5Needs() {
  // clang-format off
  static const std::vector<FormNeed> needs = {
      {80, 0, false, -1},  {81, 0, true, -1},   {96, 0, false, 1},  {96, 4, true, -1, 1},
      {99, 0, false, -1},  {97, 0, false, -1},  {97, 2, true, -1},  {98, 0, false, -1},
      {101, 0, false, -1}, {105, 0, false, -1}, {119, 0, false, -1}, {120, 0, false, -1},
      {130, 0, false, -1}, {131, 0, false, -1},
  };
  // clang-format on
  return needs;
}

}  // namespace mkdata
