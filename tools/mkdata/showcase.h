// The showcase: carriers that bring the behaviour scripts onto the demo stages, so that every
// script is reached in play. Each script range keeps its carriers in its own file
// (showcase_001_021.cpp, ...); the stage timelines weave them in between their waves.
#pragma once

#include <utility>
#include <vector>

#include "tools/mkdata/stage_waves.h"

namespace mkdata {

// A carrier and the stage (1-6) whose timeline it joins: one script, or a chain of scripts
// that one carrier runs in turn (flown by `abreast` carriers side by side, `alone` in a group
// of its own).
struct ShowcaseCarrier {
  ShowcaseCarrier(int s, ScriptCarrier carrier) : stage(s), chain{{carrier}, 1} {}
  ShowcaseCarrier(int s, std::vector<ScriptCarrier> holds, int abreast = 1, bool alone = false)
      : stage(s), chain{std::move(holds), abreast, alone} {}
  int stage;
  CarrierChain chain;
};

// The carriers of each script range, in id order.
extern const std::vector<ShowcaseCarrier> kShowcase001To021;
extern const std::vector<ShowcaseCarrier> kShowcase022To042;
extern const std::vector<ShowcaseCarrier> kShowcase043To069;
extern const std::vector<ShowcaseCarrier> kShowcase101To130;
extern const std::vector<ShowcaseCarrier> kShowcase131To155;
extern const std::vector<ShowcaseCarrier> kShowcase156To180;
extern const std::vector<ShowcaseCarrier> kShowcase181To205;
extern const std::vector<ShowcaseCarrier> kShowcase206To231;

// The carriers of stage `stage` (0-5), range after range, each in id order.
std::vector<CarrierChain> ShowcaseCarriers(int stage);

}  // namespace mkdata
