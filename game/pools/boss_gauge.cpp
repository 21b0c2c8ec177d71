/*
 * Defines the one shared gauge record, all zero at program start.
 */
#include "game/pools/boss_gauge.h"

BossGaugeData BossGauge{};
