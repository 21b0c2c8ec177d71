/*
 * Start builds a clean test environment and End takes it down, resetting the engine before the
 * platform below it.
 */
#include "game/harness/headless_platform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "platform/testing.h"

void HeadlessPlatform::Start() {
  // Set before SDL starts, since SDL reads the driver names when it initialises.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  char buf[4096];
  savedDir_ = getcwd(buf, sizeof buf) ? buf : "/";
  // mkdtemp writes the final name over the Xs, so this must be a writable array.
  char pattern[] = "/tmp/halvorinth-lock-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  lockDir_ = pattern;
  platform::testing::SetMutexNamespace(lockDir_.c_str());
  platform::testing::UseNullAudioSink();
  platform::testing::ResetWindowSystem();
  platform::testing::ResetD3D8();
  platform::testing::ResetInput();
  platform::testing::SetDesktopSize(1024, 768);
  platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
  platform::testing::UseVirtualClock(true);
  // The result is dropped: the call empties the log of earlier plays.
  platform::testing::TakeDirectSoundPlays();
  VornApp::ResetState();
  VornGraphics::ResetState();
}

void HeadlessPlatform::End() {
  VornGraphics::ResetState();
  VornApp::ResetState();
  platform::testing::ResetWindowSystem();
  platform::testing::ResetD3D8();
  platform::testing::ResetInput();
  platform::testing::UseVirtualClock(false);
  platform::testing::SetMutexNamespace(nullptr);
  platform::testing::SetProgramPath(nullptr);
  if (!savedDir_.empty()) (void)!chdir(savedDir_.c_str());
  // Takes the error so that a failed removal does not throw.
  std::error_code ignored;
  if (!lockDir_.empty()) std::filesystem::remove_all(lockDir_, ignored);
  lockDir_.clear();
}
