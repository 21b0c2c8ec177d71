// The scripts as the demo "stg.dat" brings them into play: every script a reached record names
// spawns only kinds its stage has a record for and none of the stage's boss kinds (closure), and
// every carried script is named by a reached record whose step gives it room to emit on every
// difficulty that has rules for it (coverage). A kind that a script puts into a later step has
// that step, and it shows; beam sprites cannot be hit and last one frame; a script that reads
// its enemy's step holds in each step it reads.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "game/data/enemy_template.h"
#include "game/harness/script_recorder.h"
#include "game/harness/showcase_survey.h"

namespace {

using showcase::ScriptCall;

constexpr int kStages = static_cast<int>(kStageCount);

std::string Variant(int id, int difficulty) {
  return "script " + std::to_string(id) + " d" + std::to_string(difficulty);
}

TEST(ShowcaseData, ReachedScriptsSpawnOnlyTheirStagesOwnNonBossKinds) {
  for (int stage = 1; stage <= kStages; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(showcase::LoadDemoStage(stage)) << "the demo folder's stg.dat";
    std::set<std::tuple<int, int, int>> missing, boss;  // (id, difficulty, kind)
    int spawns = 0;
    const showcase::Survey survey = showcase::SurveyLoadedStage([&](const ScriptCall& c) {
      for (const script_test::Call& e : c.recording->calls) {
        if (e.kind != script_test::CallKind::kEnemy) continue;
        ++spawns;
        if (EnemyTemplates[kTimelineTemplates + e.enemyKind].used == 0)
          missing.insert({c.id, c.difficulty, e.enemyKind});
        if (showcase::BossKinds(stage).count(e.enemyKind) != 0)
          boss.insert({c.id, c.difficulty, e.enemyKind});
      }
    });
    for (const auto& [id, d, kind] : missing)
      ADD_FAILURE() << Variant(id, d) << " spawns kind " << kind << ", which has no record";
    for (const auto& [id, d, kind] : boss)
      ADD_FAILURE() << Variant(id, d) << " spawns kind " << kind << ", a boss kind of the stage";
    if (stage == 1) {
      EXPECT_GT(spawns, 0) << "stage 1's scripts spawn kinds";
      EXPECT_GT(survey.records.size(), static_cast<size_t>(TemplateUsedCount))
          << "the spawned kinds are reached";
    }
  }
}

TEST(ShowcaseData, EveryCarriedScriptEmitsFromAReachedStepOnEachDifficultyWithRules) {
  std::set<int> named;
  std::set<std::pair<int, int>> emitted;  // (id, difficulty) of a behaviour call that emitted
  for (int stage = 1; stage <= kStages; ++stage) {
    ASSERT_TRUE(showcase::LoadDemoStage(stage)) << "the demo folder's stg.dat";
    const showcase::Survey survey = showcase::SurveyLoadedStage([&](const ScriptCall& c) {
      if (!c.death && !c.recording->calls.empty()) emitted.insert({c.id, c.difficulty});
    });
    for (const auto& [id, steps] : survey.behaviourSteps) named.insert(id);
    named.insert(survey.deathIds.begin(), survey.deathIds.end());
  }
  for (const showcase::IdRange& range : showcase::CarriedRanges()) {
    for (int id = range.first; id <= range.last; ++id) {
      bool rules = false;
      for (int d = 0; d < 4; ++d) {
        if (!script_test::VariantHasRules(id + 1000 * d)) continue;
        rules = true;
        EXPECT_TRUE(emitted.count({id, d})) << Variant(id, d) << " never emits in play";
      }
      if (rules) {
        EXPECT_TRUE(named.count(id)) << "script " << id << " is named by no record";
      }
    }
  }
}

// The kind a step write lands on: the spawn of the same call that returned the written slot.
int KindInSlot(const script_test::Recording& r, size_t before, int slot) {
  for (size_t i = before; i-- > 0;)
    if (r.calls[i].kind == script_test::CallKind::kEnemy && r.calls[i].returnedSlot == slot)
      return r.calls[i].enemyKind;
  return -1;
}

TEST(ShowcaseData, AKindPutIntoALaterStepHasThatStepAndLooksDifferentThere) {
  int writes = 0;
  for (int stage = 1; stage <= kStages; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    ASSERT_TRUE(showcase::LoadDemoStage(stage)) << "the demo folder's stg.dat";
    std::set<std::tuple<int, int, int>> bad;  // (id, kind, step)
    showcase::SurveyLoadedStage([&](const ScriptCall& c) {
      const script_test::Recording& r = *c.recording;
      for (size_t i = 0; i < r.calls.size(); ++i) {
        const script_test::Call& e = r.calls[i];
        if (e.kind != script_test::CallKind::kSpawnedStep &&
            e.kind != script_test::CallKind::kSlotStep)
          continue;
        ++writes;
        const int kind = KindInSlot(r, i, e.targetSlot);
        const EnemyTemplate* t = kind < 0 ? nullptr : &EnemyTemplates[kTimelineTemplates + kind];
        const int s = e.value;
        const bool shows =
            t != nullptr && s > 0 && s < static_cast<int>(kTemplateSteps) && t->length[s] > 0 &&
            (t->spriteKind[s] != t->spriteKind[0] || t->turn[s] != 0.0f || t->moveTurn[s] != 0.0f);
        if (!shows) bad.insert({c.id, kind, s});
      }
    });
    for (const auto& [id, kind, step] : bad)
      ADD_FAILURE() << "script " << id << " puts kind " << kind << " into step " << step
                    << ", which it lacks or which looks like its step 0";
  }
  EXPECT_GT(writes, 0) << "scripts 179, 198, 201, 224 and 228 write steps";
}

TEST(ShowcaseData, BeamSpritesCannotBeHitAndLastOneFrame) {
  const std::map<int, std::set<int>> beams = {
      {1, {63, 64, 65}}, {2, {134, 135, 136}}, {3, {165, 166, 167}},
      {4, {90, 91, 92}}, {5, {63, 64, 65}},    {6, {63, 64, 65, 73, 74, 75}},
  };
  for (const auto& [stage, kinds] : beams) {
    ASSERT_TRUE(showcase::LoadDemoStage(stage)) << "the demo folder's stg.dat";
    for (int kind : kinds) {
      const EnemyTemplate& t = EnemyTemplates[kTimelineTemplates + kind];
      EXPECT_EQ(t.used, 1) << "stage " << stage << " kind " << kind;
      EXPECT_EQ(t.hittable[0], 0) << "stage " << stage << " kind " << kind;
      EXPECT_EQ(t.length[0], 0) << "stage " << stage << " kind " << kind;
    }
  }
}

TEST(ShowcaseData, TheStepReadingScriptHoldsInEachStepItReads) {
  std::map<int, std::set<int>> heldSteps;  // record -> steps naming 163 for 70 frames or more
  for (int stage = 1; stage <= kStages; ++stage) {
    ASSERT_TRUE(showcase::LoadDemoStage(stage)) << "the demo folder's stg.dat";
    const showcase::Survey survey = showcase::SurveyLoadedStage([](const ScriptCall&) {});
    const auto it = survey.behaviourSteps.find(163);
    if (it == survey.behaviourSteps.end()) continue;
    for (const auto& [record, step] : it->second)
      if (EnemyTemplates[record].length[step] >= 70) heldSteps[1000 * stage + record].insert(step);
  }
  bool found = false;
  for (const auto& [record, steps] : heldSteps)
    found = found || (steps.count(3) && steps.count(6) && steps.count(9) && steps.count(12) &&
                      steps.count(15));
  EXPECT_TRUE(found) << "one carrier holds 163 for 70 frames in steps 3, 6, 9, 12 and 15";
}

}  // namespace
