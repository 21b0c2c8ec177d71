// The screen fixture between tests: what a screen left loaded goes with the device, and the
// screen's globals no longer point at it.
#include <gtest/gtest.h>

#include "game/core/run_state.h"
#include "game/frontend/logo.h"
#include "game/frontend/title.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"

namespace {

using ScreenFixtureTest = ScreenFixture;

TEST_F(ScreenFixtureTest, PicturesAScreenLeftLoadedGoWithTheDevice) {
  for (uint32_t screen : {kScreenLogo, kScreenTitle}) {
    SCOPED_TRACE(screen);
    EnterScreen(screen);
    Step();
    ASSERT_EQ(ScreenState, screen);
    TearDown();
    EXPECT_EQ(platform::testing::LiveD3D8Resources(), 0u);
    EXPECT_EQ(LogoPictures[0], nullptr);
    EXPECT_EQ(LogoPictures[1], nullptr);
    EXPECT_EQ(TitleBackground, nullptr);
    EXPECT_EQ(TitleMenuPicture, nullptr);
    EXPECT_EQ(TitleFont, nullptr);
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

}  // namespace
