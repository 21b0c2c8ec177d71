// The scripts as the demo "stg.dat" brings them into play: every script a reached record names
// spawns only kinds its stage has a record for and none of the stage's boss kinds (closure), and
// every carried script is named by a reached record whose step gives it room to emit on every
// difficulty that has rules for it (coverage).
#include <gtest/gtest.h>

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

}  // namespace
