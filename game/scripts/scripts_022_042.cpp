// Scripts 22 to 42: volleys of escorts and lines, walked spawn points, rows dropped in from
// above the field, bursts of turning rings, and shots from points beside the enemy.
#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

constexpr float kHalfPi = 1.5707964f;

float Times(float step, int k) { return step * static_cast<float>(k); }

// The two points 30 pixels to either side of the line to the player.
ScriptPoint BesideLeft(C c) { return c.Pt(30, c.aim + Deg(90)); }
ScriptPoint BesideRight(C c) { return c.Pt(30, c.aim - Deg(90)); }

// ---- 22: a star of kind-58 escorts along the facing, then lines of four on a finer star.
struct Star {
  int escortStep;
  int lineStep;
  float v;  // of each line's first bullet
};
void Script22(C c, const Star& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(10)))) return;
  for (int a = 0; a < 360; a += p.escortStep) SpawnHere(c, 58, c.Facing() + Deg(a));
  for (int a = 0; a < 360; a += p.lineStep)
    for (int k = 0; k < 4; ++k)
      c.B({.kind = 3, .v = p.v + Times(0.2f, k), .at = c.Facing() + Deg(a)});
}
void S22D0(C c) { Script22(c, {60, 36, 2}); }
void S22D1(C c) { Script22(c, {36, 20, 2}); }
void S22D2(C c) { Script22(c, {24, 15, 2}); }
void S22D3(C c) { Script22(c, {18, 12, 2.4f}); }

// ---- 23: one aimed kind-2 shot.
void Script23(C c, int period, float v) {
  if (c.Rule(1, c.OrDeath(c.Every(period)))) c.B({.kind = 2, .v = v, .at = c.aim});
}
void S23D0(C c) { Script23(c, 30, 3.6f); }
void S23D1(C c) { Script23(c, 25, 4); }
void S23D2(C c) { Script23(c, 20, 4); }
void S23D3(C c) { Script23(c, 20, 4.2f); }

// ---- 24: a kind-59 enemy thrown at the player from one of four columns below the enemy, the
// column moving on by one every period.
void Script24(C c, int period) {
  if (!c.Rule(1, c.Every(period))) return;
  const int column = (c.t % (4 * period)) / period;
  const ScriptPoint at = {c.x - 30 + static_cast<float>(20 * column), c.y + 20};
  c.E({.kind = 59, .at = at, .theta = c.aim, .mu = c.aim});
}
void S24D0(C c) { Script24(c, 10); }
void S24D1(C c) { Script24(c, 8); }
void S24D2(C c) { Script24(c, 5); }

// ---- 25: delayed lines from two fixed points below the enemy, angled from the enemy's aim.
void Script25(C c, Degrees sides, int count) {
  if (!c.Rule(1, c.OrDeath(c.Every(60)))) return;
  for (const ScriptPoint q : {ScriptPoint{c.x - 40, c.y + 20}, ScriptPoint{c.x + 40, c.y + 20}})
    for (int a : sides)
      for (int k = 0; k < count; ++k)
        c.B({.kind = 3, .v = 2.5f + Times(0.3f, k), .at = c.aim + Deg(a), .o = q, .timer = -3 * k});
}
void S25D0(C c) { Script25(c, {30, -30}, 3); }
void S25D1(C c) { Script25(c, {20, -20}, 4); }
void S25D2(C c) { Script25(c, {30, -30, 0}, 6); }

// ---- 26: a kind-60 enemy on every call.
void S26D0(C c) {
  if (c.Rule(1, true)) SpawnHere(c, 60);
}

// ---- 27: rows of kind-61 enemies dropped in from above the field.
void RowAbove(C c, int first, int spacing, int count) {
  for (int k = 0; k < count; ++k)
    c.E({.kind = 61,
         .at = {static_cast<float>(first + spacing * k), -30},
         .theta = kHalfPi,
         .mu = kHalfPi});
}
void S27D0(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(100)))) RowAbove(c, 145, 50, 8);
}
// Right half on every second period, left half between.
void Script27Halves(C c, int period) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  if (c.t % (2 * period) == 0)
    RowAbove(c, 340, 40, 5);
  else
    RowAbove(c, 140, 40, 5);
}
void S27D2(C c) { Script27Halves(c, 40); }
void S27D3(C c) { Script27Halves(c, 30); }

// ---- 28: a delayed line straight down, then a half ring over the lower half.
void Script28(C c, float lineV, int fanKind, float fanV) {
  if (!c.Rule(1, c.OrDeath(c.Every(25)))) return;
  for (int k = 0; k < 3; ++k)
    c.B({.kind = 1, .v = lineV + Times(0.3f, k), .at = Deg(90), .timer = -3 * k});
  for (int a = 0; a < 180; a += 18) c.B({.kind = fanKind, .v = fanV, .at = Deg(a)});
}
void S28D0(C c) { Script28(c, 3.5f, 2, 2.6f); }
void S28D2(C c) { Script28(c, 4.4f, 4, 4); }

// ---- 29: aimed spinning shots of rising speed.
void Script29(C c, int period, Speeds speeds) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  for (float v : speeds) c.B({.kind = 1, .v = v, .at = c.aim, .spinAtAngle = true});
}
void S29D1(C c) { Script29(c, 60, {3}); }
void S29D2(C c) { Script29(c, 60, {3, 3.2f, 3.4f}); }
void S29D3(C c) { Script29(c, 30, {3.2f, 3.4f, 3.6f, 3.8f}); }

// ---- 30: a stream of kind-62 enemies along the facing and, harder, a bent line of kind 12.
void S30D0(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(3)))) SpawnHere(c, 62, c.Facing());
}
void Script30(C c, int count, float bend) {
  if (c.Rule(1, c.OrDeath(c.Every(2)))) SpawnHere(c, 62, c.Facing());
  if (c.Rule(2, c.Every(6)))
    for (int k = 0; k < count; ++k)
      c.B({.kind = 12,
           .v = 3.2f - Times(0.2f, k),
           .at = c.Facing() + Times(bend, k),
           .spinAtAngle = true});
}
void S30D1(C c) { Script30(c, 3, 0.06f); }
void S30D2(C c) { Script30(c, 4, 0.1f); }
// The line's spin bends less than its directions.
void S30D3(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(2)))) {
    SpawnHere(c, 62, c.Facing());
    SpawnHere(c, 62, c.Facing() + 0.1f);
  }
  if (c.Rule(2, c.Every(6)))
    for (int k = 0; k < 6; ++k)
      c.B({.kind = 12,
           .v = 3.6f - Times(0.2f, k),
           .at = c.Facing() + Times(0.1f, k),
           .spin = c.Facing() + Times(0.08f, k)});
}

// ---- 31: in the first ten frames of every hundred, rings that turn and speed up with the
// frame (kind 3 on every fourth frame, kind 5 on the even frames between); a kind-20 enemy on
// its period outside those frames.
struct TurningRings {
  int n;
  int spacing;  // degrees between a ring's bullets
  float v;      // at m = 0
  int escortPeriod;
};
void TurningRing(C c, const TurningRings& p, int kind, int m) {
  for (int k = 0; k < p.n; ++k)
    c.B({.kind = kind, .v = p.v + Times(0.1f, m), .at = c.aim + Deg(m + p.spacing * k)});
}
void Script31(C c, const TurningRings& p) {
  const int m = c.t % 20;
  const bool burst = c.Burst(100, 10, 0);
  if (c.Rule(1, burst && c.Every(4))) TurningRing(c, p, 3, m);
  if (c.Rule(2, burst && c.Every(2) && c.t % 4 != 0)) TurningRing(c, p, 5, m);
  if (c.Rule(3, c.Every(p.escortPeriod) && !burst)) SpawnHere(c, 20, c.aim);
}
void S31D0(C c) { Script31(c, {6, 60, 2, 50}); }
void S31D1(C c) { Script31(c, {9, 40, 2, 40}); }
void S31D2(C c) { Script31(c, {12, 30, 2, 30}); }
void S31D3(C c) { Script31(c, {12, 30, 2.4f, 20}); }

// ---- 32: an aimed spinning fan of kind 12.
void Script32(C c, int period, float v, Degrees offsets) {
  if (c.Rule(1, c.OrDeath(c.Every(period)))) AimedAt(c, 12, v, offsets, true);
}
void S32D0(C c) { Script32(c, 50, 3, {0, 20, -20}); }
void S32D1(C c) { Script32(c, 40, 3.6f, {0, 18, -18}); }
void S32D2(C c) { Script32(c, 30, 4, {0, 15, -15, 30, -30}); }
void S32D3(C c) { Script32(c, 30, 4.6f, {0, 10, -10, 20, -20, 30, -30}); }

// ---- 33: a kind-53 escort backwards and a ring at the player.
struct BackRing {
  int period;
  int escortMove;  // degrees from the facing
  int n;
  float v;
};
void Script33(C c, const BackRing& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  c.E({.kind = 53,
       .at = c.Here(),
       .theta = c.Facing() + Deg(180),
       .mu = c.Facing() + Deg(p.escortMove)});
  RingOf(c, p.n, 3, p.v, c.aim);
}
void S33D0(C c) { Script33(c, {140, 150, 6, 2}); }
void S33D1(C c) { Script33(c, {140, 180, 10, 2}); }
void S33D2(C c) { Script33(c, {140, 180, 18, 2}); }
void S33D3(C c) { Script33(c, {80, 180, 24, 3}); }

// ---- 34: two parallel aimed shots from 10 pixels to either side of the facing.
void Script34(C c, int period, float v) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  c.B({.kind = 11, .v = v, .at = c.aim, .spinAtAngle = true, .o = c.Pt(10, c.Facing() + Deg(90))});
  c.B({.kind = 11, .v = v, .at = c.aim, .spinAtAngle = true, .o = c.Pt(10, c.Facing() - Deg(90))});
}
void S34D0(C c) { Script34(c, 60, 3.6f); }
void S34D1(C c) { Script34(c, 50, 3.6f); }
void S34D3(C c) { Script34(c, 30, 4.4f); }

// ---- 35: a kind-18 escort along the facing and, harder, a fixed ring.
void Script35(C c, int n, float v) {
  if (!c.Rule(1, c.OrDeath(c.Every(18)))) return;
  SpawnHere(c, 18, c.Facing());
  RingOf(c, n, 1, v, 0);
}
void S35D0(C c) { Script35(c, 0, 0); }
void S35D1(C c) { Script35(c, 6, 2); }
void S35D2(C c) { Script35(c, 12, 2); }
void S35D3(C c) { Script35(c, 18, 2.4f); }

// ---- 36: three aimed lines from each point beside the line to the player, each aimed from its
// own point; harder, fixed spinning rings of kind 4 after them.
void Lines36(C c, int count, float v) {
  for (const ScriptPoint p : {BesideLeft(c), BesideRight(c)}) {
    const float aimo = c.AimFrom(p);
    for (int a : {0, 30, -30})
      for (int k = 0; k < count; ++k)
        c.B({.kind = 12,
             .v = v + Times(0.2f, k),
             .at = aimo + Deg(a),
             .spinAtAngle = true,
             .o = p});
  }
}
bool Rule36(C c) { return c.Rule(1, c.OrDeath(c.Every(40))); }
void S36D0(C c) {
  if (Rule36(c)) Lines36(c, 3, 2.5f);
}
void S36D1(C c) {
  if (Rule36(c)) Lines36(c, 5, 2.5f);
}
void S36D2(C c) {
  if (!Rule36(c)) return;
  Lines36(c, 8, 2.5f);
  RingOf(c, 36, 4, 3, 0, true);
}
void S36D3(C c) {
  if (!Rule36(c)) return;
  Lines36(c, 8, 3);
  RingOf(c, 36, 4, 3.6f, 0, true);
  RingOf(c, 36, 4, 3, Deg(5), true);
}

// ---- 37: an aimed fan of kind 2.
void S37D0(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(50)))) AimedAt(c, 2, 3, {0, 30, -30});
}
void S37D3(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(40)))) AimedAt(c, 2, 3.2f, {0, 30, -30, 60, -60});
}

// ---- 38: rings from each point beside the line to the player, aimed from that point, then a
// scattered line; every bullet spins along its point's own aim.
struct BesideRings {
  int period;
  int n;
  Speeds rings;
  int scattered;  // kind-5 bullets after the rings
};
void Script38(C c, const BesideRings& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  for (const ScriptPoint o : {BesideLeft(c), BesideRight(c)}) {
    const float aimo = c.AimFrom(o);
    for (float v : p.rings)
      for (int k = 0; k < p.n; ++k)
        c.B({.kind = 3, .v = v, .at = Ring(aimo, p.n, k), .o = o, .spin = aimo});
    for (int k = 0; k < p.scattered; ++k)
      c.B({.kind = 5,
           .v = 2.5f + Times(0.1f, k),
           .at = aimo + c.RndDeg(-4, 4),
           .o = o,
           .spin = aimo});
  }
}
void S38D0(C c) { Script38(c, {80, 12, {2.5f}, 0}); }
void S38D1(C c) { Script38(c, {80, 12, {2, 2.2f}, 5}); }
void S38D2(C c) { Script38(c, {80, 18, {2, 2.2f, 2.4f}, 10}); }
void S38D3(C c) { Script38(c, {60, 18, {2, 2.2f, 2.4f}, 10}); }

// ---- 39: two interleaved rings at the player.
struct Interleaved {
  int n;
  int kind1;
  float v1;
  int kind2;
  float v2;
  int offset;  // of the second ring, in degrees
};
void Script39(C c, const Interleaved& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(15)))) return;
  RingOf(c, p.n, p.kind1, p.v1, c.aim);
  RingOf(c, p.n, p.kind2, p.v2, c.aim + Deg(p.offset));
}
void S39D0(C c) { Script39(c, {6, 2, 2.2f, 4, 1.8f, 30}); }
void S39D1(C c) { Script39(c, {9, 2, 2.4f, 4, 2, 20}); }
void S39D2(C c) { Script39(c, {12, 4, 2.6f, 6, 2.2f, 15}); }
void S39D3(C c) { Script39(c, {15, 4, 2.8f, 6, 2.4f, 12}); }

// ---- 40: shots aimed from points on a circle around the enemy.
struct Circle {
  int period;
  int step;   // degrees between the points
  int limit;  // the points lie at 0, step, ... below this
  float v;
  float radius;
};
void Circle40(C c, const Circle& p) {
  for (int a = 0; a < p.limit; a += p.step) {
    const ScriptPoint o = c.Pt(p.radius, Deg(a));
    c.B({.kind = 3, .v = p.v, .at = c.AimFrom(o), .o = o});
  }
}
void Script40(C c, const Circle& p) {
  if (c.Rule(1, c.OrDeath(c.Every(p.period)))) Circle40(c, p);
}
void S40D0(C c) { Script40(c, {40, 120, 360, 3, 30}); }
void S40D1(C c) { Script40(c, {30, 90, 360, 3.2f, 30}); }
void S40D2(C c) { Script40(c, {20, 72, 360, 3.4f, 40}); }
// Four points on the left half-circle, then a ring from the enemy itself, its first bullet
// pointing from the last of those points to the player.
void S40D3(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(20)))) return;
  Circle40(c, {20, 60, 240, 3.6f, 50});
  RingOf(c, 10, 1, 3, c.AimFrom(c.Pt(50, Deg(180))));
}

// ---- 41: a circle of kind-78 turrets around the enemy.
void Script41(C c, int step, float radius) {
  if (!c.Rule(1, c.OrDeath(c.Every(15)))) return;
  for (int a = 0; a < 360; a += step) c.E({.kind = 78, .at = c.Pt(radius, Deg(a))});
}
void S41D0(C c) { Script41(c, 90, 50); }
void S41D1(C c) { Script41(c, 60, 60); }
void S41D2(C c) { Script41(c, 40, 60); }
void S41D3(C c) { Script41(c, 30, 60); }

// ---- 42: a spinning three-way ring along the heading.
void Script42(C c, int kind, float v) {
  if (c.Rule(1, c.OrDeath(c.Every(12)))) RingOf(c, 3, kind, v, c.heading, true);
}
void S42D0(C c) { Script42(c, 2, 2.4f); }
void S42D2(C c) { Script42(c, 12, 3); }

// clang-format off
constexpr ScriptBody kRows[21][kScriptDifficulties] = {
    {S22D0,   S22D1, S22D2, S22D3},
    {S23D0,   S23D1, S23D2, S23D3},
    {S24D0,   S24D1, S24D2, nullptr},
    {S25D0,   S25D1, S25D2, nullptr},
    {S26D0,   S26D0, S26D0, S26D0},
    {S27D0,   S27D0, S27D2, S27D3},
    {S28D0,   S28D0, S28D2, S28D2},
    {nullptr, S29D1, S29D2, S29D3},
    {S30D0,   S30D1, S30D2, S30D3},
    {S31D0,   S31D1, S31D2, S31D3},
    {S32D0,   S32D1, S32D2, S32D3},
    {S33D0,   S33D1, S33D2, S33D3},
    {S34D0,   S34D1, S34D1, S34D3},
    {S35D0,   S35D1, S35D2, S35D3},
    {S36D0,   S36D1, S36D2, S36D3},
    {S37D0,   S37D0, S37D0, S37D3},
    {S38D0,   S38D1, S38D2, S38D3},
    {S39D0,   S39D1, S39D2, S39D3},
    {S40D0,   S40D1, S40D2, S40D3},
    {S41D0,   S41D1, S41D2, S41D3},
    {S42D0,   S42D0, S42D2, S42D2},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts022To042 = {22, 21, kRows};
