// Tests that run the game's program in-process: the real WinMain and GameMain, headless (SDL
// dummy, a null audio sink, no display input devices), on the virtual clock, with a
// single-instance lock of their own (test programs running side by side never take each
// other's lock) and a private program folder that is also the current folder.
//
// The private folder holds a copy of the demo data folder the build's generator wrote beside
// the game (its pictures, sounds and music; none of the player's files), optionally with the
// generator's save files ("config.dat", "system.dat", "ranking.dat", two replays).
//
// A test scripts what the program meets, then runs it:
//
//   StartIn(kScreenTitle, [] { SystemData.points = 500; });  // optional: another first screen
//   Tap(3, VK_LEFT);                                          // frames count from 1
//   const ProgramEnd end = RunProgram(200, ScreenIs(kScreenRankingView));
//   EXPECT_TRUE(end.stopped);
//   EXPECT_EQ(notes_[5].effects, std::vector<int>{16});       // frame 6
//
// Frame n is the main loop's n-th pass: one message pump, then the driver of ScreenState.
// Input scripted for frame n is in the key state (GetKeyState) during that frame's driver.
//
// Besides notes_ and the globals: the draws (platform::testing::RecordDraws, decoded by
// DecodeQuads of "game/harness/recorded_quads.h"), surface copies and text (vorn_record), the
// last presented picture (platform::testing::LastPresentedFrame, read in an At script while the
// program runs) and the folder's files (PathOf, HasFile, ReadFile). After the run the engine
// has released its objects: the game's pointers to them are null.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "game/core/run_state.h"
#include "game/harness/frame_note.h"
#include "game/harness/headless_platform.h"
#include "game/main.h"
#include "platform/testing.h"

// What the private program folder holds at the start of a test.
enum class ProgramFolder {
  kEmpty,          // nothing: every file the program reads is missing
  kDemo,           // the demo data
  kDemoWithSaves,  // the demo data and the generator's save files
};

// How a run ended.
struct ProgramEnd {
  int result = -1;       // WinMain's answer
  int frames = 0;        // frames whose driver ran (= notes_.size())
  bool stopped = false;  // by the test's condition or the frame bound, not by the program itself
};

class GameProgramTest : public ::testing::Test {
 protected:
  explicit GameProgramTest(ProgramFolder folder = ProgramFolder::kDemo) : folder_(folder) {}

  void SetUp() override;
  void TearDown() override;

  // The program's first frame enters `state` instead of the logo: after the start-up
  // (InitGameData has read the files), `prepare` runs (to write RunState, SystemData,
  // RankingData, ReplayData ...), then ScreenState = state with its load pending.
  void StartIn(uint32_t state, std::function<void()> prepare = nullptr);

  // Key `vk` down in the key state during frames `frame` .. `frame` + `frames` - 1 (frame >= 2:
  // the first frame's pump comes before any script runs); up from the next.
  void Hold(unsigned frame, int vk, unsigned frames);
  void Tap(unsigned frame, int vk) { Hold(frame, vk, 1); }
  // Runs `action` in the pump of frame `frame`, before its driver (frame >= 1).
  void At(unsigned frame, std::function<void()> action);
  // Joystick 0 (two axes, 16 buttons), plugged in before the program starts its input.
  void PlugJoystick();
  // Joystick 0's button `button` down during frames `frame` .. `frame` + `frames` - 1.
  void HoldJoystickButton(unsigned frame, int button, unsigned frames = 1);
  // Joystick 0's stick at (x, y) (-32768 .. 32767) during those frames, then centred.
  void HoldStick(unsigned frame, int32_t x, int32_t y, unsigned frames = 1);

  // Runs the program until it ends by itself, `stop` holds after a frame, or `limit` frames
  // have run; a stopped program ends before another driver runs, and is shut down as at its
  // own end. Each frame is noted in notes_ (notes_[n - 1] is frame n); `stop` sees the
  // globals as that frame left them, its note already taken (but the key state is already the
  // next frame's: read that in an At script).
  ProgramEnd RunProgram(int limit, std::function<bool()> stop = nullptr);
  // Conditions for RunProgram.
  static std::function<bool()> ScreenIs(uint32_t state);
  static std::function<bool()> FadeEnded();  // no fade runs (FadeMode 0)

  // A file of the private folder: its native path, whether it is there, its bytes ("" when
  // missing). `name` is spelt with '/'.
  std::string PathOf(const std::string& name) const;
  bool HasFile(const std::string& name) const;
  std::string ReadFile(const std::string& name) const;

  std::string dir_;  // the private program folder
  std::vector<ScreenFrameNote> notes_;

 private:
  ProgramFolder folder_;
  HeadlessPlatform platform_;
};
