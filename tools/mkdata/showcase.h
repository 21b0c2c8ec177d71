// The showcase: carriers that bring the behaviour scripts onto the demo stages, so that every
// script is reached in play. Each script range keeps its carriers in its own file
// (showcase_001_021.cpp, ...); the stage timelines weave them in between their waves.
#pragma once

#include <vector>

#include "tools/mkdata/stage_waves.h"

namespace mkdata {

// A carrier and the stage (1-6) whose timeline it joins.
struct ShowcaseCarrier {
  int stage;
  ScriptCarrier carrier;
};

// The carriers of each script range, in id order.
extern const std::vector<ShowcaseCarrier> kShowcase001To021;
extern const std::vector<ShowcaseCarrier> kShowcase022To042;
extern const std::vector<ShowcaseCarrier> kShowcase043To069;

// The carriers of stage `stage` (0-5), range after range, each in id order.
std::vector<ScriptCarrier> ShowcaseCarriers(int stage);

}  // namespace mkdata
