// The stage timelines of "stg.dat".
#pragma once

#include <vector>

#include "game/data/enemy_template.h"
#include "tools/mkdata/stage_waves.h"

namespace mkdata {

// The timeline records of stage `stage` (0-5), record 0 first, with `carriers` woven in
// between its waves in order.
std::vector<EnemyTemplate> StageTimeline(int stage, const std::vector<CarrierChain>& carriers);

// The whole table of stage `stage` (0-5) as "stg.dat" holds it: its timeline with the showcase's
// carriers, then its enemy kinds and boss forms in records 300-499.
std::vector<EnemyTemplate> StageTable(int stage);

}  // namespace mkdata
