// "stg.dat": the generated stage timelines load in the game, play as planned waves, and the
// check finds damage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "folder_helpers.h"
#include "game/data/enemy_kind_table.h"
#include "game/data/enemy_template.h"
#include "game/data/scrambled_file.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/stage_templates.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::TempFolder;

std::vector<uint8_t> GenerateStageFile() {
  std::vector<mkdata::DataFile> files;
  std::string error;
  EXPECT_TRUE(mkdata::StageTemplatesModule().generate(&files, &error)) << error;
  EXPECT_EQ(files.size(), 1u);
  return files.empty() ? std::vector<uint8_t>{} : files[0].bytes;
}

// Writes the module's file into folder.
void WriteStageFile(const std::string& folder) {
  mkdatatest::WriteBytes(OnDisk(folder, "stg.dat"), GenerateStageFile());
}

mkdata::Problems CheckStageFile(const std::string& folder) {
  mkdata::Problems problems;
  mkdata::StageTemplatesModule().check(folder, &problems);
  return problems;
}

// What one stage's timeline holds, as the game loaded it.
struct Survey {
  std::set<int> modes, passes, kinds;
  std::set<std::tuple<int, int, int, int>> rects;
  bool fades = false, grows = false, effects = false, jumps = false;
  int waits = 0, heavies = 0, heaviesAfterAWait = 0;
  double hp = 0;
};

// The steps an enemy passes through from step 0, as stage play walks them.
std::vector<int> StepPath(const EnemyTemplate& t) {
  std::vector<int> path;
  for (int s = 0; s < 20 && t.length[s] != 0 && path.size() < 20;) {
    path.push_back(s);
    int next = s + 1;
    if (next < 20 && t.length[next] < 0) next = -t.length[next];
    s = next;
  }
  return path;
}

Survey SurveyTimeline() {
  Survey v;
  for (int r = 0; r < TemplateUsedCount; ++r) {
    const EnemyTemplate& t = EnemyTemplates[r];
    v.hp += t.hp;
    if (t.delay > 10000) ++v.waits;
    const EnemyKind k = EnemyKindTableRow(t.spriteKind[0]);
    if (k.w * k.h > 7500) {
      ++v.heavies;
      if (t.delay > 10000) ++v.heaviesAfterAWait;
    }
    for (int s : StepPath(t)) {
      v.modes.insert(t.motionMode[s]);
      v.passes.insert(t.drawPass[s]);
      v.kinds.insert(t.spriteKind[s]);
      const EnemyKind row = EnemyKindTableRow(t.spriteKind[s]);
      v.rects.insert({row.srcX, row.srcY, row.w, row.h});
      v.fades |= t.alphaRate[s] != 0.0f;
      v.grows |= t.scaleRate[s] != 0.0f;
      v.effects |= t.stepEffect[s] != 0;
    }
    for (int s = 1; s < 20; ++s) v.jumps |= t.length[s] < 0;
  }
  v.hp /= TemplateUsedCount;
  return v;
}

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& folder) {
    EXPECT_NE(getcwd(saved_, sizeof saved_), nullptr);
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  ~CurrentFolder() { EXPECT_EQ(chdir(saved_), 0); }

 private:
  char saved_[4096];
};

TEST(MkdataStageTemplates, EveryStageHasATimelineOfManyKindsOfWave) {
  TempFolder folder;
  WriteStageFile(folder.path());
  EXPECT_TRUE(CheckStageFile(folder.path()).empty());
  EXPECT_EQ(mkdatatest::ReadBytes(OnDisk(folder.path(), "stg.dat")).size(), 4u + 2604000u);

  CurrentFolder current(folder.path());
  double previousHp = 0;
  for (int32_t stage = 0; stage < 6; ++stage) {
    SCOPED_TRACE(stage + 1);
    LoadStageTemplates(stage);
    EXPECT_LT(TemplateUsedCount, 300) << "the timeline stays in its records";

    const Survey v = SurveyTimeline();
    EXPECT_EQ(v.modes, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(v.passes, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(v.fades && v.grows && v.effects && v.jumps);
    EXPECT_GE(v.kinds.size(), 15u);
    EXPECT_EQ(v.rects.size(), v.kinds.size()) << "every kind its own picture on the sheet";
    EXPECT_GE(v.heavies, 4);
    EXPECT_EQ(v.heaviesAfterAWait, v.heavies) << "a heavy craft comes onto a clear field";
    EXPECT_GT(v.waits, v.heavies) << "the sections end in waits for a clear field";
    EXPECT_GT(v.hp, previousHp) << "tougher from stage to stage";
    previousHp = v.hp;
    for (int r = 0; r < TemplateUsedCount; ++r) {
      const int16_t d = EnemyTemplates[r].delay;
      EXPECT_TRUE((d >= 0 && d <= 180) || (d > 10000 && d <= 10180))
          << "record " << r << ": rests of up to 3 seconds, delay " << d;
    }
  }
  LoadStageTemplates(4);
  EXPECT_GE(TemplateUsedCount, 80);
  EXPECT_GT(EnemyTemplates[79].delay, 10000) << "the mid-boss waits at record 79";
}

TEST(MkdataStageTemplates, TwoRunsWriteTheSameBytes) {
  const std::vector<uint8_t> first = GenerateStageFile();
  EXPECT_EQ(first, GenerateStageFile());
}

TEST(MkdataStageTemplates, ACarrierIsWovenInWithItsScript) {
  const std::vector<EnemyTemplate> plain = mkdata::StageTimeline(0, {});
  const std::vector<EnemyTemplate> woven =
      mkdata::StageTimeline(0, {{{{41, false, 200}}}, {{{57, true, 90}}}});
  ASSERT_EQ(woven.size(), plain.size() + 2);
  int behaviour = 0, death = 0;
  for (const EnemyTemplate& t : woven) {
    for (int s : StepPath(t)) {
      if (t.scriptId[s] == 41 && t.length[s] == 200) ++behaviour;
      if (t.deathScriptId[s] == 57) ++death;
    }
  }
  EXPECT_EQ(behaviour, 1) << "the behaviour script runs while the carrier holds";
  EXPECT_GT(death, 0) << "the death script is armed";
  // The waves' own enemies fire while shots can reach them, and nothing bursts from them.
  size_t firing = 0;
  for (const EnemyTemplate& t : plain) {
    bool fires = false;
    for (int s : StepPath(t)) {
      ASSERT_EQ(t.deathScriptId[s], 0);
      if (t.scriptId[s] == 0) continue;
      fires = true;
      EXPECT_EQ(t.hittable[s], 1) << "script " << t.scriptId[s];
    }
    firing += fires;
  }
  EXPECT_GE(4 * firing, 3 * plain.size()) << "most enemies of the waves fire";
}

// A chain: one carrier holds each script in turn, out of reach, then leaves weak through one
// step for each script that runs on death; a chain flown abreast is that many carriers.
TEST(MkdataStageTemplates, AChainOfScriptsIsHeldInTurnByOneCarrier) {
  const std::vector<EnemyTemplate> plain = mkdata::StageTimeline(0, {});
  const mkdata::CarrierChain chain{{{41, true, 200}, {57, false, 30}, {60, true, 9}}, 1};
  const mkdata::CarrierChain wide{{{102, true, 50}}, 10};
  const std::vector<EnemyTemplate> woven = mkdata::StageTimeline(0, {chain, wide});
  ASSERT_EQ(woven.size(), plain.size() + 11);

  int chained = 0, abreast = 0;
  for (const EnemyTemplate& t : woven) {
    const std::vector<int> path = StepPath(t);
    std::vector<std::pair<int, int>> holds;  // (script, length) of the unhittable steps
    std::vector<int> deaths;                 // death scripts of the hittable steps
    for (int s : path) {
      if (!t.hittable[s]) {
        if (t.scriptId[s] != 0) holds.push_back({t.scriptId[s], t.length[s]});
      } else {
        deaths.push_back(t.deathScriptId[s]);
      }
    }
    if (holds.empty()) continue;
    if (holds[0].first == 41) {
      ++chained;
      EXPECT_EQ(holds, (std::vector<std::pair<int, int>>{{41, 200}, {57, 30}, {60, 9}}));
      EXPECT_EQ(deaths, (std::vector<int>{41, 60})) << "one leaving step per death script";
      EXPECT_EQ(t.length[path.back()], 40) << "the two share the leaving";
    } else if (holds[0].first == 102) {
      ++abreast;
      EXPECT_GT(t.x, 120.0f);
      EXPECT_LT(t.x, 520.0f);
    }
  }
  EXPECT_EQ(chained, 1);
  EXPECT_EQ(abreast, 10);
}

// A script that reads its carrier's step lands on the step numbers it reads through pauses
// (script 0) between its holds; a script that holds more than once leaves once. A chain longer
// than the 20 steps allow is cut, never run past the last step.
TEST(MkdataStageTemplates, AChainHoldsAScriptOnChosenStepsAndLeavesOncePerDeathScript) {
  const mkdata::CarrierChain stepped{
      {{164, true, 10}, {163, true, 75}, {0, false, 1}, {0, false, 1}, {163, true, 75}}, 1};
  std::vector<mkdata::ScriptCarrier> many;
  for (int16_t id = 1; id <= 20; ++id) many.push_back({id, id <= 4, 5});
  const mkdata::CarrierChain tooLong{many, 1};
  int found = 0;
  for (const EnemyTemplate& t : mkdata::StageTimeline(0, {stepped, tooLong})) {
    if (t.scriptId[2] == 164) {
      ++found;
      const std::vector<int16_t> scripts(t.scriptId + 2, t.scriptId + 7);
      EXPECT_EQ(scripts, (std::vector<int16_t>{164, 163, 0, 0, 163}));
      EXPECT_EQ(t.length[3], 75);
      EXPECT_EQ(t.length[6], 75);
      const std::vector<int16_t> deaths(t.deathScriptId + 7, t.deathScriptId + 9);
      EXPECT_EQ(deaths, (std::vector<int16_t>{164, 163}));
      EXPECT_EQ(t.length[9], 0) << "the carrier ends after its two leaving steps";
    } else if (t.scriptId[2] == 1 && t.hittable[2] == 0) {  // not a wave's aimed shot
      ++found;
      // 2 steps in, 13 holds, 4 leaving steps, the end.
      EXPECT_EQ(t.scriptId[14], 13);
      EXPECT_EQ(t.scriptId[15], 0);
      const std::vector<int16_t> deaths(t.deathScriptId + 15, t.deathScriptId + 19);
      EXPECT_EQ(deaths, (std::vector<int16_t>{1, 2, 3, 4}));
      EXPECT_EQ(t.length[19], 0);
    }
  }
  EXPECT_EQ(found, 2);
}

// The kinds the scripts spawn: short-lived movers with their own pictures, no script of their
// own, and step 0's angles set, since a spawner that passes 0.0 takes them; a beam's sprite
// lasts one frame and cannot be hit.
TEST(MkdataStageTemplates, TheKindsAreShortLivedMoversWithStepZerosAnglesSet) {
  TempFolder folder;
  WriteStageFile(folder.path());
  CurrentFolder current(folder.path());
  int kinds = 0, oneFrame = 0;
  for (int32_t stage = 0; stage < 6; ++stage) {
    LoadStageTemplates(stage);
    for (int r = 300; r < 500; ++r) {
      const EnemyTemplate& t = EnemyTemplates[r];
      // The boss forms are bodies of their own (see the check's cases below).
      if (!t.used || t.hp >= 10000) continue;
      SCOPED_TRACE("stage " + std::to_string(stage + 1) + " kind " + std::to_string(r - 300));
      ++kinds;
      EXPECT_NE(t.angle[0], 0.0f);
      EXPECT_NE(t.moveAngle[0], 0.0f);
      if (t.length[0] == 0) {
        ++oneFrame;
        EXPECT_EQ(t.hittable[0], 0) << "a beam's sprite, shown for one frame, is out of reach";
      }
      EXPECT_LE(mkdata::TemplateLifetime(t), 400);
      EXPECT_GT(t.hp, 0);
      for (int s : StepPath(t)) {
        EXPECT_EQ(t.scriptId[s] | t.deathScriptId[s], 0);
        EXPECT_TRUE(EnemyKindRowWritten(t.spriteKind[s]));
        EXPECT_NE(EnemyKindTableRow(t.spriteKind[s]).period, 0);
      }
    }
  }
  EXPECT_GE(kinds, 10);
  EXPECT_GT(oneFrame, 0);
}

// Where a script spawns a kind on the field's edge and passes 0 for its angles, the kind moves
// by step 0's: they must point into the field from that edge (a heading of 0 itself would be
// taken as unset).
TEST(MkdataStageTemplates, KindsSpawnedAtAnEdgeWithAngleZeroHeadIntoTheField) {
  TempFolder folder;
  WriteStageFile(folder.path());
  CurrentFolder current(folder.path());
  struct Case {
    int stage, kind;
    float inX, inY;  // a direction into the field from the spawn point
  };
  const Case cases[] = {
      {5, 29, 1.0f, -1.0f},  // 113: the bottom-left corner
      {5, 43, 1.0f, 0.0f},   // 124, 125: the left edge
      {2, 49, 1.0f, 0.0f},   // 132: the left edge
      {3, 176, 1.0f, 0.0f},  // 133's last case: the left edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("stage " + std::to_string(c.stage) + " kind " + std::to_string(c.kind));
    LoadStageTemplates(c.stage - 1);
    const EnemyTemplate& t = EnemyTemplates[300 + c.kind];
    ASSERT_EQ(t.used, 1);
    EXPECT_GT(t.speed[0], 0.0f);
    EXPECT_GT(std::cos(t.moveAngle[0]) * c.inX + std::sin(t.moveAngle[0]) * c.inY, 0.1f);
  }
}

TEST(MkdataStageTemplates, TheCheckNamesWhatIsWrong) {
  using Tables = std::vector<EnemyTemplate>;
  struct Case {
    const char* what;
    std::function<void(Tables&)> damage;  // null: cut the file instead
    const char* problem;                  // null: nothing wrong
  };
  // clang-format off
  const Case cases[] = {
      {"file cut short", nullptr, "stg.dat: missing or not 2604000 bytes of templates"},
      {"empty timeline", [](Tables& t) { t[2 * 500].used = 0; },
       "stg.dat: stage 3: empty timeline"},
      {"bad motion mode", [](Tables& t) { t[4].motionMode[1] = 6; },
       "stg.dat: stage 1: record 4: unknown motion mode"},
      {"jump out of the steps", [](Tables& t) { t[500 + 3].length[2] = -20; },
       "stg.dat: stage 2: record 3: a step jumps past the 20 steps"},
      {"steps run past step 19",
       [](Tables& t) { for (int s = 0; s < 20; ++s) t[3 * 500 + 1].length[s] = 5; },
       "stg.dat: stage 4: record 1: the last step runs on"},
      {"backward jump", [](Tables& t) { t[5 * 500 + 7].length[1] = -1; },
       "stg.dat: stage 6: record 7: a step jumps backwards"},
      {"no hit points", [](Tables& t) { t[4 * 500].hp = 0; },
       "stg.dat: stage 5: record 0: no hit points"},
      {"all 300 timeline records used",
       [](Tables& t) { for (int r = 0; r < 300; ++r) if (!t[r].used) t[r] = t[0]; },
       "stg.dat: stage 1: the timeline fills all 300 records"},
      {"stage 5 without its gate", [](Tables& t) { t[4 * 500 + 79].delay = 30; },
       "stg.dat: stage 5: record 79 does not wait for a clear field"},
      {"stage 5 too short",
       [](Tables& t) { for (int r = 79; r < 300; ++r) t[4 * 500 + r].used = 0; },
       "stg.dat: stage 5: record 79 does not wait for a clear field"},
      {"a boss form that ends", [](Tables& t) { t[308].length[4] = 0; },
       "stg.dat: stage 1: boss form 308 from step 0: its steps run out"},
      {"a boss form's reshape entry lasts", [](Tables& t) { t[306].length[6] = 100; },
       "stg.dat: stage 1: boss form 306 from step 6: its entry step lasts too long"},
      {"a boss form with a death script", [](Tables& t) { t[3 * 500 + 477].deathScriptId[3] = 4; },
       "stg.dat: stage 4: boss form 477 from step 0: a death script"},
      {"a boss form missing", [](Tables& t) { t[2 * 500 + 340].used = 0; },
       "stg.dat: stage 3: boss form 340 from step 0: no record"},
      {"stage 5's body back at step 4 coming round to its conversation step",
       [](Tables& t) { t[4 * 500 + 396].length[8] = -1; },
       "stg.dat: stage 5: boss form 396 from step 4: comes back to step 1"},
      {"a stage-5 reshape entry lasts", [](Tables& t) { t[4 * 500 + 397].length[2] = 100; },
       "stg.dat: stage 5: boss form 397 from step 2: its entry step lasts too long"},
      {"a kind may loop",
       [](Tables& t) { t[2 * 500 + 300] = t[2 * 500]; t[2 * 500 + 300].length[2] = -1; },
       nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteStageFile(folder.path());
    const std::string path = OnDisk(folder.path(), "stg.dat");
    if (c.damage) {
      Tables tables(6 * 500);
      ASSERT_EQ(ReadScrambledFile(path.c_str(), tables.data(), 2604000), 1u);
      c.damage(tables);
      ASSERT_EQ(WriteScrambledFile(path.c_str(), tables.data(), 2604000), 1u);
    } else {
      std::vector<uint8_t> bytes = mkdatatest::ReadBytes(path);
      bytes.resize(bytes.size() - 868);
      mkdatatest::WriteBytes(path, bytes);
    }
    const mkdata::Problems problems = CheckStageFile(folder.path());
    std::string all;
    for (const std::string& p : problems) all += p + "\n";
    if (!c.problem) {
      EXPECT_TRUE(problems.empty()) << all;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u) << all;
    EXPECT_EQ(problems[0], c.problem);
  }
}

}  // namespace
