// The boss forms of the stages: records 300 + k of the kinds the stage's boss fight spawns and
// reshapes its slots to, and what the fight's sequencer needs of each.
#pragma once

#include <string>
#include <vector>

#include "game/data/enemy_template.h"

namespace mkdata {

// Writes the boss forms of stage `stage` (0-5) into records 300-499 of `table`.
void WriteBossForms(int stage, EnemyTemplate* table);

// What stage `stage`'s fight needs of its forms and is not so in `table`: each form a boss
// body that never ends from the step it is spawned or reshaped into, reaches the steps the
// fight waits for, and passes a reshape's entry step quickly.
std::vector<std::string> BossFormProblems(int stage, const EnemyTemplate* table);

}  // namespace mkdata
