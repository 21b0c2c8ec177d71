/*
 * Steers the running program through a list of screen visits and supplies the probes that judge
 * the outcome. After each frame the pilot compares ScreenState with its current step, asks that
 * step for a key and schedules the press for the next frame; stage play goes to the bot instead.
 * Its frame counters are its only clock, so AfterFrame has to run exactly once per frame. The
 * hash, picture and screen-sequence helpers keep no link to the pilot and work on whatever the
 * test gathers.
 */
#include "game/flows/flow_pilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/frontend/result.h"
#include "game/stage/state_hash.h"
#include "platform/win32.h"
#include "tools/mkdata/frontend_backgrounds.h"

namespace {

// Frames between two taps: the key is let go and seen up before the next press.
constexpr int kTapGap = 4;

void HoldFromNextFrame(int vk, unsigned frames) {
  platform::testing::ScheduleKeyHold(1, vk, frames);
}

}  // namespace

FlowStep Keys(uint32_t screen, std::vector<int> keys, bool duringFades) {
  // The position is shared because std::function copies its captures: copies of a step advance
  // through one list, so a used step cannot be replayed by copying it.
  auto left = std::make_shared<std::vector<int>>(std::move(keys));
  auto at = std::make_shared<size_t>(0);
  FlowStep step;
  step.screen = screen;
  step.duringFades = duringFades;
  step.next = [left, at] { return *at < left->size() ? (*left)[(*at)++] : 0; };
  return step;
}

FlowStep Bot() {
  FlowStep step;
  step.screen = kScreenGame;
  step.bot = true;
  return step;
}

// The bot gets the keyboard function directly, so replacing `press` changes menu keys only.
FlowPilot::FlowPilot(std::vector<FlowStep> steps)
    : press([](int vk) { HoldFromNextFrame(vk, 1); }),
      steps_(std::move(steps)),
      bot_(HoldFromNextFrame) {}

void FlowPilot::AfterFrame() {
  ++frame_;
  const bool loadedStage = ScreenState == kScreenGame && ScreenInitPending == 0;
  if (loadedStage) ++stageFrames_;
  if (done()) return;
  // A step not yet entered waits through other screens. One that was entered ends here, and if the
  // new screen already belongs to the next step, that step is played in this same frame.
  if (ScreenState != steps_[step_].screen) {
    if (!inStep_) return;
    inStep_ = false;
    if (++step_ >= steps_.size() || ScreenState != steps_[step_].screen) return;
  }
  inStep_ = true;
  FlowStep& step = steps_[step_];
  if (step.bot) {
    // Counts loaded frames only and is not reset between bot steps.
    if (loadedStage) bot_.Drive(botFrame_++);
    return;
  }
  // Checked before next(), which may use up a key: one taken while the screen is not ready would
  // be lost.
  if (ScreenInitPending || frame_ < readyAt_ || (FadeMode != 0 && !step.duringFades)) return;
  if (const int vk = step.next()) {
    press(vk);
    // A tap in frame 10 allows the next in frame 14; a 0 sets no wait, so the step is asked again
    // next frame.
    readyAt_ = frame_ + kTapGap;
  }
}

int ResultKey(int slot) {
  if (ResultScreen.leaving) return 0;
  switch (ResultScreen.subState) {
    case kResultSaveAsk: return ResultScreen.cursor == 0 ? 'Z' : VK_LEFT;
    case kResultSlotList:
      // Decided afresh from the cursor on each call: for slot 3, a cursor on 1 gives down and on 5
      // gives up.
      if (ResultScreen.replaySlot == slot) return 'Z';
      return ResultScreen.replaySlot < slot ? VK_DOWN : VK_UP;
    default: return 'Z';
  }
}

std::vector<FlowStep> PracticeRunSteps(int slot) {
  const int Z = 'Z', R = VK_RIGHT;
  return {
      Keys(kScreenLogo, {Z, Z}, true),
      Keys(kScreenTitle, {R, Z, R, Z, R, Z}),
      Keys(kScreenFormSelect, {Z, Z, Z}),
      Bot(),
      {kScreenResult, [slot] { return ResultKey(slot); }},
      Keys(kScreenRankingView, {'X'}),
  };
}

void StageHashes::AfterFrame() {
  // A stageChain of 2 marks playback; other values count as live play.
  if (ScreenState != kScreenGame || ScreenInitPending) return;
  (RunState.stageChain == 2 ? played : recorded).push_back(StageStateHash());
}

long FirstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  // With one a prefix of the other, the shorter length is returned: 5 and 7 equal entries give 5.
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

namespace {

int Distance(uint32_t argb, const mkdata::Rgba& c) {
  return std::abs(static_cast<int>((argb >> 16) & 0xFF) - c.r) +
         std::abs(static_cast<int>((argb >> 8) & 0xFF) - c.g) +
         std::abs(static_cast<int>(argb & 0xFF) - c.b);
}

double Share(const platform::testing::PresentedFrame& frame, const mkdata::Rgba& colour) {
  if (frame.width == 0 || frame.height == 0) return 0;
  int near = 0, samples = 0;
  for (int y = 0; y < frame.height; y += 2)
    for (int x = 0; x < frame.width; x += 2) {
      // The distance sums three channels and ignores alpha: 4 off in each (12) counts, 5 off in
      // each (15) does not.
      near += Distance(frame.At(x, y), colour) <= 12;
      ++samples;
    }
  return static_cast<double>(near) / samples;
}

}  // namespace

double SignatureShare(const platform::testing::PresentedFrame& frame, const std::string& picture) {
  for (const mkdata::FullScreenPicture& f : mkdata::FullScreenPictureTable())
    if (picture == f.name) return Share(frame, f.colour);
  ADD_FAILURE() << "no full-screen picture " << picture;
  return 0;
}

std::string DominantPicture(const platform::testing::PresentedFrame& frame) {
  std::string best;
  // A picture must exceed a quarter of the samples to be named; on a tie the earlier table entry
  // stays.
  double bestShare = 0.25;
  for (const mkdata::FullScreenPicture& f : mkdata::FullScreenPictureTable()) {
    const double share = Share(frame, f.colour);
    if (share > bestShare) {
      bestShare = share;
      best = f.name;
    }
  }
  return best;
}

std::function<void(int vk)> JoystickPresses(int decide, int cancel) {
  return [decide, cancel](int vk) {
    using namespace platform::testing;
    int32_t x = 0, y = 0;
    int button = -1;
    switch (vk) {
      case VK_LEFT: x = -32767; break;
      case VK_RIGHT: x = 32767; break;
      case VK_UP: y = -32767; break;
      case VK_DOWN: y = 32767; break;
      case 'Z': button = decide; break;
      case 'X': button = cancel; break;
      default: HoldFromNextFrame(vk, 1); return;
    }
    // Captured by value, since these run after the press function has returned. Both axes are
    // written each time, so a button press also centres the stick.
    ScheduleAt(1, [x, y, button] {
      SetJoystickAxis(0, 0, x);
      SetJoystickAxis(0, 1, y);
      if (button >= 0) SetJoystickButton(0, button, true);
    });
    ScheduleAt(2, [button] {
      SetJoystickAxis(0, 0, 0);
      SetJoystickAxis(0, 1, 0);
      if (button >= 0) SetJoystickButton(0, button, false);
    });
  };
}

std::vector<uint32_t> ScreenSequence(const std::vector<uint32_t>& perFrame) {
  std::vector<uint32_t> sequence;
  // Only neighbours are merged, so a revisit stays: 1, 1, 2, 1 becomes 1, 2, 1.
  for (uint32_t s : perFrame)
    if (sequence.empty() || sequence.back() != s) sequence.push_back(s);
  return sequence;
}
