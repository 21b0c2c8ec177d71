/*
 * Forwards ConfigureApplication and GameMain to two std::function globals, so a test changes the
 * program by assigning lambdas before it calls VornApp::Main. The fixture's SetUp installs default
 * lambdas and resets the engine state, so a test must make its own assignments after SetUp has
 * run.
 */
#include "app_program.h"

#include <stdlib.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/app/app_hooks.h"
#include "engine/core/app_trace.h"
#include "platform/testing.h"

namespace app_program {

std::function<void()> configure;
std::function<int()> gameMain;

namespace {
struct Headless {
  // Runs during static initialisation, before main; the 1 replaces a value inherited from the
  // environment.
  Headless() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
} g_headless;
}  // namespace

int PumpUntilEnd() {
  // The call to Run that returns 0 is not counted.
  int frames = 0;
  while (VornApp::Run()) ++frames;
  return frames;
}

void AppTest::SetUp() {
  char pattern[] = "/tmp/apptest-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  platform::testing::SetMutexNamespace(dir_.c_str());
  platform::testing::ResetWindowSystem();
  platform::testing::SetDesktopSize(1024, 768);
  platform::testing::UseVirtualClock(true);
  VornApp::ResetState();
  vorn_trace::Start();
  configure = [] { VornApp::SetApplicationName("apptest"); };
  gameMain = [] { return 0; };
}

void AppTest::TearDown() {
  vorn_trace::Stop();
  platform::testing::UseVirtualClock(false);
  platform::testing::ResetWindowSystem();
  platform::testing::SetMutexNamespace(nullptr);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace app_program

void ConfigureApplication() {
  if (app_program::configure) app_program::configure();
}

int GameMain(int, char**) { return app_program::gameMain ? app_program::gameMain() : 0; }
