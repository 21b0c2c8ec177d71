// Scripts 181 to 205: ring patterns that change with the hundreds of frames, a charging beam,
// spawn points circling the enemy or a point of the field, rings with gaps, a fan of spawns put
// into a later step at once, and a five-part formation rebuilt in the fixed slots 1 to 5. Id 188
// has no rules.
#include <cmath>

#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

constexpr float kHalfTurn = 3.1415927f;
constexpr float kDown = 1.5707964f;

float Whole(int value) { return static_cast<float>(value); }

// A rule with one guard, `every period +death`.
bool EveryOrDeath(C c, int period) { return c.Rule(1, c.OrDeath(c.Every(period))); }

// The point (cx + rx cos a, cy + ry sin a) for a whole number of degrees a.
ScriptPoint OnEllipse(float cx, float cy, float rx, float ry, int degrees) {
  const double a = Deg(degrees);
  return {static_cast<float>(cx + rx * std::cos(a)), static_cast<float>(cy + ry * std::sin(a))};
}

// ---- 181, 182: a kind-132/133 enemy along the heading and two ring patterns along the heading,
// one in the even hundreds of frames and the other in the odd ones.
struct HeadingRing {
  int period;
  int n;
  int kind;
};
struct AlternatingRings {
  int spawnPeriod;
  int spawnKind;
  float v;
  HeadingRing first;   // (t div 100) mod 2 = `firstHalf`
  HeadingRing second;  // the other half
};
void AlternatingRingsRule(C c, const AlternatingRings& p, int firstHalf) {
  if (!EveryOrDeath(c, p.spawnPeriod)) return;
  SpawnHere(c, p.spawnKind, c.heading);
  const HeadingRing* rings[] = {&p.first, &p.second};
  const int halves[] = {firstHalf, 1 - firstHalf};
  for (int i = 0; i < 2; ++i)
    if (c.Periods(100, 2, halves[i]) && c.Every(rings[i]->period))
      RingOf(c, rings[i]->n, rings[i]->kind, p.v, c.heading, true);
}
constexpr AlternatingRings k181[] = {
    {4, 132, 2.2f, {8, 4, 11}, {20, 9, 5}},
    {4, 132, 2.2f, {8, 9, 11}, {20, 12, 5}},
    {3, 132, 2.4f, {9, 18, 11}, {18, 18, 5}},
    {2, 132, 2.6f, {8, 20, 13}, {16, 20, 5}},
};
AlternatingRings As182(const AlternatingRings& p, int spawnKind) {
  AlternatingRings q = p;
  q.spawnKind = spawnKind;
  return q;
}
void S181D0(C c) { AlternatingRingsRule(c, k181[0], 0); }
void S181D1(C c) { AlternatingRingsRule(c, k181[1], 0); }
void S181D2(C c) { AlternatingRingsRule(c, k181[2], 0); }
void S181D3(C c) { AlternatingRingsRule(c, k181[3], 0); }
void S182D0(C c) { AlternatingRingsRule(c, k181[0], 1); }
void S182D1(C c) { AlternatingRingsRule(c, As182(k181[1], 133), 1); }
void S182D2(C c) { AlternatingRingsRule(c, As182(k181[2], 133), 1); }
void S182D3(C c) { AlternatingRingsRule(c, As182(k181[3], 133), 1); }

// ---- 183: a beam along the facing: its sprite enemy charges until t 30, then flickers between
// two kinds above a row of motionless bullets of life 1; the charge sounds at t 10.
void S183D0(C c) {
  if (c.Rule(1, true)) {
    const ScriptPoint sprite = c.Pt(230, c.Facing());
    if (c.t < 30) {
      c.E({.kind = 134, .at = sprite, .theta = c.Facing(), .mu = c.Facing()});
    } else {
      const int kind = c.t % 2 == 0 ? 135 : 136;
      c.E({.kind = kind, .at = sprite, .theta = c.Facing(), .mu = c.Facing()});
      for (int k = -20; k < 20; ++k)
        c.B({.kind = 21, .v = 0, .at = 0, .life = 1, .o = c.Pt(Whole(260 + 12 * k), c.Facing())});
    }
  }
  if (c.Rule(2, c.At(10))) c.SE(14);
}

// ---- 184: two kind-137 enemies at fixed points with an effect on each.
void S184D0(C c) {
  if (!c.Rule(1, c.At(90))) return;
  c.E({.kind = 137, .at = {290, 100}, .theta = kDown, .mu = kDown});
  c.E({.kind = 137, .at = {340, 100}, .theta = kDown, .mu = kDown});
  c.FX(4, {290, 100});
  c.FX(4, {340, 100});
}

// ---- 185: kind-138 enemies opening out from a fixed point, then the same two effects.
void Script185(C c, int from, int to, int step) {
  if (!c.Rule(1, c.At(5))) return;
  for (int a = from; a < to; a += step)
    c.E({.kind = 138, .at = {320, 100}, .theta = Deg(a), .mu = Deg(a)});
  c.FX(4, {290, 100});
  c.FX(4, {340, 100});
}
void S185D0(C c) { Script185(c, 30, 180, 30); }
void S185D1(C c) { Script185(c, 15, 190, 25); }
void S185D2(C c) { Script185(c, 10, 190, 20); }
void S185D3(C c) { Script185(c, 30, 165, 15); }

// ---- 186: kind-143 enemies from a point running round an ellipse about (320, 200) at 15
// degrees a frame.
void Script186(C c, int period, float ry) {
  if (!EveryOrDeath(c, period)) return;
  c.E({.kind = 143, .at = OnEllipse(320, 200, 200, ry, 15 * c.t), .theta = Deg(90), .mu = Deg(90)});
  c.SE(12);
}
void S186D0(C c) { Script186(c, 20, 40); }
void S186D1(C c) { Script186(c, 20, 50); }
void S186D3(C c) { Script186(c, 15, 80); }

// ---- 187: one fixed ring of long-lived kind-12 bullets at t 38.
void Script187(C c, int n, float v) {
  if (c.Rule(1, c.At(38))) RingOf(c, n, 12, v, Deg(0), true, 2000);
}
void S187D0(C c) { Script187(c, 4, 2); }
void S187D1(C c) { Script187(c, 6, 2); }
void S187D2(C c) { Script187(c, 9, 2.4f); }
void S187D3(C c) { Script187(c, 12, 2.4f); }

// ---- 189: kind-140 enemies from a point circling the middle of the field.
void Script189(C c, int period, int degreesPerFrame) {
  if (!c.Rule(1, c.Every(period))) return;
  const ScriptPoint p = OnEllipse(320, 240, 200, 200, degreesPerFrame * c.t);
  c.E({.kind = 140, .at = p, .theta = Deg(90), .mu = Deg(90)});
  c.FX(12, p);
}
void S189D0(C c) { Script189(c, 10, 4); }
void S189D2(C c) { Script189(c, 6, 5); }

// ---- 190: turrets from a point circling the enemy at 6 degrees a frame, aimed from there,
// and on a longer period a ring at the player from the same point.
struct CirclingTurrets {
  int period;
  float radius;
  int ringPeriod;
  int n;
  int kind;
  float v;
};
void Script190(C c, const CirclingTurrets& p) {
  if (!EveryOrDeath(c, p.period)) return;
  const ScriptPoint q = c.Pt(p.radius, Deg(6 * c.t));
  const float aimo = c.AimFrom(q);
  c.E({.kind = 142, .at = q, .theta = aimo, .mu = aimo});
  if (!c.Every(p.ringPeriod)) return;
  for (int k = 0; k < p.n; ++k) c.B({.kind = p.kind, .v = p.v, .at = Ring(aimo, p.n, k), .o = q});
}
void S190D0(C c) { Script190(c, {5, 40, 10, 6, 2, 2.4f}); }
void S190D1(C c) { Script190(c, {5, 50, 10, 10, 4, 2.4f}); }
void S190D2(C c) { Script190(c, {4, 50, 8, 15, 4, 2.4f}); }
void S190D3(C c) { Script190(c, {3, 60, 6, 15, 6, 2}); }

// ---- 191: kind-141 enemies from a point circling the enemy at 6 degrees a frame.
void Script191(C c, int period, float radius) {
  if (!c.Rule(1, c.Every(period))) return;
  const ScriptPoint q = c.Pt(radius, Deg(6 * c.t));
  c.E({.kind = 141, .at = q, .theta = Deg(90), .mu = Deg(90)});
  c.FX(12, q);
}
void S191D0(C c) { Script191(c, 15, 40); }
void S191D1(C c) { Script191(c, 12, 40); }
void S191D2(C c) { Script191(c, 10, 60); }
void S191D3(C c) { Script191(c, 8, 80); }

// ---- 192: a kind-152 enemy below the enemy, left and right in turn, and a sound.
void Script192(C c, int period) {
  if (!EveryOrDeath(c, period)) return;
  const float dx = c.t % (2 * period) == 0 ? -26.0f : 26.0f;
  c.E({.kind = 152, .at = {c.x + dx, c.y + 40}, .theta = kDown, .mu = kDown});
  c.SE(12);
}
void S192D0(C c) { Script192(c, 30); }
void S192D1(C c) { Script192(c, 25); }
void S192D2(C c) { Script192(c, 20); }
void S192D3(C c) { Script192(c, 15); }

// ---- 193: a pair of kind-153 enemies to either side, each sent in a drawn direction.
void Script193(C c, int period) {
  if (!EveryOrDeath(c, period)) return;
  const float r1 = c.RndDeg(-60, 60);
  c.E({.kind = 153, .at = {c.x + 50, c.y}, .theta = r1, .mu = r1});
  const float r2 = c.RndDeg(120, 240);
  c.E({.kind = 153, .at = {c.x - 50, c.y}, .theta = r2, .mu = r2});
}
void S193D0(C c) { Script193(c, 40); }
void S193D1(C c) { Script193(c, 30); }
void S193D2(C c) { Script193(c, 20); }

// ---- 194: a ring at the player with gaps: pass k of the ring fires only when the variant's
// test of k holds.
struct GappedRing {
  int period;
  int step;  // degrees between passes
  bool (*fires)(int k);
  int kind;
};
void Script194(C c, const GappedRing& p) {
  if (!EveryOrDeath(c, p.period)) return;
  int k = 0;
  for (int a = 0; a < 360; a += p.step, ++k)
    if (p.fires(k)) c.B({.kind = p.kind, .v = 2.4f, .at = c.aim + Deg(a)});
}
void S194D0(C c) {
  Script194(c, {50, 10, [](int k) { return (k / 6) % 2 == 0; }, 2});
}
void S194D1(C c) {
  Script194(c, {40, 10, [](int k) { return (k / 4) % 2 == 0; }, 2});
}
void S194D2(C c) {
  Script194(c, {30, 5, [](int k) { return (k / 6) % 3 != 0; }, 2});
}
void S194D3(C c) {
  Script194(c, {30, 5, [](int k) { return (k / 6) % 2 == 1 || k % 2 == 0; }, 4});
}

// ---- 195: two mirrored streams from beside the enemy, turning 4 degrees a frame in opposite
// senses; no guard.
void S195D0(C c) {
  if (!c.Rule(1, true)) return;
  c.B({.kind = 12,
       .v = 4,
       .at = Deg(4 * c.t),
       .spinAtAngle = true,
       .o = ScriptPoint{c.x + 100, c.y - 50}});
  c.B({.kind = 12,
       .v = 4,
       .at = Deg(4 * (45 - c.t)),
       .spinAtAngle = true,
       .o = ScriptPoint{c.x - 100, c.y - 50}});
}

// ---- 196: kind-157 escorts released down either side (and, on d2, one behind) at t 10.
void Escort157(C c, float dx, float dy, int degrees) {
  c.E({.kind = 157, .at = {c.x + dx, c.y + dy}, .theta = Deg(degrees), .mu = Deg(degrees)});
}
void S196D0(C c) {
  if (!c.Rule(1, c.At(10))) return;
  Escort157(c, 60, 50, 60);
  Escort157(c, -60, 50, 120);
}
void S196D2(C c) {
  if (!c.Rule(1, c.At(10))) return;
  Escort157(c, 60, 50, 60);
  Escort157(c, -60, 50, 120);
  Escort157(c, 0, -30, 270);
}

// ---- 197: kind-158 enemies sent at the player and fanned round that line.
void Script197(C c, int period, Degrees offsets) {
  if (!EveryOrDeath(c, period)) return;
  for (int b : offsets) SpawnHere(c, 158, c.aim + Deg(b));
}
void S197D0(C c) { Script197(c, 70, {0}); }
void S197D1(C c) { Script197(c, 60, {0, 30, -30}); }
void S197D2(C c) { Script197(c, 50, {0, 30, -30}); }
void S197D3(C c) { Script197(c, 40, {0, 20, -20, 40, -40}); }

// ---- 198: two fans of kind-159 enemies at t 10; the right-hand fan goes into step 4 at once.
struct TwoFans {
  int leftTo;     // the left fan runs 200..leftTo, exclusive
  int rightDown;  // the right fan runs 340 down while above this
  int step;
};
void Script198(C c, const TwoFans& p) {
  if (!c.Rule(1, c.At(10))) return;
  for (int a = 200; a < p.leftTo; a += p.step)
    c.E({.kind = 159, .at = {c.x - 100, c.y - 50}, .theta = Deg(a), .mu = Deg(a)});
  for (int a = 340; a > p.rightDown; a -= p.step)
    c.SetSpawnedStep(c.E({.kind = 159, .at = {c.x + 100, c.y - 50}, .theta = Deg(a), .mu = Deg(a)}),
                     4);
}
void S198D0(C c) { Script198(c, {260, 280, 20}); }
void S198D1(C c) { Script198(c, {270, 270, 14}); }
void S198D2(C c) { Script198(c, {272, 268, 12}); }
void S198D3(C c) { Script198(c, {280, 260, 10}); }

// ---- 199: kind-12 bullets thrown backwards, to either side of the reverse facing.
void Script199(C c, int period, Degrees offsets) {
  if (!c.Rule(1, c.Every(period))) return;
  for (int b : offsets)
    c.B({.kind = 12, .v = 3, .at = c.Facing() + kHalfTurn + Deg(b), .spinAtAngle = true});
}
void S199D0(C c) { Script199(c, 15, {10, -10}); }
void S199D3(C c) { Script199(c, 12, {10, -10, -20, 20}); }

// ---- 200: a sound every 8 frames.
void S200D0(C c) {
  if (EveryOrDeath(c, 8)) c.SE(11);
}

// ---- 201: the five-part formation rebuilt in slots 1 to 5, whatever they hold.
void Part201(C c, float x, int slot) {
  c.E({.kind = 128, .at = {x, 120}, .theta = 0, .mu = kDown, .slot = slot});
}
void S201D0(C c) {
  if (!EveryOrDeath(c, 8)) return;
  Part201(c, 270, 1);
  Part201(c, 370, 2);
  c.SetSlotStep(2, 5);
  const float sides[] = {320, 220, 420};
  for (int slot = 3; slot <= 5; ++slot) {
    Part201(c, sides[slot - 3], slot);
    c.SetSlotStep(slot, 10);
    c.SetSlotHp(slot, 100);
  }
  c.SE(11);
}

// ---- 202: a long-lived ring along the heading; the enemy in slot 1 fires other kinds.
struct SlotRing {
  int period;
  int n;
  int test;    // t mod test = 0 picks the slower bullet
  float slow;  // speed when the test holds
  float fast;  // otherwise
};
void Script202(C c, const SlotRing& p) {
  if (!EveryOrDeath(c, p.period)) return;
  const bool slow = c.t % p.test == 0;
  const bool first = c.slot == 1;
  const int kind = slow ? (first ? 4 : 3) : (first ? 6 : 5);
  RingOf(c, p.n, kind, slow ? p.slow : p.fast, c.heading, false, 800);
}
void S202D0(C c) { Script202(c, {8, 12, 16, 3.4f, 4}); }
void S202D1(C c) { Script202(c, {5, 15, 10, 3.6f, 4.2f}); }
void S202D2(C c) { Script202(c, {5, 20, 10, 4, 4.6f}); }

// ---- 203: a kind-148 enemy 40 degrees off the line to the player, to each side in turn.
void S203D0(C c) {
  if (!c.Rule(1, c.Every(40))) return;
  SpawnHere(c, 148, c.t % 80 == 0 ? c.aim + Deg(40) : c.aim - Deg(40));
}

// ---- 204: a kind-149 enemy along the heading with an effect.
void Script204(C c, int period) {
  if (!c.Rule(1, c.Every(period))) return;
  c.FX(25, c.Here());
  SpawnHere(c, 149, c.heading);
}
void S204D0(C c) { Script204(c, 12); }
void S204D1(C c) { Script204(c, 10); }
void S204D2(C c) { Script204(c, 8); }

// ---- 205: an effect every 16 frames; at t 10 a kind-161 enemy below, in drawn directions
// (the move angle drawn first).
void S205D0(C c) {
  if (c.Rule(1, c.Every(16))) c.FX(24, c.Here());
  if (!c.Rule(2, c.At(10))) return;
  const float mu = c.RndDeg(0, 360);
  const float theta = c.RndDeg(0, 360);
  c.E({.kind = 161, .at = {c.x, c.y + 50}, .theta = theta, .mu = mu});
}

// clang-format off
constexpr ScriptBody kRows[25][kScriptDifficulties] = {
    {S181D0,  S181D1,  S181D2,  S181D3},
    {S182D0,  S182D1,  S182D2,  S182D3},
    {S183D0,  S183D0,  S183D0,  S183D0},
    {S184D0,  S184D0,  S184D0,  S184D0},
    {S185D0,  S185D1,  S185D2,  S185D3},
    {S186D0,  S186D1,  S186D1,  S186D3},
    {S187D0,  S187D1,  S187D2,  S187D3},
    {nullptr, nullptr, nullptr, nullptr},
    {S189D0,  nullptr, S189D2,  nullptr},
    {S190D0,  S190D1,  S190D2,  S190D3},
    {S191D0,  S191D1,  S191D2,  S191D3},
    {S192D0,  S192D1,  S192D2,  S192D3},
    {S193D0,  S193D1,  S193D2,  S193D1},
    {S194D0,  S194D1,  S194D2,  S194D3},
    {S195D0,  nullptr, nullptr, nullptr},
    {S196D0,  S196D0,  S196D2,  S196D2},
    {S197D0,  S197D1,  S197D2,  S197D3},
    {S198D0,  S198D1,  S198D2,  S198D3},
    {S199D0,  S199D0,  S199D0,  S199D3},
    {S200D0,  S200D0,  S200D0,  S200D0},
    {S201D0,  S201D0,  S201D0,  nullptr},
    {S202D0,  S202D1,  S202D2,  nullptr},
    {S203D0,  S203D0,  S203D0,  S203D0},
    {S204D0,  S204D1,  S204D2,  S204D2},
    {S205D0,  S205D0,  S205D0,  S205D0},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts181To205 = {181, 25, kRows};
