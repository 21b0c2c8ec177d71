// The steps the stage event sequencers are built from: clearing the field, reshaping a boss
// slot, starting and ending a fight, the result panel, and the tests on the fixed boss slots.
#pragma once

#include <cstdint>

#include "game/pools/enemies.h"

// The sequencer's variant: the story game (dialogue and cut-ins) or practice (neither).
enum class EventVariant : uint8_t { kStory, kPractice };

// Bullets removed, then every enemy but the boss bodies destroyed.
void ClearField();
// Bullets turned into items, then every enemy but the boss bodies destroyed.
void CancelField();

// Whether slot `slot` holds template `templateIndex` (and, in the second form, is at `step`).
// Whether the slot is live does not matter.
bool SlotRuns(int slot, int16_t templateIndex);
bool SlotRuns(int slot, int16_t templateIndex, int8_t step);

// The slot takes template `templateIndex` at step `step` where it stands, with a fresh step
// timer and a boss body's hit points.
void ReshapeSlot(int slot, int16_t templateIndex, int8_t step);

// Items worth `value` where slot `slot` stands.
void DropItemsAtSlot(int slot, int16_t value);

// Clears the field and fills the gauge for a fight of `hp` hit points against boss `bossId`.
void StartBossFight(int32_t hp, uint8_t bossId);

// The boss's end: its bullets turn into items, the slots of `removedBefore` go away quietly,
// the slots of `destroyed` explode with the rest of the field, then the slots of `removedAfter`
// go away; the player is paid the stage bonus. Each list is a bit mask of slots 0-5.
struct BossDefeat {
  uint8_t destroyed;
  uint8_t removedBefore;
  uint8_t removedAfter;
};
void DefeatBoss(const BossDefeat& defeat);

// Opens the stage result panel (phase 11).
void OpenStageResult();

// Sounds effect `id` now, even if it has already sounded this frame.
void PlaySeAtOnce(int32_t id);

// Starts cut-in `number` in the story game; practice shows none.
void StartEventCutIn(EventVariant variant, int32_t number);

// Puts the picture `entry` of the stage archive in the place of the enemy sheet.
void ReplaceEnemySheet(const char* entry);
// Puts the surface `entry` of the stage archive in the place of the background.
void ReplaceBackground(const char* entry);
// Puts the picture `entry` of the cut-in archive in the place of the cut-in sheet.
void ReplaceCutInSheet(const char* entry);

// The boss warning after the timeline: the field cleared, the banner up, phase 2.
void StartBossWarning();
