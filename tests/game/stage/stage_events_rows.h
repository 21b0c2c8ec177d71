// The row tables of the boss-fight tests: a stage entered in the fixture with small stand-in
// templates, the state one row of a stage's table is tested on, and what one frame of the
// sequencer leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/dialogue.h"
#include "game/stage/stage_events.h"
#include "game/stage/stage_state.h"
#include "stage_events_probe.h"

namespace boss_rows {

constexpr int kNone = -1;

struct Form {
  int slot;
  int16_t templ;
  int8_t step;
};

struct Want {
  int slot;
  int16_t templ;
  int8_t step;
  int32_t hp;
  uint8_t active;
};

// One row of a stage's table: the state it is tested on and what one frame leaves.
struct Row {
  const char* what;
  // Before.
  int8_t phase;
  std::vector<Form> forms;
  int32_t hp = 20000;
  uint8_t g0 = 0;
  bool talking = false;  // a conversation still runs
  // After.
  int8_t phaseAfter = kPhaseBoss;
  std::vector<Want> want = {};
  int dialogue = kNone;  // block loaded
  int cutIn = kNone;     // cut-in started
  int bgm = kNone;       // track requested
  int countdown = kNone;
  std::vector<int> dropsAt = {};  // slots where items lie afterwards
  uint8_t g0After = 0;
  int32_t gaugeHp = kNone;
  int32_t gaugeMax = kNone;
  bool bulletsToItems = false;  // the bullet on the field turned into an item
};

// Where row setups place slot s (apart, so that drops show whose position they used).
inline float SlotX(int s) { return 180.0f + 90.0f * static_cast<float>(s); }
constexpr float kSlotY = 150.0f;
constexpr float kBulletX = 500.0f, kBulletY = 40.0f;

class BossRowsTest : public StageFixture {
 protected:
  void Begin(int stage, int mode = 0) {
    ReleaseStagePictures();
    EnterStage(stage);
    RunState.gameMode = static_cast<uint8_t>(mode);
    ASSERT_NO_FATAL_FAILURE(LoadStageSeeded(11));
    RunState.soundOn = 1;
    // Stand-in forms: every kind a long-lived boss body that never reaches step 19.
    std::memset(EnemyTemplates, 0, sizeof EnemyTemplates);
    for (uint32_t r = kTimelineTemplates; r < kTemplateCount; ++r) {
      EnemyTemplate& t = EnemyTemplates[r];
      t.used = 1;
      t.hp = 30000;
      t.alpha = t.scale = 1.0f;
      for (uint32_t s = 0; s + 1 < kTemplateSteps; ++s) t.length[s] = 500;
    }
    ASSERT_TRUE(probe_.ReadConversations()) << "the demo conversations";
  }

  // The state a row is tested on: nothing else live, the given forms placed apart.
  void Prepare(const Row& r) {
    for (Enemy& e : Enemies) e = Enemy{};
    for (EnemyBullet& b : EnemyBullets) b = EnemyBullet{};
    for (Item& i : Items) i = Item{};
    InitEffects();
    DialogueState = DialogueStateData{};
    DialogueState.active = r.talking ? 1 : 0;
    std::memset(&DialogueBlock, 0xA5, sizeof DialogueBlock);  // no block of the file
    CutIn = CutInStateData{};
    for (CutInPart& p : CutInParts) p = CutInPart{};
    std::memset(CutInGuards, 0, sizeof CutInGuards);
    CutInGuards[0] = r.g0;
    StageBanner.active = 0;
    StageResultPanel = StageResultPanelState{};
    Bgm.requested = 0;
    EventCountdown = 0;
    PlayerState.lives = 3;
    PlayerState.stageBonus = 12345;
    BossGauge = BossGaugeData{r.hp, 30000, 777, 9};
    StagePhase = r.phase;
    for (const Form& f : r.forms) {
      Enemy& e = Enemies[f.slot];
      e.active = 1;
      e.template_ = f.templ;
      e.step = f.step;
      e.stepTimer = 37;
      e.hp = 30000;
      e.alpha = e.scale = 1.0f;
      e.x = SlotX(f.slot);
      e.y = kSlotY;
      e.timer = 5;
    }
    EnemyBullets[3].active = 1;
    EnemyBullets[3].x = kBulletX;
    EnemyBullets[3].y = kBulletY;
    EnemyBullets[3].owner = -1;
  }

  int LoadedBlock() const { return DialogueState.active ? probe_.LoadedBlock() : kNone; }
  static int RunningCutIn() { return StageEventsProbe::RunningCutIn(); }

  static bool ItemAt(float x, float y) {
    for (const Item& i : Items)
      if (i.active && i.x == x && i.y == y) return true;
    return false;
  }

  void Check(const Row& r, bool practice) {
    SCOPED_TRACE(r.what);
    Prepare(r);
    practice ? RunStageEventsB() : RunStageEventsA();
    Verify(r);
  }

  // What one frame of the sequencer left, against the row.
  void Verify(const Row& r) {
    EXPECT_EQ(StagePhase, r.phaseAfter);
    for (const Want& w : r.want) {
      const Enemy& e = Enemies[w.slot];
      SCOPED_TRACE("slot " + std::to_string(w.slot));
      EXPECT_EQ(e.active, w.active);
      if (!w.active) continue;
      EXPECT_EQ(e.template_, w.templ);
      EXPECT_EQ(e.step, w.step);
      bool untouched = false;
      for (const Form& f : r.forms)
        untouched |= f.slot == w.slot && f.templ == w.templ && f.step == w.step;
      EXPECT_EQ(e.stepTimer, untouched ? 37 : 0);
      EXPECT_EQ(e.hp, w.hp);
    }
    EXPECT_EQ(LoadedBlock(), r.dialogue);
    EXPECT_EQ(RunningCutIn(), r.cutIn);
    EXPECT_EQ(static_cast<int>(Bgm.requested), r.bgm == kNone ? 0 : r.bgm);
    EXPECT_EQ(EventCountdown, r.countdown == kNone ? 0 : r.countdown);
    for (int s : r.dropsAt) EXPECT_TRUE(ItemAt(SlotX(s), kSlotY)) << "drop at slot " << s;
    if (r.dropsAt.empty()) {
      for (int s = 0; s < 6; ++s) EXPECT_FALSE(ItemAt(SlotX(s), kSlotY)) << "drop at " << s;
    }
    EXPECT_EQ(EnemyBullets[3].active, r.bulletsToItems ? 0 : 1);
    EXPECT_EQ(ItemAt(kBulletX, kBulletY), r.bulletsToItems);
    EXPECT_EQ(CutInGuards[0], r.g0After);
    if (r.gaugeHp != kNone) {
      EXPECT_EQ(BossGauge.hp, r.gaugeHp);
    }
    if (r.gaugeMax != kNone) {
      EXPECT_EQ(BossGauge.maxHp, r.gaugeMax);
    }
    if (r.phaseAfter != kPhaseDialogueAfter && r.phaseAfter != kPhaseResult) {
      EXPECT_EQ(PlayerState.stageBonus, 12345u) << "only the defeat pays";
    }
  }

  void CheckAll(const std::vector<Row>& rows, bool practice = false) {
    for (const Row& r : rows) Check(r, practice);
  }

  StageEventsProbe probe_;
};

}  // namespace boss_rows
