// The enemy kinds of each stage: records 300 + k of its table, which the scripts spawn by kind
// number k and which the stage's boss forms share.
#pragma once

#include "game/data/enemy_template.h"

namespace mkdata {

// Writes the kinds of stage `stage` (0-5) into records 300-499 of `table` (the stage's 500
// records); records of kinds the stage does not use are left as they are.
void WriteStageKinds(int stage, EnemyTemplate* table);

}  // namespace mkdata
