// Every pool and global record of stage play: what a stage's state consists of, and so what the
// per-frame state hash covers.
#pragma once

#include "game/pools/boss_gauge.h"     // BossGauge
#include "game/pools/cutins.h"         // CutIn, CutInParts, CutInCells, CutInGuards
#include "game/pools/effects.h"        // Effects, EffectCells
#include "game/pools/enemies.h"        // Enemies, EnemyKinds, the timeline counters
#include "game/pools/enemy_bullets.h"  // EnemyBullets, BulletKinds
#include "game/pools/hit_test.h"
#include "game/pools/items.h"         // Items, ScorePopups, Notices, NoticeKinds
#include "game/pools/options.h"       // PlayerOptions, FormationParts
#include "game/pools/player.h"        // PlayerState, StageMissCount
#include "game/pools/player_shots.h"  // PlayerShots, PlayerShotKinds
#include "game/pools/stage_clocks.h"  // StagePhase and the clocks
