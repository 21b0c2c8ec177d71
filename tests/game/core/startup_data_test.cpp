// The start-up data loading as the program runs it, and the ranking file.
#include "game/core/startup_data.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/data_dir_fixture.h"
#include "engine/core/app.h"
#include "engine/core/system.h"
#include "engine/graphics/graphics.h"
#include "game/data/config.h"
#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/data/ranking.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "game/core/program_fixture.h"

namespace {

// The tests put values other than the expected ones into the global records, run a loader or the
// whole program, and compare the globals with the built-in defaults or with the bytes that were
// saved. The ranking goes through LoadRankingFile directly. Configuration and progress go through
// start-up, once inside WinMain and once by InitGameData alone. The globals outlive a test, so the
// tests overwrite them before loading.
void ExpectDefaultRanking() {
  for (int table = 0; table < 4; ++table) {
    for (int slot = 0; slot < 10; ++slot) {
      // The tables lie end to end and the defaults depend on the slot alone: table 2, slot 3 is
      // entry 23, with six name values of 3, score 700 and chain 70.
      const int e = 10 * table + slot;
      for (int c = 0; c < 6; ++c) ASSERT_EQ(RankingData.name[e][c], slot) << e;
      ASSERT_EQ(RankingData.score[e], static_cast<uint32_t>(1000 - 100 * slot)) << e;
      ASSERT_EQ(RankingData.maxChain[e], static_cast<uint32_t>(100 - 10 * slot)) << e;
      ASSERT_EQ(RankingData.formation[e][0], 0) << e;
      ASSERT_EQ(RankingData.formation[e][1], 1) << e;
      ASSERT_EQ(RankingData.formation[e][2], 2) << e;
    }
  }
}

TEST(RankingFile, DefaultsForMissingOrDamagedFiles) {
  DataDir dir;
  const std::string path = dir.File("ranking.dat");
  // Junk first, so that a field the loader leaves untouched cannot pass for a default.
  std::memset(&RankingData, 0xAB, sizeof RankingData);
  LoadRankingFile(path.c_str());
  ExpectDefaultRanking();

  // A file written from a changed table loads back exactly.
  RankingData.score[17] = 0xFFFFFFF0u;
  RankingData.name[3][2] = 39;
  RankingRecord saved = RankingData;
  ASSERT_EQ(VornSystem::SaveData(path.c_str(), &saved, kRankingSize, nullptr), 1u);
  // An 8-byte header, with the length in its second four bytes, comes before the 680-byte record.
  ASSERT_EQ(std::filesystem::file_size(path), 688u);
  std::memset(&RankingData, 0, sizeof RankingData);
  LoadRankingFile(path.c_str());
  EXPECT_EQ(std::memcmp(&RankingData, &saved, kRankingSize), 0);

  const std::string good = dir.Read("ranking.dat");
  std::string wrongLength = good;
  // Only the low byte of the length changes: 680 is 0x2A8, and 0xA7 here makes it 0x2A7.
  wrongLength[4] = static_cast<char>(0xA7);  // 679, in a file of the right size
  std::string wrongMagic = good;
  wrongMagic[0] = 'z';
  // The 400-byte piece keeps its header intact, so only the missing end of the record can give it
  // away.
  for (const std::string& bytes : {wrongLength, wrongMagic, good.substr(0, 400)}) {
    dir.Write("ranking.dat", bytes);
    std::memset(&RankingData, 0, sizeof RankingData);
    LoadRankingFile(path.c_str());
    ExpectDefaultRanking();
  }
}

// Start-up as the program runs it, in a program folder where no data files are.
class InitGameDataTest : public GameProgramTest {
 protected:
  InitGameDataTest() : GameProgramTest(ProgramFolder::kEmpty) {}
};

TEST_F(InitGameDataTest, WithoutFilesEverythingHasItsDefault) {
  const std::filesystem::path exeDir = dir_;
  ASSERT_FALSE(std::filesystem::exists(exeDir / "config.dat"));
  ASSERT_FALSE(std::filesystem::exists(exeDir / "system.dat"));
  ASSERT_FALSE(std::filesystem::exists(exeDir / "ranking.dat"));
  std::memset(&ConfigData, 0xAB, sizeof ConfigData);
  std::memset(&RankingData, 0xAB, sizeof RankingData);
  std::memset(&SystemData, 0, sizeof SystemData);
  // These four start at values other than those expected after the run, so start-up has to set
  // each of them.
  RunState.hitDetection = 0;
  RunState.soundOn = 0;
  RunState.stageChain = 2;
  RunState.altBackgrounds = 1;

  // Scheduled beforehand because WinMain keeps this thread until the program ends; the checks
  // below see the globals as the run left them.
  platform::testing::ScheduleKeyPress(1, VK_ESCAPE);
  ASSERT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWDEFAULT), 0);

  EXPECT_EQ(ConfigData.screenModeToggle, 1);
  EXPECT_EQ(ConfigData.stickDeadZoneX, 500u);
  EXPECT_EQ(ConfigData.layoutBBomb, 4u);
  EXPECT_EQ(RunState.hitDetection, 1);
  EXPECT_EQ(RunState.soundOn, 1);
  EXPECT_EQ(RunState.altBackgrounds, 0);
  EXPECT_EQ(RunState.stageChain, 0);
  EXPECT_EQ(RunState.formation[0], 0);
  EXPECT_EQ(RunState.formation[1], 1);
  EXPECT_EQ(RunState.formation[2], 2);
  EXPECT_EQ(SystemData.controlType, 1);
  EXPECT_EQ(SystemData.ownedParts[8], 1);
  ExpectDefaultRanking();
  // The game starts windowed and switches to full screen, and makes full-colour textures.
  EXPECT_EQ(VornApp::IsWindowMode(), 0u);
  EXPECT_EQ(VornGraphics::GetNormalTextureFormat(), VornGraphics::GetFullColorTextureFormat());
  EXPECT_EQ(VornGraphics::GetAlphaTextureFormat(), VornGraphics::GetFullColorTextureFormat());
  EXPECT_TRUE(std::filesystem::is_directory(exeDir / "replay"));
  EXPECT_TRUE(std::filesystem::is_directory(exeDir / "screen"));
  // A run on defaults leaves no ranking or progress file behind, so the next start finds them
  // missing again.
  EXPECT_FALSE(std::filesystem::exists(exeDir / "ranking.dat"));
  EXPECT_FALSE(std::filesystem::exists(exeDir / "system.dat"));
}

TEST(InitGameDataStandalone, ConfigurationDecidesTheRunDefaults) {
  // Start-up reads "config.dat" and "system.dat" from the current folder before anything makes
  // the program's folder current; with the display settings off nothing needs the window.
  DataDir dir;
  ConfigRecord config{};
  // The defaults are written into ConfigData, so they are copied out before the fields under test
  // are changed.
  SetDefaultKeyConfig();
  config = ConfigData;
  config.screenModeToggle = 0;
  config.use32Bit = 0;
  // Two settings are stored as negatives: soundOff 1 must give soundOn 0, and playerNotHittable 1
  // must give hitDetection 0. altBackgrounds carries over with the same sense.
  config.soundOff = 1;
  config.altBackgrounds = 1;
  config.playerNotHittable = 1;
  ASSERT_EQ(WriteScrambledFile("config.dat", &config, sizeof config), 1u);
  ProgressRecord progress{};
  // Both values are within the range the loader accepts, so they must arrive unchanged.
  progress.points = 4321;
  progress.highestClearedStage = 3;
  ASSERT_EQ(WriteScrambledFile("system.dat", &progress, sizeof progress), 1u);
  RunState = RunStateData{};
  RunState.hitDetection = 1;
  RunState.soundOn = 1;
  RunState.stageChain = 1;
  FadeMode = 5;

  InitGameData();
  EXPECT_EQ(std::memcmp(&ConfigData, &config, sizeof config), 0);
  EXPECT_EQ(RunState.hitDetection, 0);
  EXPECT_EQ(RunState.soundOn, 0);
  EXPECT_EQ(RunState.altBackgrounds, 1);
  EXPECT_EQ(RunState.stageChain, 0);
  EXPECT_EQ(RunState.formation[2], 2);
  EXPECT_EQ(SystemData.points, 4321u);
  EXPECT_EQ(SystemData.highestClearedStage, 3);
  EXPECT_EQ(FadeMode, 0);
}

}  // namespace
