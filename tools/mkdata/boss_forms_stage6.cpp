// The boss forms of stage 6. The pair comes in from beyond either side, the second boss from
// high above (its conversation waits until it is in place); the main boss's forms and the last
// fight's form are spawned or reshaped over the field. Their scripts spawn no kinds.
#include "tools/mkdata/boss_form_specs.h"

namespace mkdata {

const std::vector<FormSpec>& Stage6Forms() {
  // clang-format off
  static const std::vector<FormSpec> forms = {
      {150, 36, 3, Route::kSpawned, 400, 130, 0, 0},   // from (620, 300)
      {151, 36, 4, Route::kSpawned, 240, 130, 0, 0},   // from (20, 300)
      {156, 121, 5, Route::kSpawned, 320, 110, 0, 0},
      {126, 29, 1, Route::kFromHigh, 320, 100, 0, 0},
      {179, 29, 6, Route::kSpawned, 320, 110, 0, 0},
      {171, 121, 7, Route::kSpawned, 320, 100, 0, 0},
      {50, 40, 8, Route::kSpawned, 420, 150, 0, 0},
      {163, 120, 18, Route::kSpawned, 320, 110, 0, 0},
      {160, 121, 19, Route::kSpawned, 320, 120, 0, 0},
  };
  // clang-format on
  return forms;
}

const std::vector<FormNeed>& Stage6Needs() {
  static const std::vector<FormNeed> needs = {
      {150, 0, false, -1}, {151, 0, false, -1}, {156, 0, false, -1},
      {126, 0, false, 1},  {179, 0, false, -1}, {171, 0, true, -1},
      {50, 0, false, -1},  {163, 0, true, -1},  {160, 0, false, -1}};
  return needs;
}

}  // namespace mkdata
