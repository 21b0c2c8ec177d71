// The shared hit points of the boss being fought and its gauge.
#pragma once

#include <cstdint>

struct BossGaugeData {
  int32_t hp;       // shared hit points; boss bodies pass their damage on to it
  int32_t maxHp;    // at the fight's start: the gauge's full length
  int32_t shownHp;  // the gauge as drawn, rising toward hp
  uint8_t bossId;   // 0-8: the boss's name plate
};
extern BossGaugeData BossGauge;
