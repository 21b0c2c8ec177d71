// The driver contract, held by every placeholder of the front end: it loads on its first frame
// only, updates the music once in every frame, and its release step names the next screen and
// leaves that screen's load pending.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/app_trace.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/main.h"

namespace {

struct Driver {
  uint32_t state;
  const char* name;
  uint8_t gameMode;
  uint32_t next;
};

// clang-format off
const Driver kDrivers[] = {
    {kScreenStartSettings, "UpdateStartSettings", 0, kScreenGame},
    {kScreenEndingA, "UpdateEndingA", 0, kScreenResult},
    {kScreenEndingB, "UpdateEndingB", 0, kScreenResult},
    {kScreenBadEnding, "UpdateBadEnding", 0, kScreenResult},
    {kScreenOpeningMovie, "UpdateOpeningMovie", 0, kScreenGame},
};
// clang-format on

class ScreenDriverContract : public ::testing::TestWithParam<Driver> {
 protected:
  void SetUp() override {
    vorn_trace::Start();
    RunState = RunStateData{};
    // A music change in progress: every UpdateBgm takes 100 off the volume.
    Bgm = BgmState{nullptr, kBgmFullVolume, 1, 2};
  }
  void TearDown() override {
    Bgm = BgmState{};
    ScreenState = 0;
    ScreenInitPending = 0;
    vorn_trace::Stop();
  }

  static int Count(const std::string& name) { return vorn_trace::Count(name.c_str()); }
};

TEST_P(ScreenDriverContract, LoadsOnItsFirstFrameAndLeavesAtItsEndIntoTheNextScreen) {
  const Driver& d = GetParam();
  const std::string name = d.name;
  RunState.gameMode = d.gameMode;
  ScreenState = d.state;
  ScreenInitPending = 1;

  // Until the screen is built its first item is taken at once: one frame loads and releases.
  ASSERT_TRUE(RunScreenDriver(ScreenState));
  EXPECT_EQ(Count(name), 1);
  EXPECT_EQ(Count(name + ".load"), 1);
  EXPECT_EQ(Count(name + ".release"), 1);
  EXPECT_EQ(ScreenState, d.next);
  EXPECT_EQ(ScreenInitPending, 1) << "the next screen loads on its own first frame";
  EXPECT_EQ(Bgm.volume, kBgmFullVolume - 100) << "the release frame updates the music too";

  // A frame of the same screen without its load pending leaves only when told to.
  ScreenState = d.state;
  ScreenInitPending = 0;
  ASSERT_TRUE(RunScreenDriver(ScreenState));
  EXPECT_EQ(Count(name + ".release"), 1);
  EXPECT_EQ(ScreenState, d.state);
  EXPECT_EQ(Bgm.volume, kBgmFullVolume - 200) << "music updated once a frame";
  RequestScreenLeave();
  ASSERT_TRUE(RunScreenDriver(ScreenState));
  EXPECT_EQ(Count(name + ".load"), 1) << "loads on its first frame only";
  EXPECT_EQ(Count(name + ".release"), 2);
  EXPECT_EQ(ScreenState, d.next);
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenDriverContract, ::testing::ValuesIn(kDrivers),
                         [](const ::testing::TestParamInfo<Driver>& info) {
                           return std::string(info.param.name + 6) + "Mode" +
                                  std::to_string(info.param.gameMode);
                         });

}  // namespace
