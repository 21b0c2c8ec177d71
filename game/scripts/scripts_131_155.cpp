// Scripts 131 to 155: the larger set pieces. Edge spawners that feed enemies in from the four
// sides of the field on the player's row or column (132, 133), two beams rebuilt every frame
// from a row of one-frame bullets after a warning sprite (137, 148), drops from above the field
// (141, 144) and a fan from the bottom edge that widens the longer its enemy stays (155).
#include "game/scripts/script_context.h"

#include <cmath>

namespace {

using namespace script_kit;

constexpr float kHalfTurn = 3.1415927f;

float Whole(int value) { return static_cast<float>(value); }

// A rule with one guard, `every period +death`.
bool EveryOrDeath(C c, int period) { return c.Rule(1, c.OrDeath(c.Every(period))); }
// A rule with one guard, `every period`.
bool EveryRule(C c, int period) { return c.Rule(1, c.Every(period)); }
// The one rule of a script that runs on every call.
bool Always(C c) { return c.Rule(1, true); }

// E kind @at with theta and mu both `angle`.
void SpawnAt(C c, int kind, ScriptPoint at, float angle) {
  c.E({.kind = kind, .at = at, .theta = angle, .mu = angle});
}

// ---- 131: a pair of long-lived shots across the heading, one to each side.
void Script131(C c, int kind, float v) {
  if (!EveryRule(c, 15)) return;
  const float side = c.heading + 1.5707964f;
  c.B({.kind = kind, .v = v, .at = side, .life = 10000});
  c.B({.kind = kind, .v = v, .at = side + kHalfTurn, .life = 10000});
}
void S131D0(C c) { Script131(c, 1, 1.5f); }
void S131D2(C c) { Script131(c, 3, 1.8f); }

// ---- 132: one enemy a volley from an edge, on the player's column (top, bottom) or row (left,
// right); the first matching test picks the edge. The left edge passes 0 for both angles.
void S132D0(C c) {
  if (!EveryRule(c, 30)) return;
  ScriptPoint at{};
  if (c.t % 120 == 0) {
    at = {c.Px(), 0};
    SpawnAt(c, 48, at, Deg(90));
  } else if (c.t % 90 == 0) {
    at = {120, c.Py()};
    c.E({.kind = 49, .at = at});
  } else if (c.t % 60 == 0) {
    at = {c.Px(), 480};
    SpawnAt(c, 48, at, Deg(270));
  } else {
    at = {520, c.Py()};
    SpawnAt(c, 49, at, Deg(180));
  }
  c.FX(12, at);
}

// ---- 133 (and 134): a kind-175 enemy from a corner, turned to the player, and a kind-176
// enemy from an edge on the player's row or column, facing the same way and moving into the
// field; the last case's 0 degrees leaves the kind-176 enemy its template's move angle.
struct CornerAndEdge {
  ScriptPoint corner;
  ScriptPoint edge;
  int edgeMove;  // degrees
};
void S133D0(C c) {
  if (!EveryRule(c, 50)) return;
  CornerAndEdge p;
  if (c.t % 200 == 0)
    p = {{120, 0}, {c.Px(), 480}, 270};
  else if (c.t % 150 == 0)
    p = {{120, 480}, {520, c.Py()}, 180};
  else if (c.t % 100 == 0)
    p = {{520, 480}, {c.Px(), 0}, 90};
  else
    p = {{520, 0}, {120, c.Py()}, 0};
  const float a = c.AimFrom(p.corner);
  SpawnAt(c, 175, p.corner, a);
  c.E({.kind = 176, .at = p.edge, .theta = a, .mu = Deg(p.edgeMove)});
  c.FX(12, p.edge);
}

// ---- 135: three five-armed rings along the heading whose arms fan out from it: the middle
// ring of kind 6 straight, the kind-4 rings turned `offset` degrees to either side.
void Script135(C c, int offset, float v) {
  if (!EveryRule(c, 100)) return;
  struct Arms {
    int first, kind;
  };
  for (const Arms& arms : {Arms{offset, 4}, Arms{0, 6}, Arms{-offset, 4}})
    for (int a = arms.first; a < arms.first + 360; a += 72)
      c.B({.kind = arms.kind,
           .v = v,
           .at = c.heading,
           .life = 1000,
           .ds = 1,
           .d = c.heading + Deg(a)});
}
void S135D2(C c) { Script135(c, 4, 1.2f); }
void S135D3(C c) { Script135(c, 6, 1.5f); }

// ---- 136: a ring at the player whose first shot differs, turned 20 degrees on the volleys
// where t is also a multiple of 30.
void Script136(C c, int period, int firstKind, int spacing) {
  if (!EveryOrDeath(c, period)) return;
  const float base = c.t % 30 == 0 ? c.aim + Deg(20) : c.aim;
  c.B({.kind = firstKind, .v = 1.2f, .at = base});
  for (int a = spacing; a < 360; a += spacing) c.B({.kind = 2, .v = 1.2f, .at = base + Deg(a)});
}
void S136D1(C c) { Script136(c, 50, 1, 60); }
void S136D3(C c) { Script136(c, 40, 3, 40); }

// ---- 137, 148: beams. Before t reaches `fireAt` a warning sprite sits 260 units out along the
// beam's line; from then on the beam sprite (its kind alternating with t) and a row of still
// one-frame kind-21 bullets centred on it, remade on every call. The sound comes on the first
// beam frame only.
struct Beam {
  int fireAt;
  int warnKind, evenKind, oddKind;
  int halfCount;  // the row's bullets run j = -halfCount .. halfCount - 1
  int spacing;    // units between bullets
};
void BeamAlong(C c, const Beam& p, float line) {
  const ScriptPoint at = c.Pt(260, line);
  if (c.t < p.fireAt) {
    SpawnAt(c, p.warnKind, at, line);
    return;
  }
  SpawnAt(c, c.t % 2 == 0 ? p.evenKind : p.oddKind, at, line);
  for (int j = -p.halfCount; j < p.halfCount; ++j)
    c.B({.kind = 21, .v = 0, .at = 0, .life = 1, .o = c.Pt(Whole(260 + p.spacing * j), line)});
}
void BeamSound(C c, const Beam& p) {
  if (c.Rule(2, c.At(p.fireAt))) c.SE(14);
}

void Script137(C c, int fireAt) {
  const Beam beam{fireAt, 63, 64, 65, 30, 8};
  if (Always(c)) BeamAlong(c, beam, c.Facing());
  BeamSound(c, beam);
}
void S137D0(C c) { Script137(c, 100); }
void S137D2(C c) { Script137(c, 60); }

// Two beams 30 degrees either side of the heading.
void S148D0(C c) {
  const Beam beam{100, 73, 74, 75, 24, 10};
  if (Always(c))
    for (float line : {c.heading - 0.5235988f, c.heading + 0.5235988f}) BeamAlong(c, beam, line);
  BeamSound(c, beam);
}

// ---- 139: a half-ring of kind-10 enemies over the upper side, both ends included.
void Script139(C c, int spacing) {
  if (!EveryOrDeath(c, 2)) return;
  for (int a = 180; a <= 360; a += spacing) SpawnHere(c, 10, Deg(a));
}
void S139D0(C c) { Script139(c, 30); }
void S139D2(C c) { Script139(c, 15); }
void S139D3(C c) { Script139(c, 10); }

// ---- 140: lines of spinning shots of rising speed, straight down and up (and, hardest, 20
// degrees either side of straight down).
struct SpinLine {
  int count;
  float v;    // the first shot's speed; each next one 0.1 faster
  int angle;  // degrees
};
void Script140(C c, int period, std::initializer_list<SpinLine> lines) {
  if (!EveryOrDeath(c, period)) return;
  for (const SpinLine& line : lines)
    for (int k = 0; k < line.count; ++k)
      c.B({.kind = 11,
           .v = line.v + 0.1f * static_cast<float>(k),
           .at = Deg(line.angle),
           .spinAtAngle = true});
}
void S140D0(C c) { Script140(c, 30, {{2, 2.8f, 90}, {2, 2.8f, 270}}); }
void S140D1(C c) { Script140(c, 20, {{3, 2.8f, 90}, {3, 2.8f, 270}}); }
void S140D2(C c) { Script140(c, 15, {{5, 2.8f, 90}, {5, 2.8f, 270}}); }
void S140D3(C c) {
  Script140(c, 10, {{6, 3.4f, 90}, {4, 2.8f, 270}, {4, 2.8f, 110}, {4, 2.8f, 70}});
}

// ---- 141, 144: an enemy dropped from above the field at a drawn point, turned away from the
// middle by a drawn angle: right of x 320 (320 included) to the right, left of it to the left.
struct Drop {
  int maxTurn;  // degrees
  bool turnFacing;
  int evenKind, oddKind;
  int kindPeriod;  // the even kind when t is a multiple of it
};
void DropFromAbove(C c, const Drop& p) {
  const int ex = c.Rnd(120, 520);
  const int ey = c.Rnd(-90, -40);
  const int r = c.Rnd(0, p.maxTurn);
  const float turn = ex >= 320 ? Deg(r) : -Deg(r);
  const float mu = Deg(90) + turn;
  c.E({.kind = c.t % p.kindPeriod == 0 ? p.evenKind : p.oddKind,
       .at = {Whole(ex), Whole(ey)},
       .theta = p.turnFacing ? mu : Deg(90),
       .mu = mu});
}
void S141D0(C c) {
  if (EveryRule(c, 10)) DropFromAbove(c, {10, false, 66, 67, 20});
}
void S141D2(C c) {
  if (EveryRule(c, 8)) DropFromAbove(c, {10, false, 66, 67, 16});
}
void S144D0(C c) {
  if (Always(c)) DropFromAbove(c, {20, true, 68, 69, 2});
}

// ---- 142, 143: four spinning shots at `base` plus each listed angle, in the listed order.
void FourSpinning(C c, int period, int kind, float v, int base, std::initializer_list<int> turns) {
  if (!EveryOrDeath(c, period)) return;
  for (int a : turns) c.B({.kind = kind, .v = v, .at = Deg(base) + Deg(a), .spinAtAngle = true});
}
void S142D0(C c) { FourSpinning(c, 60, 12, 3, 90, {60, -60, 120, -120}); }
void S142D3(C c) { FourSpinning(c, 50, 12, 3.6f, 90, {60, -60, 120, -120}); }
void S143D0(C c) { FourSpinning(c, 60, 11, 3, 0, {90, 180, 0, 270}); }
void S143D3(C c) { FourSpinning(c, 50, 11, 3.6f, 0, {90, 180, 0, 270}); }

// Behind the enemy: its facing turned by `degrees` plus half a turn.
float Behind(C c, int degrees) { return c.Facing() + Deg(degrees) + kHalfTurn; }

// ---- 145: a kind-70 enemy thrown out behind, off by a drawn angle.
void Script145(C c, int period) {
  if (!EveryRule(c, period)) return;
  const int r = c.Rnd(-40, 40);
  SpawnHere(c, 70, Behind(c, r));
}
void S145D0(C c) { Script145(c, 5); }
void S145D3(C c) { Script145(c, 3); }

// ---- 146: on every call seven kind-71 enemies spread behind (hardest also a spinning ring),
// then a sound.
void Script146(C c, bool ring) {
  if (!Always(c)) return;
  for (int a = -60; a <= 60; a += 20) SpawnHere(c, 71, Behind(c, a));
  if (ring)
    for (int k = 0; k < 20; ++k)
      c.B({.kind = 12, .v = 3, .at = Ring(0, 20, k), .spinAtAngle = true});
  c.SE(19);
}
void S146D0(C c) { Script146(c, false); }
void S146D3(C c) { Script146(c, true); }

// ---- 147: three kind-72 enemies sent upward side by side.
void S147D0(C c) {
  if (!EveryRule(c, 80)) return;
  for (float dx : {0.0f, 40.0f, -40.0f}) SpawnAt(c, 72, {c.x + dx, c.y}, Deg(270));
}

// ---- 149: on every call a kind-76 and a kind-77 enemy facing up and moving down.
void S149D0(C c) {
  if (!Always(c)) return;
  for (int kind : {76, 77}) c.E({.kind = kind, .at = c.Here(), .theta = Deg(270), .mu = Deg(90)});
}

// ---- 150: a kind-84 enemy below the enemy, then kind-124 enemies fanned out from it.
void Script150(C c, int first, int last, int spacing) {
  if (!EveryRule(c, 8)) return;
  SpawnAt(c, 84, {c.x, c.y + 40}, Deg(90));
  for (int a = first; a < last; a += spacing) SpawnHere(c, 124, Deg(a));
}
void S150D0(C c) { Script150(c, 20, 230, 70); }
void S150D1(C c) { Script150(c, -10, 240, 50); }
void S150D2(C c) { Script150(c, -30, 250, 40); }

// ---- 151: a kind-85 enemy facing the player, moving on a heading that turns 30 degrees every
// 15 frames.
void Script151(C c, int period) {
  if (EveryRule(c, period))
    c.E({.kind = 85, .at = c.Here(), .theta = c.aim, .mu = Deg(30 * (c.t / 15))});
}
void S151D0(C c) { Script151(c, 20); }
void S151D1(C c) { Script151(c, 15); }
void S151D2(C c) { Script151(c, 10); }
void S151D3(C c) { Script151(c, 8); }

// ---- 152: a kind-86 enemy at a drawn facing, moving down.
void Script152(C c, int period) {
  if (!EveryRule(c, period)) return;
  const int r = c.Rnd(0, 360);
  c.E({.kind = 86, .at = c.Here(), .theta = Deg(r), .mu = Deg(90)});
}
void S152D0(C c) { Script152(c, 15); }
void S152D1(C c) { Script152(c, 12); }
void S152D2(C c) { Script152(c, 9); }
void S152D3(C c) { Script152(c, 6); }

// ---- 153, 154: shots from a muzzle 26 units ahead along the facing.
struct Muzzle {
  int kind;
  float v;
  float turn;  // radians from the facing
};
void FromMuzzle(C c, int period, std::initializer_list<Muzzle> shots) {
  if (!EveryOrDeath(c, period)) return;
  const ScriptPoint muzzle = c.Pt(26, c.Facing());
  for (const Muzzle& s : shots)
    c.B({.kind = s.kind, .v = s.v, .at = c.Facing() + s.turn, .life = 500, .o = muzzle});
}
void S153D0(C c) { FromMuzzle(c, 8, {{4, 1.8f, 0}}); }
void S153D1(C c) { FromMuzzle(c, 8, {{4, 2, 0}, {2, 1.8f, 0.005f}, {2, 1.8f, -0.005f}}); }
void S153D2(C c) { FromMuzzle(c, 8, {{4, 2, 0}, {2, 1.8f, 0.01f}, {2, 1.8f, -0.01f}}); }
void S153D3(C c) { FromMuzzle(c, 8, {{4, 2.6f, 0}, {2, 2.4f, 0.01f}, {2, 2.4f, -0.01f}}); }

// 154 adds a shot at the player from the muzzle.
void Script154(C c, int period, float pair, float turn, float aimed) {
  if (!EveryOrDeath(c, period)) return;
  const ScriptPoint muzzle = c.Pt(26, c.Facing());
  c.B({.kind = 4, .v = pair, .at = c.Facing() + turn, .life = 500, .o = muzzle});
  c.B({.kind = 4, .v = pair, .at = c.Facing() - turn, .life = 500, .o = muzzle});
  c.B({.kind = 6, .v = aimed, .at = c.AimFrom(muzzle), .life = 500, .o = muzzle});
}
void S154D0(C c) { Script154(c, 12, 2.2f, 0.2f, 3); }
void S154D1(C c) { Script154(c, 10, 2.2f, 0.3f, 3); }
void S154D2(C c) { Script154(c, 8, 2.2f, 0.5f, 3.6f); }
void S154D3(C c) { Script154(c, 6, 2.8f, 0.5f, 4); }

// ---- 155: from the bottom edge of the field. A shot from a drawn point, pointing away from
// (320, 800) below the field; on the spawn test a kind-87 enemy at a drawn point of the edge;
// on the fan test a fan of spinning shots up from below the enemy, n a side with n growing with
// t and the step 90 div n whole degrees (0 once n passes 90), both halves advancing together.
struct BottomFan {
  int period;
  int spawnEvery;
  int fanEvery;
  int fanDivisor;  // n = t div fanDivisor
  float fanSpeed;
};
void Script155(C c, const BottomFan& p) {
  if (!EveryOrDeath(c, p.period)) return;
  const int r = c.Rnd(200, 440);
  const float away = static_cast<float>(std::atan2(321.0, static_cast<double>(320 - r)));
  c.B({.kind = 10, .v = 3, .at = away + kHalfTurn, .life = 500, .o = ScriptPoint{Whole(r), 479}});
  if (c.t % p.spawnEvery == 0) {
    const int a = c.Rnd(0, 360);
    const int ex = c.Rnd(120, 520);
    c.E({.kind = 87, .at = {Whole(ex), 479}, .theta = Deg(a), .mu = Deg(270)});
  }
  if (c.t % p.fanEvery != 0) return;
  const int n = c.t / p.fanDivisor;
  if (n <= 0) return;
  const int s = 90 / n;
  const ScriptPoint below{c.x, 479};
  for (int k = 0; k < n; ++k)
    for (int a : {270 + k * s, 270 - k * s})
      c.B({.kind = 11,
           .v = p.fanSpeed,
           .at = Deg(a),
           .spinAtAngle = true,
           .life = 500,
           .o = below});
}
void S155D0(C c) { Script155(c, {5, 10, 40, 10, 2.2f}); }
void S155D1(C c) { Script155(c, {2, 8, 30, 10, 2.2f}); }
void S155D2(C c) { Script155(c, {2, 6, 16, 10, 2.2f}); }
void S155D3(C c) { Script155(c, {2, 4, 20, 5, 2.8f}); }

// clang-format off
constexpr ScriptBody kRows[25][kScriptDifficulties] = {
    {S131D0,  S131D0,  S131D2,  S131D2},
    {S132D0,  S132D0,  S132D0,  nullptr},
    {S133D0,  S133D0,  S133D0,  nullptr},
    {S133D0,  S133D0,  S133D0,  S133D0},
    {nullptr, nullptr, S135D2,  S135D3},
    {nullptr, S136D1,  S136D1,  S136D3},
    {S137D0,  S137D0,  S137D2,  S137D2},
    {nullptr, nullptr, nullptr, nullptr},
    {S139D0,  S139D0,  S139D2,  S139D3},
    {S140D0,  S140D1,  S140D2,  S140D3},
    {S141D0,  S141D0,  S141D2,  S141D2},
    {S142D0,  S142D0,  S142D0,  S142D3},
    {S143D0,  S143D0,  S143D0,  S143D3},
    {S144D0,  S144D0,  S144D0,  S144D0},
    {S145D0,  S145D0,  S145D0,  S145D3},
    {S146D0,  S146D0,  S146D0,  S146D3},
    {S147D0,  S147D0,  S147D0,  nullptr},
    {S148D0,  S148D0,  S148D0,  S148D0},
    {S149D0,  S149D0,  S149D0,  nullptr},
    {S150D0,  S150D1,  S150D2,  S150D2},
    {S151D0,  S151D1,  S151D2,  S151D3},
    {S152D0,  S152D1,  S152D2,  S152D3},
    {S153D0,  S153D1,  S153D2,  S153D3},
    {S154D0,  S154D1,  S154D2,  S154D3},
    {S155D0,  S155D1,  S155D2,  S155D3},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts131To155 = {131, 25, kRows};
