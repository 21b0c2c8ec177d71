// Scripts 156 to 180: the beams (a sprite enemy placed on every call, then a row of motionless
// life-1 bullets that is the beam's hit area), groups crossing the field from the corners the
// enemy's own step names, turret pairs and rings, and two fans of which one leaves in step 4.
#include <cmath>

#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

float Whole(int value) { return static_cast<float>(value); }

// The straight-down angle some rules give as a float rather than in degrees.
constexpr float kDown = 1.5707964f;

// A rule with one guard, `every period +death`.
bool EveryOrDeath(C c, int period) { return c.Rule(1, c.OrDeath(c.Every(period))); }

// E kind @at with theta and mu both `angle`.
void SpawnAt(C c, int kind, ScriptPoint at, float angle) {
  c.E({.kind = kind, .at = at, .theta = angle, .mu = angle});
}

// FX 12 @(x - 40, y); E left @(x - 40, y); FX 12 @(x + 40, y); E right @(x + 40, y); all
// facing straight down.
void FlankPair(C c, int left, int right) {
  if (!EveryOrDeath(c, 15)) return;
  const ScriptPoint l{c.x - 40, c.y};
  const ScriptPoint r{c.x + 40, c.y};
  c.FX(12, l);
  SpawnAt(c, left, l, Deg(90));
  c.FX(12, r);
  SpawnAt(c, right, r, Deg(90));
}

// The beam sprite's kind once charged: `even` on even t, `odd` on odd t.
int ByParity(C c, int even, int odd) { return c.t % 2 == 0 ? even : odd; }

// The beam's hit area: B 21 0 @0 life=1 at each origin of a row.
void BeamBullet(C c, ScriptPoint o) { c.B({.kind = 21, .v = 0, .at = 0, .life = 1, .o = o}); }

// ---- 156: a kind-89 enemy below the enemy, with a ring on the harder difficulties.
void Script156(C c, int ring, float base) {
  if (!c.Rule(1, c.Every(18))) return;
  SpawnAt(c, 89, {c.x, c.y + 40}, Deg(90));
  if (ring > 0) RingOf(c, ring, 3, 2, base, false, 1000);
}
void S156D0(C c) { Script156(c, 0, 0); }
void S156D2(C c) { Script156(c, 15, c.aim); }
void S156D3(C c) { Script156(c, 20, c.heading); }

// ---- 157: a beam 280 units along the facing, charging until t 50.
void S157D0(C c) {
  if (c.Rule(1, true)) {
    const float facing = c.Facing();
    const ScriptPoint centre = c.Pt(280, facing);
    if (c.t < 50) {
      SpawnAt(c, 90, centre, facing);
    } else {
      SpawnAt(c, ByParity(c, 92, 91), centre, facing);
      for (int k = -24; k < 24; ++k) BeamBullet(c, c.Pt(Whole(280 + 10 * k), facing));
    }
  }
  if (c.Rule(2, c.At(50))) c.SE(14);
}

// ---- 158: a stream along the facing from its nose, with slower shots at the player.
struct NoseStream {
  int period;
  float v;
  float side;  // radians either side of the facing; 0: one bullet
  float nose;  // distance of the origin along the facing
  int aimedPeriod;
  float aimedV;
};
void Script158(C c, const NoseStream& p) {
  if (c.Rule(1, c.OrDeath(c.Every(p.period)))) {
    const float facing = c.Facing();
    const ScriptPoint o = c.Pt(p.nose, facing);
    c.B({.kind = 8, .v = p.v, .at = facing, .life = 500, .o = o});
    if (p.side != 0) {
      c.B({.kind = 8, .v = p.v, .at = facing + p.side, .life = 500, .o = o});
      c.B({.kind = 8, .v = p.v, .at = facing - p.side, .life = 500, .o = o});
    }
  }
  if (c.Rule(2, c.Every(p.aimedPeriod))) {
    const ScriptPoint o = c.Pt(p.nose, c.Facing());
    c.B({.kind = 10, .v = p.aimedV, .at = c.AimFrom(o), .life = 800, .o = o});
  }
}
void S158D0(C c) { Script158(c, {5, 1.6f, 0, 26, 20, 1.2f}); }
void S158D1(C c) { Script158(c, {4, 1.6f, 0.01f, 26, 16, 1.2f}); }
void S158D2(C c) { Script158(c, {3, 1.6f, 0.015f, 26, 15, 1.2f}); }
void S158D3(C c) { Script158(c, {2, 2.4f, 0.015f, 30, 12, 1.8f}); }

// ---- 159: a kind-95 enemy from the nose.
void Script159(C c, int period) {
  if (!EveryOrDeath(c, period)) return;
  const float facing = c.Facing();
  SpawnAt(c, 95, c.Pt(26, facing), facing);
}
void S159D0(C c) { Script159(c, 40); }
void S159D2(C c) { Script159(c, 35); }
void S159D3(C c) { Script159(c, 30); }

// ---- 160: kind-100 enemies on a circle around the player, each facing the player.
void Script160(C c, float radius, int step) {
  if (!EveryOrDeath(c, 15)) return;
  for (int a = 0; a < 360; a += step) {
    c.FX(12, c.Ppt(radius, Deg(a)));
    SpawnAt(c, 100, c.Ppt(radius, Deg(a)), Deg(a + 180));
  }
}
void S160D0(C c) { Script160(c, 140, 45); }
void S160D1(C c) { Script160(c, 150, 36); }
void S160D2(C c) { Script160(c, 150, 24); }
void S160D3(C c) { Script160(c, 150, 18); }

// ---- 161, 166-169: a pair of enemies to either side.
void S161D0(C c) { FlankPair(c, 102, 103); }
void S166D0(C c) { FlankPair(c, 108, 109); }
void S167D0(C c) { FlankPair(c, 109, 108); }
void S168D0(C c) { FlankPair(c, 108, 108); }
void S169D0(C c) { FlankPair(c, 109, 109); }

// ---- 162: a short beam of kind 22 along the facing, with no sprite.
void S162D0(C c) {
  if (!c.Rule(1, true)) return;
  const float facing = c.Facing();
  for (int k = -8; k < 10; ++k)
    c.B({.kind = 22, .v = 0, .at = 0, .life = 1, .o = c.Pt(Whole(10 * k), facing)});
}

// ---- 163: groups crossing the field diagonally from the corners the step names, and a ring
// of turrets around the centre of the field.
struct Crossing {
  int s;
  std::initializer_list<int> members;  // j, in spawn order
  int a0, a1, sa;                      // the centre ring
};
// One group: member j at (baseX + s*j, baseY + s*j*signY).
void Group(C c, const Crossing& p, float baseX, float baseY, int signY, int angle) {
  for (int j : p.members)
    SpawnAt(c, 104, {baseX + Whole(p.s * j), baseY + Whole(p.s * j * signY)}, Deg(angle));
}
void Script163(C c, const Crossing& p) {
  if (!EveryOrDeath(c, 70)) return;
  const float r = Whole(c.Rnd(-40, 40));
  const int step = c.Step();
  if (step == 3 || step == 9 || step == 12) Group(c, p, 20 + r, -60, -1, 45);
  if (step == 3 || step == 6 || step == 12) Group(c, p, 620 - r, -60, 1, 135);
  if (step == 15) Group(c, p, 20 + r, 540, 1, 315);
  if (step == 15) Group(c, p, 620 - r, 540, -1, 225);
  for (int a = p.a0; a < p.a1; a += p.sa) {
    const double th = Deg(a);
    const ScriptPoint at{static_cast<float>(320 + 150 * std::cos(th)),
                         static_cast<float>(240 + 150 * std::sin(th))};
    SpawnAt(c, 116, at, Deg(90));
    c.FX(12, at);
  }
}
void S163D0(C c) { Script163(c, {50, {0, 2, -2}, -90, 270, 120}); }
void S163D1(C c) { Script163(c, {60, {0, 1, -1, 2, -2}, -45, 315, 90}); }
void S163D2(C c) { Script163(c, {50, {0, 1, -1, 2, -2, 3, -3}, 0, 360, 90}); }
void S163D3(C c) { Script163(c, {50, {0, 1, -1, 2, -2, 3, -3}, -90, 270, 72}); }

// ---- 164, 165: an enemy laid at the enemy's place with a shot along the facing.
void Trail(C c, int enemyKind, int period, int bulletKind) {
  if (!EveryOrDeath(c, period)) return;
  const float facing = c.Facing();
  SpawnAt(c, enemyKind, c.Here(), facing);
  c.B({.kind = bulletKind, .v = 2.4f, .at = facing, .life = 800});
}
// The hardest: the enemy on even t only, the shot on every call.
void TrailEveryCall(C c, int enemyKind) {
  if (c.Rule(1, c.Every(2))) SpawnAt(c, enemyKind, c.Here(), c.Facing());
  if (c.Rule(2, true)) c.B({.kind = 5, .v = 2.4f, .at = c.Facing(), .life = 800});
}
void S164D0(C c) { Trail(c, 106, 4, 1); }
void S164D1(C c) { Trail(c, 106, 3, 3); }
void S164D2(C c) { Trail(c, 106, 2, 3); }
void S164D3(C c) { TrailEveryCall(c, 106); }
void S165D0(C c) { Trail(c, 107, 4, 1); }
void S165D1(C c) { Trail(c, 107, 3, 3); }
void S165D2(C c) { Trail(c, 107, 2, 3); }
void S165D3(C c) { TrailEveryCall(c, 107); }

// ---- 170: thirteen kind-110 enemies fanned from -30 to 210 degrees inclusive.
void S170D0(C c) {
  if (!EveryOrDeath(c, 30)) return;
  for (int a = -30; a <= 210; a += 20) SpawnHere(c, 110, Deg(a));
}

// ---- 171: kind-111 enemies facing the player, moving off to the listed sides of it.
void Script171(C c, Degrees offsets) {
  if (!EveryOrDeath(c, 70)) return;
  for (int b : offsets) c.E({.kind = 111, .at = c.Here(), .theta = c.aim, .mu = c.aim + Deg(b)});
}
void S171D0(C c) { Script171(c, {0}); }
void S171D1(C c) { Script171(c, {20, -20}); }
void S171D2(C c) { Script171(c, {0, 40, -40}); }
void S171D3(C c) { Script171(c, {20, -20, 50, -50}); }

// ---- 172: a kind-112 enemy straight down.
void S172D0(C c) {
  if (EveryOrDeath(c, 4)) SpawnHere(c, 112, kDown);
}

// ---- 173: a kind-114 enemy on one side and a ring from the other, the sides swapping on
// every other volley.
struct Alternating {
  int period;
  int n;
  int kind;
  float v;
};
void Script173(C c, const Alternating& p) {
  if (!EveryOrDeath(c, p.period)) return;
  const bool left = c.t % (2 * p.period) == 0;
  SpawnAt(c, 114, {left ? c.x - 26 : c.x + 26, c.y + 40}, kDown);
  c.SE(12);
  const ScriptPoint o{left ? c.x + 65 : c.x - 65, c.y - 30};
  for (int k = 0; k < p.n; ++k)
    c.B({.kind = p.kind, .v = p.v, .at = Ring(Deg(0), p.n, k), .life = 800, .o = o});
}
void S173D0(C c) { Script173(c, {24, 10, 4, 2}); }
void S173D1(C c) { Script173(c, {20, 12, 4, 2}); }
void S173D2(C c) { Script173(c, {18, 15, 4, 2}); }
void S173D3(C c) { Script173(c, {15, 20, 6, 2.4f}); }

// ---- 174 (and 175's fourth part): a pair of kind-115 enemies sent out at one drawn angle.
void DrawnPair(C c, int rule, int period, int spread) {
  if (!c.Rule(rule, c.OrDeath(c.Every(period)))) return;
  const int r = c.Rnd(-spread, spread);
  SpawnAt(c, 115, {c.x - 65, c.y - 30}, Deg(r + 90));
  SpawnAt(c, 115, {c.x + 65, c.y - 30}, Deg(r + 90));
  c.SE(10);
}
void S174D0(C c) { DrawnPair(c, 1, 3, 80); }
void S174D1(C c) { DrawnPair(c, 1, 3, 60); }
void S174D2(C c) { DrawnPair(c, 1, 2, 60); }

// ---- 175, 176: two beams straight down beside the enemy; each sprite 81 units out, its row of
// 60 bullets 75 units out from y + 80 to y + 552.
void DownBeam(C c, float side, bool charging) {
  SpawnAt(c, charging ? 63 : ByParity(c, 64, 65), {c.x + 81 * side, c.y + 310}, kDown);
  if (charging) return;
  for (int k = -240; k < 240; k += 8) BeamBullet(c, {c.x + 75 * side, c.y + 320 + k});
}
void S175D0(C c) {
  // The two beams share the one rule without a guard; the sound and the pair have their own.
  if (c.Rule(1, true)) {
    DownBeam(c, -1, c.t < 60);
    DownBeam(c, 1, c.t < 60);
  }
  if (c.Rule(2, c.At(60))) c.SE(14);
  DrawnPair(c, 3, 3, 80);
}
void Script176(C c, int period) {
  if (c.Rule(1, true)) {
    DownBeam(c, -1, false);
    DownBeam(c, 1, false);
  }
  if (!c.Rule(2, c.Every(period))) return;
  const int r1 = c.Rnd(-60, 60);
  SpawnAt(c, 129, {c.x + 50, c.y}, Deg(r1));
  const int r2 = c.Rnd(120, 240);
  SpawnAt(c, 129, {c.x - 50, c.y}, Deg(r2));
}
void S176D0(C c) { Script176(c, 50); }
void S176D1(C c) { Script176(c, 40); }
void S176D2(C c) { Script176(c, 30); }
void S176D3(C c) { Script176(c, 20); }

// ---- 177: six kind-117 enemies around the enemy on every call (with a ring on the hardest),
// then an effect.
void Script177(C c, bool ring) {
  if (!c.Rule(1, true)) return;
  for (int a = 0; a < 360; a += 60) SpawnHere(c, 117, Deg(a));
  if (ring)
    for (int a = 8; a < 368; a += 30) c.B({.kind = 11, .v = 2, .at = Deg(a), .spinAtAngle = true});
  c.FX(18, c.Here());
}
void S177D0(C c) { Script177(c, false); }
void S177D3(C c) { Script177(c, true); }

// ---- 178: two effects below the enemy.
void S178D0(C c) {
  if (!EveryOrDeath(c, 3)) return;
  c.FX(20, {c.x - 60, c.y + 100});
  c.FX(20, {c.x + 60, c.y + 100});
}

// ---- 179: two fans of kind-49 enemies at t 40; every enemy of the second fan enters motion
// step 4 at once.
struct TwoFans {
  int first, last, step;  // the first fan: first..last (exclusive)
  int top, bottom;        // the second fan: from top down while above bottom
};
void Script179(C c, const TwoFans& p) {
  if (!c.Rule(1, c.At(40))) return;
  for (int a = p.first; a < p.last; a += p.step) c.E({.kind = 49, .at = c.Here(), .mu = Deg(a)});
  for (int a = p.top; a > p.bottom; a -= p.step) {
    const int spawned = c.E({.kind = 49, .at = c.Here(), .mu = Deg(a)});
    c.SetSpawnedStep(spawned, 4);
  }
}
void S179D0(C c) { Script179(c, {200, 245, 15, 340, 295}); }
void S179D1(C c) { Script179(c, {180, 240, 15, 360, 300}); }
void S179D2(C c) { Script179(c, {190, 250, 10, 350, 290}); }
void S179D3(C c) { Script179(c, {180, 260, 10, 360, 280}); }

// ---- 180: spinning kind-11 shots at the player.
void Script180(C c, float v, Degrees offsets) {
  if (EveryOrDeath(c, 40)) AimedAt(c, 11, v, offsets, true);
}
void S180D0(C c) { Script180(c, 3.6f, {0}); }
void S180D2(C c) { Script180(c, 3.6f, {0, -20, 20}); }
void S180D3(C c) { Script180(c, 3.8f, {0, -20, 20, -40, 40}); }

// clang-format off
constexpr ScriptBody kRows[25][kScriptDifficulties] = {
    {S156D0,  S156D0,  S156D2,  S156D3},
    {S157D0,  S157D0,  S157D0,  S157D0},
    {S158D0,  S158D1,  S158D2,  S158D3},
    {S159D0,  S159D0,  S159D2,  S159D3},
    {S160D0,  S160D1,  S160D2,  S160D3},
    {S161D0,  S161D0,  S161D0,  S161D0},
    {S162D0,  S162D0,  S162D0,  S162D0},
    {S163D0,  S163D1,  S163D2,  S163D3},
    {S164D0,  S164D1,  S164D2,  S164D3},
    {S165D0,  S165D1,  S165D2,  S165D3},
    {S166D0,  S166D0,  S166D0,  S166D0},
    {S167D0,  S167D0,  S167D0,  S167D0},
    {S168D0,  S168D0,  S168D0,  S168D0},
    {S169D0,  S169D0,  S169D0,  S169D0},
    {S170D0,  S170D0,  S170D0,  nullptr},
    {S171D0,  S171D1,  S171D2,  S171D3},
    {S172D0,  S172D0,  S172D0,  S172D0},
    {S173D0,  S173D1,  S173D2,  S173D3},
    {S174D0,  S174D1,  S174D2,  S174D2},
    {S175D0,  S175D0,  S175D0,  S175D0},
    {S176D0,  S176D1,  S176D2,  S176D3},
    {S177D0,  S177D0,  S177D0,  S177D3},
    {S178D0,  S178D0,  S178D0,  S178D0},
    {S179D0,  S179D1,  S179D2,  S179D3},
    {S180D0,  S180D0,  S180D2,  S180D3},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts156To180 = {156, 25, kRows};
