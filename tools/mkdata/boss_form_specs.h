// How a boss form is described: its route into the fight and its place, and what the fight's
// sequencer needs of it. Stages whose forms live in files of their own give their tables here.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdata {

// How a form comes into the fight.
enum class Route {
  kSpawned,             // spawned or reshaped where it stands: entry step, then to its place
  kFromAbove,           // flies straight down from (320, -100) to (320, 100)
  kFromRight,           // flies in from (560, 300) to (320, 120)
  kTwoPlaces,           // as kSpawned, with a second entry at step 6 to a second place
  kLongRounds,          // as kSpawned, each round ending with a pause over steps 10-12
  kFromAboveReentered,  // as kFromAbove, with a second entry at step 4 to a second place
  kPassedThrough,       // as kSpawned, then on through a second entry at step 2 to a second place
  kFallingIn,           // falls straight down into the field, then to its place
  kFromHigh,            // flies straight down from (320, -200) to (320, 100)
};

struct FormSpec {
  int16_t kind;
  int16_t sprite;  // row of the enemy kind table (explosion codes of 300 and above)
  int16_t script;
  Route route;
  float x, y;    // its place
  float x2, y2;  // the second place
};

// A step the fight waits for, or a step the fight reshapes a form into.
struct FormNeed {
  int16_t kind;
  int8_t entry;         // the step it is spawned or reshaped into
  bool reshaped;        // entered by a reshape: the entry step must be short
  int8_t waited;        // a step the fight waits for, or -1
  int8_t avoided = -1;  // a step it must never reach from its entry (a step the fight waits for)
};

const std::vector<FormSpec>& Stage5Forms();
const std::vector<FormNeed>& Stage5Needs();
// Stage 6: the pair, the second boss, the main boss's forms and the last fight's.
const std::vector<FormSpec>& Stage6Forms();
const std::vector<FormNeed>& Stage6Needs();

}  // namespace mkdata
