// "stg.dat": the generated enemy templates load in the game and the check finds damage.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "folder_helpers.h"
#include "game/data/scrambled_file.h"
#include "game/data/enemy_template.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/modules.h"

namespace {

using mkdatatest::OnDisk;
using mkdatatest::TempFolder;

// Writes the module's file into folder.
void WriteStageFile(const std::string& folder) {
  std::vector<mkdata::DataFile> files;
  std::string error;
  ASSERT_TRUE(mkdata::StageTemplatesModule().generate(&files, &error)) << error;
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(files[0].name, "stg.dat");
  mkdatatest::WriteBytes(OnDisk(folder, "stg.dat"), files[0].bytes);
}

mkdata::Problems CheckStageFile(const std::string& folder) {
  mkdata::Problems problems;
  mkdata::StageTemplatesModule().check(folder, &problems);
  return problems;
}

TEST(MkdataStageTemplates, EveryStageLoadsATimelineAndEnemyKinds) {
  TempFolder folder;
  WriteStageFile(folder.path());
  EXPECT_TRUE(CheckStageFile(folder.path()).empty());
  EXPECT_EQ(mkdatatest::ReadBytes(OnDisk(folder.path(), "stg.dat")).size(), 4u + 2604000u);

  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  int16_t previous = 0;
  for (int32_t stage = 0; stage < 6; ++stage) {
    SCOPED_TRACE(stage);
    LoadStageTemplates(stage);
    EXPECT_GT(TemplateUsedCount, previous) << "later stages have longer timelines";
    EXPECT_LT(TemplateUsedCount, 300);
    previous = TemplateUsedCount;
    int waits = 0;
    for (int r = 0; r < TemplateUsedCount; ++r) {
      const EnemyTemplate& t = EnemyTemplates[r];
      EXPECT_GT(t.hp, 0);
      EXPECT_GT(t.length[0], 0);
      EXPECT_GE(t.x, 120.0f);
      EXPECT_LE(t.x, 520.0f);
      if (t.delay > 10000) ++waits;
    }
    EXPECT_GT(waits, 0) << "a wave waits for a clear field";
    EXPECT_EQ(EnemyTemplates[300].used, 1);
  }
  ASSERT_EQ(chdir(saved), 0);
}

TEST(MkdataStageTemplates, TheCheckNamesWhatIsWrong) {
  struct Case {
    const char* what;
    std::function<void(std::vector<EnemyTemplate>&)> damage;  // null: cut the file instead
    const char* problem;
  };
  // clang-format off
  const Case cases[] = {
      {"file cut short", nullptr, "stg.dat: missing or not 2604000 bytes of templates"},
      {"empty timeline", [](std::vector<EnemyTemplate>& t) { t[2 * 500].used = 0; },
       "stg.dat: stage 3: empty timeline"},
      {"no kinds",
       [](std::vector<EnemyTemplate>& t) {
         for (int r = 300; r < 500; ++r) t[5 * 500 + r].used = 0;
       },
       "stg.dat: stage 6: no enemy kinds"},
      {"bad motion mode", [](std::vector<EnemyTemplate>& t) { t[4].motionMode[1] = 6; },
       "stg.dat: stage 1: record 4: unknown motion mode"},
      {"jump out of the steps", [](std::vector<EnemyTemplate>& t) { t[500 + 301].length[2] = -20; },
       "stg.dat: stage 2: record 301: a step jumps past the 20 steps"},
      {"steps run off the end",
       [](std::vector<EnemyTemplate>& t) {
         for (int s = 0; s < 20; ++s) t[3 * 500 + 1].length[s] = 5;
       },
       "stg.dat: stage 4: record 1: the last step runs on"},
      {"no hit points", [](std::vector<EnemyTemplate>& t) { t[4 * 500].hp = 0; },
       "stg.dat: stage 5: record 0: no hit points"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteStageFile(folder.path());
    const std::string path = OnDisk(folder.path(), "stg.dat");
    if (c.damage) {
      std::vector<EnemyTemplate> tables(6 * 500);
      ASSERT_EQ(ReadScrambledFile(path.c_str(), tables.data(), 2604000), 1u);
      c.damage(tables);
      ASSERT_EQ(WriteScrambledFile(path.c_str(), tables.data(), 2604000), 1u);
    } else {
      std::vector<uint8_t> bytes = mkdatatest::ReadBytes(path);
      bytes.resize(bytes.size() - 868);
      mkdatatest::WriteBytes(path, bytes);
    }
    const mkdata::Problems problems = CheckStageFile(folder.path());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], c.problem);
  }
}

}  // namespace
