// The in-process fixture of the front end's screens: the stage fixture's headless device, demo
// data folder, fades and sounds, with a screen entered the way a release step enters it and
// menu keys scripted as taps and holds. Each frame notes what a screen test compares.
#pragma once

#include <cstdint>
#include <vector>

#include "game/harness/frame_note.h"
#include "game/harness/stage_fixture.h"

class ScreenFixture : public StageFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // ScreenState `state` with its load pending, as after the previous screen's release step.
  void EnterScreen(uint32_t state);

  // Virtual key `vk` down through the next `frames` frames (the key state of the next frame's
  // pump), up in the one after; a tap is one frame.
  void PressKeyFor(int vk, unsigned frames);
  void Tap(int vk) { PressKeyFor(vk, 1); }

  // One frame of the main loop, noted.
  ScreenFrameNote Step();
  // Frames until ScreenState is `state` (true) or `limit` frames have run (false).
  bool RunUntilScreen(uint32_t state, int limit);
  // Frames until no fade runs (true) or `limit` frames have run (false).
  bool RunUntilFadeEnds(int limit);

  // Effect ids started since the last call, in the order of their plays.
  std::vector<int> TakeEffectsPlayed();

  std::vector<ScreenFrameNote> notes_;  // every Step since SetUp

 private:
  std::vector<int> effects_;
};
