// Every form flies to a place of its own over the field, then sways left and right about it
// for ever, firing one script; the sequencer takes it away when the fight moves on. A form
// that is spawned or reshaped keeps the motion it had for a few frames (its entry step), then
// sets out for its place.
#include "tools/mkdata/boss_forms.h"

#include <cmath>
#include <cstring>

#include "tools/mkdata/boss_form_specs.h"

namespace mkdata {
namespace {

constexpr float kRadPerDeg = 0.017453292f;
constexpr float kDown = 90.0f * kRadPerDeg;
constexpr float kRight = 0.0f;
constexpr float kLeft = 180.0f * kRadPerDeg;
constexpr int32_t kBodyHp = 30000;
constexpr int16_t kEntryFrames = 5;
constexpr int16_t kHomingFrames = 60;
constexpr int16_t kSwayFrames = 60;
constexpr float kSwaySpeed = 0.8f;
// A reshape's entry step must end before the old motion has carried the form far.
constexpr int16_t kLongestEntry = 10;
// A form falling in from far above the field.
constexpr int16_t kFallFrames = 90;
constexpr float kFallSpeed = 3.0f;

// clang-format off
const std::vector<FormSpec> kForms[kStageCount] = {
    {   // stage 1: the body, the trio and its middle and last shapes
        {17, 29, 1, Route::kFromAbove, 320, 100, 0, 0},
        {2, 29, 3, Route::kSpawned, 320, 110, 0, 0},
        {4, 23, 4, Route::kSpawned, 200, 130, 0, 0},
        {5, 23, 5, Route::kSpawned, 440, 130, 0, 0},
        {3, 29, 6, Route::kSpawned, 320, 100, 0, 0},
        {6, 36, 7, Route::kTwoPlaces, 220, 120, 240, 160},
        {7, 36, 8, Route::kTwoPlaces, 420, 120, 400, 160},
        {8, 121, 18, Route::kSpawned, 320, 110, 0, 0},
    },
    {   // stage 2
        {30, 29, 19, Route::kFromRight, 320, 120, 0, 0},
        {31, 29, 1, Route::kSpawned, 300, 100, 0, 0},
        {32, 40, 3, Route::kSpawned, 420, 130, 0, 0},
        {33, 40, 4, Route::kSpawned, 220, 130, 0, 0},
        {88, 121, 8, Route::kSpawned, 400, 150, 0, 0},
    },
    {   // stage 3
        {145, 29, 5, Route::kFromRight, 320, 120, 0, 0},
        {40, 121, 6, Route::kSpawned, 320, 110, 0, 0},
        {35, 120, 7, Route::kLongRounds, 320, 120, 0, 0},
    },
    {   // stage 4
        {177, 29, 18, Route::kFromRight, 320, 120, 0, 0},
        {42, 29, 19, Route::kSpawned, 320, 110, 0, 0},
        {46, 121, 1, Route::kSpawned, 320, 100, 0, 0},
        {113, 120, 3, Route::kSpawned, 320, 110, 0, 0},
        {118, 36, 4, Route::kSpawned, 440, 130, 0, 0},
    },
    {},
    {},
};

const std::vector<FormNeed> kNeeds[kStageCount] = {
    {{17, 0, false, 1}, {2, 0, false, -1}, {4, 0, false, -1}, {5, 0, false, -1},
     {3, 0, true, -1}, {6, 0, true, -1}, {7, 0, true, -1}, {6, 6, true, -1}, {7, 6, true, -1},
     {8, 0, true, 2}},
    {{30, 0, false, 2}, {31, 0, false, -1}, {32, 0, false, -1}, {33, 0, false, -1},
     {88, 0, false, -1}},
    {{145, 0, false, 2}, {40, 0, false, -1}, {35, 0, true, 11}, {35, 0, true, 12}},
    {{177, 0, false, 2}, {42, 0, false, -1}, {46, 0, true, -1}, {113, 0, true, -1},
     {118, 0, false, -1}},
    {},
    {},
};
// clang-format on

class Steps {
 public:
  Steps(EnemyTemplate* t, const FormSpec& f) : t_(t), f_(f) {}

  // Keeps whatever motion the form has.
  void Entry() { Add(kEntryFrames, 0.0f, -1.0f, 0); }
  void Straight(int16_t frames, float speed, float heading) { Add(frames, speed, heading, 0); }
  // Mode 5: straight to (x, y) in `frames`, facing down.
  void To(float x, float y) {
    const int s = Add(kHomingFrames, 0.0f, -1.0f, 5);
    t_->turn[s] = x;
    t_->moveTurn[s] = y;
  }
  void Sway(int16_t frames, float heading) { Add(frames, kSwaySpeed, heading, 0); }
  void Rest(int16_t frames) { Add(frames, 0.0f, -1.0f, 0); }
  void JumpTo(int step) { t_->length[next_++] = static_cast<int16_t>(-step); }
  int Next() const { return next_; }

 private:
  int Add(int16_t frames, float speed, float heading, int16_t mode) {
    const int s = next_++;
    t_->length[s] = frames;
    t_->speed[s] = speed;
    t_->moveAngle[s] = heading;
    t_->angle[s] = kDown;
    t_->motionMode[s] = mode;
    t_->scriptId[s] = f_.script;
    t_->spriteKind[s] = f_.sprite;
    t_->hittable[s] = 1;
    return s;
  }

  EnemyTemplate* t_;
  const FormSpec& f_;
  int next_ = 0;
};

// Sway about the place from step `first` on, back to `first` for ever.
void SwayLoop(Steps& s) {
  const int first = s.Next();
  s.Sway(kSwayFrames, kRight);
  s.Sway(kSwayFrames, kLeft);
  s.JumpTo(first);
}

EnemyTemplate Form(const FormSpec& f) {
  EnemyTemplate t;
  std::memset(&t, 0, sizeof t);
  t.used = 1;
  t.alpha = 1.0f;
  t.scale = 1.0f;
  t.x = f.x;
  t.y = f.y;
  t.hp = kBodyHp;
  t.itemValue = 320;
  t.score = 5000;
  Steps s(&t, f);
  switch (f.route) {
    case Route::kFromAbove:
      s.Straight(100, 2.0f, kDown);  // (320, -100) to (320, 100)
      SwayLoop(s);
      break;
    case Route::kFromHigh:
      s.Straight(150, 2.0f, kDown);  // (320, -200) to (320, 100)
      SwayLoop(s);
      break;
    case Route::kFromRight:
      s.Straight(100, 3.0f, std::atan2(-180.0f, -240.0f) + 2.0f * 3.1415927f);
      s.Rest(20);
      SwayLoop(s);
      break;
    case Route::kSpawned:
      s.Entry();
      s.To(f.x, f.y);
      SwayLoop(s);
      break;
    case Route::kTwoPlaces:
      s.Entry();
      s.To(f.x, f.y);
      SwayLoop(s);
      s.Rest(1);  // step 5: never reached
      s.Entry();  // step 6
      s.To(f.x2, f.y2);
      SwayLoop(s);
      break;
    case Route::kLongRounds: {
      s.Entry();
      s.To(f.x, f.y);
      const int first = s.Next();
      for (int k = 0; k < 8; ++k) s.Sway(kSwayFrames / 2, k % 2 == 0 ? kRight : kLeft);
      s.Rest(20);
      s.Rest(40);  // step 11
      s.Rest(20);  // step 12
      s.JumpTo(first);
      break;
    }
    case Route::kFromAboveReentered:
      s.Straight(100, 2.0f, kDown);
      SwayLoop(s);  // steps 1-3
      s.Entry();    // step 4
      s.To(f.x2, f.y2);
      SwayLoop(s);
      break;
    case Route::kPassedThrough:
      s.Entry();
      s.To(f.x, f.y);
      s.Entry();  // step 2
      s.To(f.x2, f.y2);
      SwayLoop(s);
      break;
    case Route::kFallingIn:
      s.Straight(kFallFrames, kFallSpeed, kDown);
      s.To(f.x, f.y);
      SwayLoop(s);
      break;
  }
  return t;
}

// Follows the steps from `entry` as stage play does, for two rounds of the 20 steps: the steps
// visited, or an empty list when the form ends (a 0-length step or a step out of range).
std::vector<int> Visited(const EnemyTemplate& t, int entry) {
  std::vector<int> seen;
  int s = entry;
  for (int guard = 0; guard < 2 * static_cast<int>(kTemplateSteps); ++guard) {
    if (s < 0 || s >= static_cast<int>(kTemplateSteps) || t.length[s] <= 0) return {};
    seen.push_back(s);
    int n = s + 1;
    if (n < static_cast<int>(kTemplateSteps) && t.length[n] < 0) n = -t.length[n];
    s = n;
  }
  return seen;
}

const std::vector<FormSpec>& FormsOf(int stage) {
  if (stage == 4) return Stage5Forms();
  return stage == 5 ? Stage6Forms() : kForms[stage];
}

const std::vector<FormNeed>& NeedsOf(int stage) {
  if (stage == 4) return Stage5Needs();
  return stage == 5 ? Stage6Needs() : kNeeds[stage];
}

}  // namespace

void WriteBossForms(int stage, EnemyTemplate* table) {
  if (stage < 0 || stage >= static_cast<int>(kStageCount)) return;
  for (const FormSpec& f : FormsOf(stage)) table[kTimelineTemplates + f.kind] = Form(f);
}

std::vector<std::string> BossFormProblems(int stage, const EnemyTemplate* table) {
  std::vector<std::string> problems;
  if (stage < 0 || stage >= static_cast<int>(kStageCount)) return problems;
  for (const FormNeed& n : NeedsOf(stage)) {
    const int record = static_cast<int>(kTimelineTemplates) + n.kind;
    const EnemyTemplate& t = table[record];
    const std::string name =
        "boss form " + std::to_string(record) + " from step " + std::to_string(n.entry) + ": ";
    if (t.used == 0) {
      problems.push_back(name + "no record");
      continue;
    }
    if (t.hp < 10000) problems.push_back(name + "not a boss body");
    const std::vector<int> seen = Visited(t, n.entry);
    if (seen.empty()) {
      problems.push_back(name + "its steps run out");
      continue;
    }
    if (n.reshaped && t.length[n.entry] > kLongestEntry)
      problems.push_back(name + "its entry step lasts too long");
    bool waited = n.waited < 0, avoided = true, deathScript = false, unhittable = false;
    for (int s : seen) {
      waited |= s == n.waited;
      avoided &= s != n.avoided;
      deathScript |= t.deathScriptId[s] != 0;
      unhittable |= t.hittable[s] == 0;
    }
    if (deathScript) problems.push_back(name + "a death script");
    if (unhittable) problems.push_back(name + "a step that cannot be hit");
    if (!waited) problems.push_back(name + "never reaches step " + std::to_string(n.waited));
    if (!avoided) problems.push_back(name + "comes back to step " + std::to_string(n.avoided));
  }
  return problems;
}

}  // namespace mkdata
