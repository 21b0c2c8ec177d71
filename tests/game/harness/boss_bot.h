// A player for whole-stage runs in the stage fixture: it holds the shot, follows the enemy in
// slot 0 (the boss during a fight) sideways, and taps the shot through conversations and the
// result panel so that they page on. It only presses keys; the caller runs the frames.
#pragma once

#include <functional>

class BossBot {
 public:
  // `hold(vk, frames)` holds a key for that many frames (StageFixture::HoldKey).
  explicit BossBot(std::function<void(int vk, unsigned frames)> hold) : hold_(std::move(hold)) {}

  // The keys for frame `f` of the run (frames counted by the caller from 0).
  void Drive(int f);

  // Forgets the holds in progress, for a run that starts again at frame 0.
  void Reset() { shotUntil_ = moveUntil_ = 0; }

 private:
  std::function<void(int, unsigned)> hold_;
  int shotUntil_ = 0;
  int moveUntil_ = 0;
};
