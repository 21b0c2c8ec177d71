#include "tools/mkdata/stage_waves.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/data/enemy_kind_table.h"

namespace mkdata {
namespace {

constexpr float kRadPerDeg = 0.017453292f;
// By the angle rule of a step's entry, a negative angle leaves the enemy's angle as it is.
constexpr float kKeep = -1.0f;
constexpr float kCentreX = 320.0f;
constexpr int16_t kFlash = 13;  // a short flash where a step begins
constexpr int16_t kRing = 21;   // a ring where an enemy fades in

// Behaviour scripts of the waves' own enemies: a few bullets at a time, aimed or ringed, whose
// variants fire more of them on the harder difficulties. Each runs in one or two steps where
// the enemy is well inside the field, so a wave fires a volley or a few and then leaves.
constexpr int16_t kAimed = 1;    // one bullet at the ship every 40 frames; a fan on the harder ones
constexpr int16_t kSpray = 4;    // two small rings turned on the ship, every 50 frames
constexpr int16_t kFan = 6;      // a fan and one fast bullet at the ship, every 50 frames
constexpr int16_t kAhead = 18;   // one bullet along the facing, every 30 (harder: 25) frames
constexpr int16_t kFlower = 19;  // a ring and five aimed sprays, every 60 (hardest: 50) frames

float Rad(float degrees) { return degrees < 0.0f ? kKeep : degrees * kRadPerDeg; }

int16_t Frames(float frames) { return static_cast<int16_t>(std::max(1.0f, std::round(frames))); }

// A record of sprite kind `kind` at (x, y) whose hit points, items and score follow its size.
EnemyTemplate Enemy(int16_t kind, float x, float y, float toughness, int stage) {
  EnemyTemplate t;
  std::memset(&t, 0, sizeof(t));
  t.alpha = 1.0f;
  t.scale = 1.0f;
  t.x = x;
  t.y = y;
  t.used = 1;
  for (uint32_t s = 0; s < kTemplateSteps; ++s) {
    t.spriteKind[s] = kind;
    t.hittable[s] = 1;
  }
  const EnemyKind k = EnemyKindTableRow(kind);
  const int area = k.w * k.h;
  int hp = 12, score = 100;
  t.itemValue = 1;
  if (area > 7500) {
    hp = 600, score = 3000, t.itemValue = 205;
  } else if (area > 2600) {
    hp = 80, score = 600, t.itemValue = 4;
  }
  t.hp = static_cast<int32_t>(std::round(static_cast<float>(hp) * toughness));
  t.score = static_cast<int16_t>(score + score / 5 * stage);
  return t;
}

// Motion mode 0: `speed` along `heading`, facing `facing` (degrees; negative keeps the
// enemy's own), both turning by the given degrees a frame.
void Go(EnemyTemplate* t, int s, int16_t length, float speed, float heading, float facing,
        float turn = 0.0f, float moveTurn = 0.0f) {
  t->length[s] = length;
  t->motionMode[s] = 0;
  t->speed[s] = speed;
  t->moveAngle[s] = Rad(heading);
  t->angle[s] = Rad(facing);
  t->turn[s] = turn * kRadPerDeg;
  t->moveTurn[s] = moveTurn * kRadPerDeg;
}

// Motion mode 4 (facing the way it flies) or 5 (facing `facing`): to (x, y) in `length` frames.
void FlyTo(EnemyTemplate* t, int s, int16_t length, float x, float y, int mode,
           float facing = 0.0f) {
  t->length[s] = length;
  t->motionMode[s] = static_cast<int16_t>(mode);
  t->turn[s] = x;
  t->moveTurn[s] = y;
  t->angle[s] = Rad(facing);
}

// Motion modes 1-3: homing on the ship by at most `limit` degrees a frame; `spin` turns the
// facing (mode 3) or the heading (mode 2) by degrees a frame.
void Home(EnemyTemplate* t, int s, int16_t length, float speed, int mode, float limit,
          float spin = 0.0f) {
  Go(t, s, length, speed, kKeep, kKeep);
  t->motionMode[s] = static_cast<int16_t>(mode);
  if (mode == 2) {
    t->turn[s] = limit * kRadPerDeg;
    t->moveTurn[s] = spin * kRadPerDeg;
  } else {
    t->moveTurn[s] = limit * kRadPerDeg;
    t->turn[s] = spin * kRadPerDeg;
  }
}

void Jump(EnemyTemplate* t, int s, int to) { t->length[s] = static_cast<int16_t>(-to); }

void DrawnBy(EnemyTemplate* t, uint8_t pass) {
  for (uint32_t s = 0; s < kTemplateSteps; ++s) t->drawPass[s] = pass;
}

}  // namespace

int TemplateLifetime(const EnemyTemplate& t) {
  int frames = 0;
  int s = 0;
  for (uint32_t guard = 0; guard < kTemplateSteps && t.length[s] != 0; ++guard) {
    frames += std::max(0, static_cast<int>(t.length[s])) + 1;
    int next = s + 1;
    if (next >= static_cast<int>(kTemplateSteps)) break;
    if (t.length[next] < 0) next = -t.length[next];
    if (next >= static_cast<int>(kTemplateSteps)) break;
    s = next;
  }
  return frames;
}

void Timeline::Add(EnemyTemplate t, int gap) {
  int spawnAt = time_ + gap;
  if (lead_ >= 0) {  // the wave's first enemy
    t.delay = static_cast<int16_t>(lead_);
    spawnAt = lead_ > 10000 ? std::max(time_, clearAt_) + lead_ - 10000 : time_ + lead_;
    lead_ = -1;
  } else {
    t.delay = static_cast<int16_t>(gap);
  }
  time_ = spawnAt;
  clearAt_ = std::max(clearAt_, spawnAt + TemplateLifetime(t));
  records_.push_back(t);
}

void Timeline::Line(int count) {
  const float weave = (wave_++ % 2 == 0 ? 1.5f : -1.5f);
  const int16_t kind = NextSmall();
  for (int i = 0; i < count; ++i) {
    const float x = 140.0f + (static_cast<float>(i) + 0.5f) * 360.0f / static_cast<float>(count);
    EnemyTemplate t = Enemy(kind, x, -30.0f, style_.toughness, style_.stage);
    Go(&t, 0, Frames(50.0f / style_.speed), Speed(2.0f), 90.0f, 0.0f);
    Go(&t, 1, 60, Speed(1.6f), kKeep, kKeep, 0.0f, weave);
    Go(&t, 2, 60, Speed(1.6f), kKeep, kKeep, 0.0f, -weave);
    // Every other enemy skips the second weave.
    if (i % 2 == 0)
      Jump(&t, 3, 5);
    else
      Go(&t, 3, 60, Speed(1.6f), kKeep, kKeep, 0.0f, weave);
    Go(&t, 4, 60, Speed(1.6f), kKeep, kKeep, 0.0f, -weave);
    Go(&t, 5, 220, Speed(2.4f), 90.0f, 0.0f);
    t.scriptId[1] = t.scriptId[4] = kAimed;
    Add(t, 0);
  }
}

void Timeline::Vee(int count) {
  ++wave_;
  count |= 1;
  const int centre = count / 2;
  const int16_t kind = NextSmall();
  for (int i = 0; i < count; ++i) {
    const int off = i - centre, depth = centre - std::abs(off);
    const float x = kCentreX + 36.0f * static_cast<float>(off);
    EnemyTemplate t =
        Enemy(i == centre ? NextMedium() : kind, x,
              -30.0f - 24.0f * static_cast<float>(std::abs(off)), style_.toughness, style_.stage);
    Go(&t, 0, 25, Speed(2.0f), 90.0f, 0.0f);
    FlyTo(&t, 1, Frames(60.0f / style_.speed), x + 10.0f * static_cast<float>(off),
          80.0f + 18.0f * static_cast<float>(depth), 4);
    Go(&t, 2, 150, 0.0f, 90.0f, 0.0f);
    t.stepEffect[2] = kFlash;
    // The centre rings; every other one beside it fires at the ship.
    if (i == centre || off % 2 != 0) t.scriptId[2] = i == centre ? kSpray : kAimed;
    Go(&t, 3, 200, Speed(2.2f), off < 0 ? 200.0f : off > 0 ? 340.0f : 270.0f, 0.0f);
    Add(t, 0);
  }
}

void Timeline::Column(int count, float x) {
  ++wave_;
  const int16_t kind = NextSmall();
  for (int i = 0; i < count; ++i) {
    EnemyTemplate t = Enemy(kind, x, -30.0f, style_.toughness, style_.stage);
    Go(&t, 0, Frames(40.0f / style_.speed), Speed(2.5f), 90.0f, 90.0f);
    Home(&t, 1, 70, Speed(2.5f), 1, 1.2f);
    t.scriptId[1] = kFan;
    Go(&t, 2, 180, Speed(3.0f), kKeep, kKeep);
    Add(t, i == 0 ? 0 : 14);
  }
}

void Timeline::Pincer(int pairs) {
  ++wave_;
  const int16_t kind = NextSmall();
  for (int p = 0; p < pairs; ++p) {
    for (int side = 0; side < 2; ++side) {
      const float heading = side == 0 ? 0.0f : 180.0f;
      EnemyTemplate t =
          Enemy(kind, side == 0 ? 110.0f : 530.0f, 60.0f + 30.0f * static_cast<float>(p % 4),
                style_.toughness, style_.stage);
      Go(&t, 0, 40, Speed(2.0f), heading, 0.0f, 12.0f);
      Home(&t, 1, 80, Speed(2.0f), 3, 1.0f, 12.0f);
      t.scriptId[1] = kAhead;
      Go(&t, 2, 200, Speed(2.6f), kKeep, kKeep, 12.0f);
      Add(t, side == 0 && p > 0 ? 20 : 0);
    }
  }
}

void Timeline::Curtain(int count) {
  ++wave_;
  const int columns = std::min(count, 6);
  const int16_t kind = NextSmall();
  for (int i = 0; i < count; ++i) {
    const int row = i / columns, column = i % columns;
    const float x = columns == 1 ? kCentreX
                                 : 150.0f + static_cast<float>(column) * 340.0f /
                                                static_cast<float>(columns - 1);
    EnemyTemplate t =
        Enemy(kind, x, 60.0f + 50.0f * static_cast<float>(row), style_.toughness, style_.stage);
    t.alpha = 0.0f;
    t.scale = 0.3f;
    DrawnBy(&t, 1);
    Go(&t, 0, 40, Speed(0.3f), 90.0f, 0.0f);
    t.alphaRate[0] = 1.0f / 40.0f;
    t.scaleRate[0] = 0.7f / 40.0f;
    t.hittable[0] = 0;
    t.stepEffect[0] = kRing;
    Go(&t, 1, 60, Speed(0.8f), 90.0f, 0.0f);
    t.scriptId[1] = kAimed;
    const float fan = 90.0f - (x - kCentreX) / 4.0f;  // the outer ones fan out most
    Go(&t, 2, 160, Speed(2.0f), fan, 0.0f);
    Go(&t, 3, 30, Speed(2.0f), kKeep, kKeep);
    t.alphaRate[3] = -1.0f / 30.0f;
    t.hittable[3] = 0;
    Add(t, i == 0 ? 0 : 4);
  }
}

void Timeline::Stream(int count, Side side) {
  ++wave_;
  const bool left = side == Side::kLeft;
  const float curve = left ? 0.25f : -0.25f;
  const int16_t kind = NextSmall();
  for (int i = 0; i < count; ++i) {
    const int16_t k = i % 4 == 3 ? NextMedium() : kind;
    EnemyTemplate t;
    if (style_.fromTop) {  // straight down the fast scroll, bending away from its side
      t = Enemy(k, left ? 170.0f : 470.0f, -30.0f, style_.toughness, style_.stage);
      Go(&t, 0, 1, Speed(2.4f), 90.0f, 90.0f);
      Home(&t, 1, 150, Speed(2.4f), 2, 3.0f, -curve);
    } else {
      t = Enemy(k, left ? 100.0f : 540.0f, 70.0f + 40.0f * static_cast<float>(wave_ % 3),
                style_.toughness, style_.stage);
      Go(&t, 0, 1, Speed(2.4f), left ? 0.0f : 180.0f, 90.0f);
      Home(&t, 1, 150, Speed(2.4f), 2, 3.0f, curve);
    }
    t.scriptId[1] = kAhead;
    Go(&t, 2, 120, Speed(2.8f), kKeep, kKeep);
    Add(t, i == 0 ? 0 : 12);
  }
}

void Timeline::Heavy(float x) {
  ++wave_;
  EnemyTemplate t = Enemy(NextLarge(), x, -70.0f, style_.toughness, style_.stage);
  DrawnBy(&t, 2);
  Go(&t, 0, 50, Speed(1.2f), 90.0f, 0.0f);
  FlyTo(&t, 1, 90, x, 130.0f, 5, 0.0f);
  Go(&t, 2, 120, 0.5f, 0.0f, 0.0f);
  Go(&t, 3, 120, 0.5f, 180.0f, 0.0f);
  Go(&t, 4, 120, 0.5f, 0.0f, 0.0f);
  for (int s = 2; s <= 4; ++s) t.stepEffect[s] = kFlash;
  t.scriptId[2] = kFan;
  t.scriptId[3] = kFlower;
  t.scriptId[4] = kSpray;
  Go(&t, 5, Frames(340.0f / style_.speed), Speed(1.4f), 90.0f, 0.0f);
  Add(t, 0);
}

void Timeline::Carrier(const CarrierChain& chain, float x) {
  if (chain.holds.empty()) return;
  ++wave_;
  // The scripts that run on death, once each, in the order they first hold.
  std::vector<int16_t> deaths;
  for (const ScriptCarrier& hold : chain.holds)
    if (hold.onDeath && std::find(deaths.begin(), deaths.end(), hold.scriptId) == deaths.end())
      deaths.push_back(hold.scriptId);
  if (deaths.empty()) deaths.push_back(0);
  const size_t room = kTemplateSteps - 3 - std::min<size_t>(deaths.size(), kTemplateSteps - 4);
  const size_t scripts = std::min({chain.holds.size(), kMaxChainedScripts, room});
  const ScriptCarrier& first = chain.holds[0];
  const bool above = first.fromAbove;
  EnemyTemplate t =
      Enemy(NextMedium(), x, above ? -160.0f : -40.0f, style_.toughness, style_.stage);
  // Weak, but out of reach of the shots until it leaves: each script has its full hold.
  t.hp = std::max(1, static_cast<int>(std::round(12.0f * style_.toughness)));
  // From above, most of the way down passes above the field.
  Go(&t, 0, above ? 70 : 30, Speed(2.0f), 90.0f, 90.0f);
  if (above) t.scriptId[0] = first.scriptId;
  FlyTo(&t, 1, 60, x, 140.0f, 4);
  int s = 2;
  for (size_t i = 0; i < scripts; ++i, ++s) {
    Go(&t, s, std::max<int16_t>(1, chain.holds[i].holdFrames), 0.0f, 90.0f, 90.0f);
    t.scriptId[s] = chain.holds[i].scriptId;
  }
  for (int h = 0; h < s; ++h) t.hittable[h] = 0;
  // The 80 frames of leaving are shared by the scripts that run on death, one step each.
  const int16_t part = static_cast<int16_t>(80 / deaths.size());
  for (int16_t id : deaths) {
    Go(&t, s, part, Speed(2.5f), 270.0f, kKeep);
    t.deathScriptId[s++] = id;
  }
  Add(t, 0);
}

}  // namespace mkdata
