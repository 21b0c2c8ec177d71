// The enemy waves of the stage timelines, built in code: each builder lays out one wave
// (a line, a V, a column, a pincer, a curtain, a stream from a side, a single heavy craft, a
// carrier that brings in a script), and a Timeline strings waves together with rests and
// waits for a clear field while it keeps a plan of when every enemy is on the field.
#pragma once

#include <cstdint>
#include <vector>

#include "game/data/enemy_template.h"

namespace mkdata {

// An enemy that brings a behaviour script onto the field: it flies in, holds for holdFrames
// while its script runs, and leaves; only then can shots reach it, and with onDeath the same
// script is its death script. With fromAbove it comes from higher up and runs the script on
// its way down as well, for a script that also runs outside the field.
struct ScriptCarrier {
  int16_t scriptId;
  bool onDeath;
  int16_t holdFrames;
  bool fromAbove = false;
};

// One carrier that runs several scripts in turn, each in a hold step of its own, then leaves
// through one short step for each script that also runs on death, naming it as that step's
// death script (so whichever step a shot finds, that script bursts). A chain of one is the
// plain carrier. fromAbove counts for the first script only. `abreast` carriers of the chain
// fly in side by side, for a script that needs a group on the field at once; an `alone` chain
// flies with no other carrier beside it, for a script the field should show on its own.
struct CarrierChain {
  std::vector<ScriptCarrier> holds;
  int abreast = 1;
  bool alone = false;
};

// A chain's hold steps follow its two steps of flying in, and its leaving steps (one for each
// script that runs on death, however often it holds) and the final step must fit the 20 steps
// too: at most this many holds a carrier, fewer where several scripts also run on death. A hold
// may be a pause (script 0), so that a script lands on the step numbers it reads.
constexpr size_t kMaxChainedScripts = 16;

// How one stage's waves look and play.
struct StageStyle {
  int stage;                    // 0-5
  float speed;                  // multiplies every speed
  float toughness;              // multiplies every enemy's hit points
  int extra;                    // enemies added to every wave
  int rest;                     // frames of rest between waves (60-180)
  bool fromTop;                 // the waves come down rather than in from the sides
  std::vector<int16_t> small;   // sprite kinds of the small enemies, used in turn
  std::vector<int16_t> medium;  // of the middle-sized ones
  std::vector<int16_t> large;   // of the heavy craft
};

enum class Side { kLeft, kRight };

class Timeline {
 public:
  explicit Timeline(const StageStyle& style) : style_(style) {}

  // The next wave begins `frames` after the last spawn.
  void Rest(int frames) { lead_ = frames; }
  // The next wave begins `frames` (at least 1) after the field holds no timeline enemy.
  void WaitForClear(int frames) { lead_ = 10000 + (frames < 1 ? 1 : frames); }

  // Enemies across the top that come down and weave, `count` of them.
  void Line(int count);
  // A V that flies down to its points, holds there and parts to both sides.
  void Vee(int count);
  // A column diving from one point, each enemy homing on the ship for a while.
  void Column(int count, float x);
  // Pairs from both sides closing in on the ship, spinning as they come.
  void Pincer(int pairs);
  // Rows that fade in and grow at their places, drawn over the bullets, then fan out.
  void Curtain(int count);
  // A stream from one side across the field, each enemy turning to face the ship.
  void Stream(int count, Side side);
  // One big craft passing under the small ones: it flies to its station, sways and leaves.
  void Heavy(float x);
  // One carrier of a chain of scripts.
  void Carrier(const CarrierChain& chain, float x);

  int Count() const { return static_cast<int>(records_.size()); }
  // Frames from the first spawn until the field is clear of the last enemy, when nothing is
  // destroyed.
  int PlannedFrames() const { return clearAt_; }
  const std::vector<EnemyTemplate>& Records() const { return records_; }

 private:
  void Add(EnemyTemplate t, int gap);
  int16_t NextSmall() { return style_.small[small_++ % style_.small.size()]; }
  int16_t NextMedium() { return style_.medium[medium_++ % style_.medium.size()]; }
  int16_t NextLarge() { return style_.large[large_++ % style_.large.size()]; }
  float Speed(float v) const { return v * style_.speed; }

  StageStyle style_;
  std::vector<EnemyTemplate> records_;
  int lead_ = 0;  // the delay of the next wave's first enemy
  int time_ = 0;  // planned frame of the last spawn
  int clearAt_ = 0;
  size_t small_ = 0, medium_ = 0, large_ = 0;
  int wave_ = 0;
};

// Frames an enemy of template t lives when nothing destroys it: every step it passes lasts
// its length + 1 frames.
int TemplateLifetime(const EnemyTemplate& t);

}  // namespace mkdata
