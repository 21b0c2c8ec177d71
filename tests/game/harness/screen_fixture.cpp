/*
 * Drives the front end's screens one main-loop frame at a time and keeps what the frames did. Step
 * runs a frame, appends its note to notes_ and its effect ids to effects_, and both RunUntil loops
 * go through Step, so their frames are noted too. TakeEffectsPlayed empties effects_ and leaves
 * notes_ whole.
 */
#include "game/harness/screen_fixture.h"

#include <algorithm>

#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "platform/testing.h"

void ScreenFixture::SetUp() {
  ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
  notes_.clear();
  effects_.clear();
  platform::testing::TakeDirectSoundPlays();
  ResetInputMapping();
  ResetSePlayFlags();
  FadeMode = 0;
  Bgm.requested = Bgm.playing;
}

void ScreenFixture::TearDown() {
  ScreenState = 0;
  ScreenInitPending = 0;
  ResetInputMapping();
  StageFixture::TearDown();
}

void ScreenFixture::EnterScreen(uint32_t state) {
  ScreenState = state;
  ScreenInitPending = 1;
}

void ScreenFixture::PressKeyFor(int vk, unsigned frames) {
  platform::testing::PostKey(vk, true);
  platform::testing::ScheduleAt(frames, [vk] { platform::testing::PostKey(vk, false); });
}

ScreenFrameNote ScreenFixture::Step() {
  const unsigned presentsBefore = platform::testing::PresentCount();
  RunFrame();
  ScreenFrameNote note = NoteFrame(presentsBefore);
  effects_.insert(effects_.end(), note.effects.begin(), note.effects.end());
  notes_.push_back(note);
  return note;
}

// The state is tested after a frame has run, so a screen already in `state` still costs one frame;
// a limit of 0 returns false without running any.
bool ScreenFixture::RunUntilScreen(uint32_t state, int limit) {
  for (int i = 0; i < limit; ++i)
    if (Step().screenState == state) return true;
  return false;
}

bool ScreenFixture::RunUntilFadeEnds(int limit) {
  for (int i = 0; i < limit; ++i)
    if (Step().fadeMode == 0) return true;
  return false;
}

std::vector<int> ScreenFixture::TakeEffectsPlayed() {
  std::vector<int> taken;
  taken.swap(effects_);
  return taken;
}
