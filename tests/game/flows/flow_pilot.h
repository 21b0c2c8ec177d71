// What the whole-game flows share: a pilot that plays the running program from its per-frame
// watch (GameProgramTest::RunProgram's condition), pressing one menu key at a time as each screen
// becomes ready and handing stage play to the boss-fight bot; and probes of the presented frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/harness/boss_bot.h"
#include "platform/testing.h"

// The keys of one visit to a screen: asked for the next key whenever the screen is ready (no
// fade, loaded) and the last tap has been let go; 0 waits. A visit ends when ScreenState leaves
// the screen.
struct FlowStep {
  uint32_t screen = 0;
  std::function<int()> next;
  bool duringFades = false;  // keys are taken while a fade runs too (the logo, the movie)
  bool bot = false;          // stage play by the boss-fight bot instead of keys
};

// A visit that taps `keys` in order, then waits.
FlowStep Keys(uint32_t screen, std::vector<int> keys, bool duringFades = false);
// A visit of stage play by the bot.
FlowStep Bot();

class FlowPilot {
 public:
  explicit FlowPilot(std::vector<FlowStep> steps);

  // Called once after every frame (from RunProgram's condition): plays the current step.
  void AfterFrame();
  // Whether every step has been visited and left.
  bool done() const { return step_ >= steps_.size(); }

  // The index of the step being played (steps.size() once all are done).
  size_t step() const { return step_; }
  // Frames run so far.
  int frame() const { return frame_; }
  // Frames of stage play (ScreenState 10, loaded) and of the other screens.
  int stageFrames() const { return stageFrames_; }

  // How a step's key is pressed for one frame; the keyboard unless a flow plays otherwise.
  std::function<void(int vk)> press;

 private:
  std::vector<FlowStep> steps_;
  size_t step_ = 0;
  bool inStep_ = false;
  int frame_ = 0;
  int readyAt_ = 0;
  int stageFrames_ = 0;
  int botFrame_ = 0;
  BossBot bot_;
};

// The result screen's pages by keys: decide until the tally lets go, a name of six decides and a
// confirming one, yes to storing the replay, the slot cursor walked to `slot`, the replay's name
// as the player's. 0 while the screen leaves.
int ResultKey(int slot);

// A practice run from the logo to the ranking view: two decides on the logo; practice, normal and
// stage 1 on the title; three decides on formation select; stage 1 by the bot; the result's pages
// (the replay stored in `slot`); cancel on the ranking view. The run's folder holds a progress
// file with stage 1 cleared (practice is offered).
std::vector<FlowStep> PracticeRunSteps(int slot);

// Per-frame state hashes of stage play: one per frame that ran a loaded stage.
struct StageHashes {
  std::vector<uint64_t> recorded;  // live play
  std::vector<uint64_t> played;    // playback
  void AfterFrame();
};

// The first index where the two differ, or -1 when they are equal in length and content.
long FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);

// The share (0-1) of a frame's pixels (every second one in both directions) within a small
// distance of the signature colour of the front end's full-screen picture `picture`.
double SignatureShare(const platform::testing::PresentedFrame& frame, const std::string& picture);
// The full-screen picture whose signature colour covers most of the frame ("" for none).
std::string DominantPicture(const platform::testing::PresentedFrame& frame);

// The flows beyond the practice run and its replay are left to the plain build: under the
// sanitizers they would add minutes and meet no code the first two do not.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "played in the plain build"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

// Presses on joystick 0 in place of keys: the arrows as the stick, 'Z' and 'X' as the buttons
// `decide` and `cancel`; any other key on the keyboard. Each press lasts one frame.
std::function<void(int vk)> JoystickPresses(int decide, int cancel);

// The ScreenStates in the order they ran, each run of equal frames once.
std::vector<uint32_t> ScreenSequence(const std::vector<uint32_t>& perFrame);
