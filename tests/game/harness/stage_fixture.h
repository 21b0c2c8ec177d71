// The in-process stage fixture: a headless software device behind a 640 x 480 window on the
// virtual clock, the demo data folder current (the game's files and pictures), the fade
// pictures and sound effects loaded, and the stage entered between frames the way the screen
// table does it. Frames are run as the main loop runs them: one message pump (which runs the
// scripted key holds), then the driver of ScreenState.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/harness/headless_platform.h"
#include "game/harness/recorded_quads.h"
#include "platform/testing.h"

class BossBot;

class StageFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The run that the front end would have started: a story game of `stage` alone, five lives,
  // six units, formation 0, 0, 0; then ScreenState 10 with its load pending.
  void EnterStage(int stage);

  // The recorded stage `stage` of ReplayData entered as the replay-select screen starts it: the
  // run takes the game mode and the stage block's lives, units, extends and score, and plays the
  // stage back.
  void EnterPlayback(int stage);

  // Loads the entered stage now, as its first frame would, with the generator seeded from
  // `seed` instead of the clock (also as the live replay block's seed): a run that repeats.
  void LoadStageSeeded(uint32_t seed);

  // Every free record of the pools filled with `byte` (active left 0), as stages played before
  // may leave them: parked bosses, spent bullets, picked-up items. A stage that reads a free
  // record plays differently after different leftovers.
  static void LeaveInFreeRecords(unsigned char byte);

  // What a stage start leaves as it was (the panels, the cut-in, the conversation, the notices,
  // the boss gauge, the pass table) as a program holds it before its first stage.
  static void ResetStageGlobals();

  // The state hash and the random draws since the seed after each frame of stage play.
  struct StageTrace {
    std::vector<uint64_t> hashes;
    std::vector<uint32_t> draws;
  };
  // Frames of the main loop until the stage is left or `frames` are traced; `bot`, when given,
  // presses the keys.
  StageTrace PlayStage(size_t frames, BossBot* bot);

  // One frame / `frames` frames of the main loop.
  void RunFrame();
  void RunFrames(int frames);

  // Holds key `vk` down for `frames` frames, read through the key state: the next frame's pump
  // posts the key, so the frame after it is the first to see it down.
  void HoldKey(int vk, unsigned frames);

  // The picture the last Present showed.
  platform::testing::PresentedFrame Presented() const;
  // Writes it as "<name>.ppm" into the folder that HALVORINTH_STAGE_PICTURES names, if any.
  void WritePresented(const std::string& name) const;

  // Writes the picture the last Present showed as a binary PPM; false when it cannot.
  bool SavePresented(const std::string& path) const;

  // The draws since recording was (re)started, decoded; pictures of the stage are named.
  std::vector<RecordedQuad> Quads() const;
  void ClearDraws() const;

  // Sound-effect ids that are playing now.
  std::vector<int> PlayingSoundEffects() const;

 private:
  HeadlessPlatform platform_;
  HWND window_ = nullptr;
};
