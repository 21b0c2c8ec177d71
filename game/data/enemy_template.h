// Enemy templates: the fixed records every enemy is built from, and the per-stage table of 500
// of them that stage play spawns from.
//
// A stage's table holds its timeline in records 0-299 (spawned in order) and its enemy kinds in
// records 300-499 (kind k is record 300 + k, spawned by scripts and sequencers). The game reads
// the tables from "stg.dat": a ScrambledFile of six stage blocks of 500 records, stage 1 first.
// A text form of the same data (the authoring form) can be read too; the game never does.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint32_t kTemplateSteps = 20;
constexpr uint32_t kTemplateCount = 500;      // records of one stage
constexpr uint32_t kTimelineTemplates = 300;  // records 0-299; the kinds follow
constexpr uint32_t kKindTemplates = kTemplateCount - kTimelineTemplates;
constexpr uint32_t kStageCount = 6;

// One record, 868 bytes, exactly as stored in "stg.dat" (little-endian, no padding). The first
// fifteen fields hold one value per motion step.
struct EnemyTemplate {
  int16_t length[kTemplateSteps];         // frames of the step; < 0: jump to step -length; 0: ends
  float angle[kTemplateSteps];            // facing, radians
  float turn[kTemplateSteps];             // facing change per frame, homing limit or target x
  float speed[kTemplateSteps];            // pixels per frame
  float moveAngle[kTemplateSteps];        // direction of motion, radians
  float moveTurn[kTemplateSteps];         // direction change per frame, homing limit or target y
  int16_t scriptId[kTemplateSteps];       // behaviour script of the step (0 none)
  int16_t deathScriptId[kTemplateSteps];  // script run once on death in this step
  float alphaRate[kTemplateSteps];
  int16_t motionMode[kTemplateSteps];  // 0-5
  float scaleRate[kTemplateSteps];
  int16_t spriteKind[kTemplateSteps];  // row of the enemy kind table
  uint8_t hittable[kTemplateSteps];    // 1: shots and the ship collide with it
  int16_t stepEffect[kTemplateSteps];  // effect kind spawned as the step begins
  uint8_t drawPass[kTemplateSteps];    // enemy draw pass 0, 1 or 2
  float alpha;                         // at spawn, 0-1
  float scale;
  float x;  // spawn position, screen pixels
  float y;
  int16_t delay;  // timeline wait before this record spawns (10000 + n: n after a clear field)
  int16_t used;   // 0: empty record; the first empty one ends the timeline
  int32_t hp;
  int16_t itemValue;  // hundreds: large items; the rest: small items
  int16_t score;
};
static_assert(sizeof(EnemyTemplate) == 868, "an enemy template is 868 bytes");
static_assert(offsetof(EnemyTemplate, angle) == 40 && offsetof(EnemyTemplate, scriptId) == 440 &&
                  offsetof(EnemyTemplate, motionMode) == 600 &&
                  offsetof(EnemyTemplate, hittable) == 760 &&
                  offsetof(EnemyTemplate, drawPass) == 820 &&
                  offsetof(EnemyTemplate, alpha) == 840 && offsetof(EnemyTemplate, delay) == 856 &&
                  offsetof(EnemyTemplate, hp) == 860 && offsetof(EnemyTemplate, score) == 866,
              "the template layout is the file's");

constexpr uint32_t kStageTemplateBytes = kTemplateCount * sizeof(EnemyTemplate);  // 434,000
constexpr uint32_t kStageFileBytes = kStageCount * kStageTemplateBytes;           // 2,604,000

// The current stage's table. Stage play may change records in place (the timeline counts its
// waits down in them); every stage start loads the table afresh.
extern EnemyTemplate EnemyTemplates[kTemplateCount];
// Length of the current timeline: the used records from record 0 up to the first empty one,
// never past the 300 timeline records, so a full timeline does not run on into the kinds.
extern int16_t TemplateUsedCount;

// Copies stage `stageIndex` (0-5) of "stg.dat" over the table and sets TemplateUsedCount. The
// file is read whole into a buffer kept for the run: a missing or damaged file leaves the
// buffer as the last good read left it (all zero before any) and is named once on stderr
// (ReportDataFileOnce). An index outside 0-5 gives an empty table.
void LoadStageTemplates(int32_t stageIndex);

// Fills the table from the text form of `stage`: its timeline file into
// records 0-299 ("dat\\st_00.txt" for stage 1, "dat\\st_0N.txt" for stage N = 2-5,
// "dat\\st_06.txt" for 6 and any other stage) and "dat\\em.txt" into records 300-499. Every
// record's `used` is cleared first; TemplateUsedCount becomes the count of timeline records
// read. Reading a file stops at its part of the table and at the first record that does not
// parse whole.
void ReadStageTextTables(int32_t stage);
