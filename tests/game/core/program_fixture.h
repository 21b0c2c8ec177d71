// Tests that run the game's program (WinMain, the main loop, start-up): headless, with a
// single-instance lock of their own under a private folder (so that test programs running side
// by side do not take each other's lock), a fresh window system on the virtual clock, and the
// engine's state and the game's run state reset.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/app.h"
#include "game/core/run_state.h"
#include "game/main.h"
#include "platform/testing.h"

class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    char pattern[] = "/tmp/halvorinth-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    platform::testing::SetMutexNamespace(dir_.c_str());
    platform::testing::ResetWindowSystem();
    platform::testing::UseVirtualClock(true);
    VornApp::ResetState();
    RunState = RunStateData{};
  }
  void TearDown() override {
    platform::testing::UseVirtualClock(false);
    platform::testing::ResetWindowSystem();
    platform::testing::SetMutexNamespace(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string dir_;
};
