// Scripts 206 to 231: fixed sprays from the facing with their escorts, a charged beam, spawn
// points that spiral outwards or drop along the top of the field, and bursts of enemies of which
// some are sent straight into a later motion step.
#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

constexpr float kDown = 1.5707964f;

float Whole(int value) { return static_cast<float>(value); }

// One bullet of a fixed spray: kind, speed and degrees from the facing.
struct Spray {
  int kind;
  float v;
  int b;
};
template <int N>
using Sprays = Spray[N];

template <int N>
void SprayFromFacing(C c, const Sprays<N>& sprays) {
  for (const Spray& s : sprays)
    c.B({.kind = s.kind, .v = s.v, .at = c.Facing() + Deg(s.b), .life = 800});
}

// FX kind @(x, y) as a rule of its own, every `period` frames.
void EffectRule(C c, int rule, int period, int kind) {
  if (c.Rule(rule, c.Every(period))) c.FX(kind, c.Here());
}

// ---- 206: two kind 162 escorts (along and across the facing) with the spray.
constexpr Sprays<7> kSpray206D0 = {{6, 2, 120},    {4, 2.8f, 80},  {4, 2.8f, 320}, {2, 3.2f, 60},
                                   {2, 3.3f, 100}, {2, 3.4f, 170}, {2, 3.6f, 340}};
constexpr Sprays<10> kSpray206D1 = {{6, 2, 120},    {6, 2.4f, 240}, {4, 2.8f, 80},  {4, 3, 160},
                                    {4, 2.8f, 320}, {2, 3.2f, 60},  {2, 3.3f, 100}, {2, 3.4f, 170},
                                    {2, 3.5f, 280}, {2, 3.6f, 340}};
template <int N>
void Script206(C c, int period, const Sprays<N>& sprays) {
  if (!c.Rule(1, c.Every(period))) return;
  SpawnHere(c, 162, c.Facing());
  SpawnHere(c, 162, c.Facing() + kDown);
  SprayFromFacing(c, sprays);
}
void S206D0(C c) { Script206(c, 17, kSpray206D0); }
void S206D1(C c) { Script206(c, 15, kSpray206D1); }
void S206D2(C c) { Script206(c, 12, kSpray206D1); }
void S206D3(C c) { Script206(c, 10, kSpray206D1); }

// ---- 207: three kind 162 escorts at 0, 130 and 270 degrees from the facing, with the spray.
constexpr Sprays<7> kSpray207D0 = {{6, 2.4f, 120}, {6, 2.8f, 240}, {4, 3.2f, 80}, {4, 3.2f, 320},
                                   {2, 3.6f, 60},  {2, 3.8f, 180}, {2, 4, 340}};
constexpr Sprays<10> kSpray207D1 = {{6, 2.4f, 120}, {6, 2.8f, 240}, {4, 3.2f, 80},  {4, 3.4f, 160},
                                    {4, 3.2f, 320}, {2, 3.6f, 60},  {2, 3.7f, 100}, {2, 3.8f, 180},
                                    {2, 3.9f, 280}, {2, 4, 340}};
template <int N>
void Script207(C c, int period, const Sprays<N>& sprays) {
  if (!c.Rule(1, c.Every(period))) return;
  for (int b : {0, 130, 270}) SpawnHere(c, 162, c.Facing() + Deg(b));
  SprayFromFacing(c, sprays);
}
void S207D0(C c) { Script207(c, 9, kSpray207D0); }
void S207D1(C c) { Script207(c, 8, kSpray207D1); }
void S207D2(C c) { Script207(c, 6, kSpray207D1); }
void S207D3(C c) { Script207(c, 5, kSpray207D1); }

// ---- 208: a kind 164 enemy 40 units out in a drawn direction.
void Script208(C c, int period) {
  EffectRule(c, 1, 16, 26);
  if (!c.Rule(2, c.Every(period))) return;
  const float r = Deg(c.Rnd(0, 360));
  c.E({.kind = 164, .at = c.Pt(40, r), .theta = r, .mu = r});
}
void S208D0(C c) { Script208(c, 24); }
void S208D1(C c) { Script208(c, 18); }
void S208D2(C c) { Script208(c, 12); }
void S208D3(C c) { Script208(c, 8); }

// ---- 209: the beam. Its sprite lives 240 units along the facing on every call; once charged
// (t 70 on) the sprite flickers between two kinds and a row of still, one-frame bullets lies
// along the beam's line.
void S209D0(C c) {
  if (!c.Rule(1, true)) return;
  const float facing = c.Facing();
  const ScriptPoint sprite = c.Pt(240, facing);
  if (c.t < 70) {
    c.E({.kind = 165, .at = sprite, .theta = facing, .mu = facing});
    return;
  }
  c.E({.kind = c.t % 2 == 0 ? 166 : 167, .at = sprite, .theta = facing, .mu = facing});
  for (int k = -20; k < 20; ++k)
    c.B({.kind = 21, .v = 0, .at = 0, .life = 1, .o = c.Pt(Whole(260 + 12 * k), facing)});
}

// ---- 210: one fixed spread around straight down at t 15; every bullet spins with its angle
// but d1's two outer kind 4 bullets.
struct Down {
  int kind;
  float v;
  std::initializer_list<int> offsets;  // degrees from straight down
};
void FixedSpread(C c, std::initializer_list<Down> groups) {
  for (const Down& g : groups)
    for (int b : g.offsets)
      c.B({.kind = g.kind, .v = g.v, .at = kDown + Deg(b), .spinAtAngle = true, .life = 800});
}
void S210D0(C c) {
  if (!c.Rule(1, c.At(15))) return;
  c.B({.kind = 4, .v = 1.6f, .at = kDown, .spinAtAngle = true, .life = 800});
  FixedSpread(c, {{3, 1.2f, {20, -20, 170, -190, -180}}});
}
void S210D1(C c) {
  if (!c.Rule(1, c.At(15))) return;
  FixedSpread(c, {{3, 1.8f, {10, -10, 0}}});
  c.B({.kind = 4, .v = 1.4f, .at = kDown + Deg(30), .life = 800, .spin = kDown + Deg(20)});
  c.B({.kind = 4, .v = 1.4f, .at = kDown - Deg(30), .life = 800, .spin = kDown - Deg(20)});
  FixedSpread(c, {{4, 1.4f, {170, -190, -180}}});
}
void S210D2(C c) {
  if (!c.Rule(1, c.At(15))) return;
  FixedSpread(c, {{3, 2, {10, -10, 0}}, {4, 2, {20, -20}}, {4, 1.6f, {170, -190, -180}}});
}
void S210D3(C c) {
  if (!c.Rule(1, c.At(15))) return;
  FixedSpread(c, {{3, 2.4f, {10, -10, 0}},
                  {4, 1.8f, {20, -20}},
                  {5, 2.4f, {40, -40}},
                  {4, 1.8f, {170, -190, -180}}});
}

// ---- 211, 212: kind 148 enemies, at the player or dropped from two fixed points.
void S211D0(C c) {
  if (c.Rule(1, c.Every(24))) SpawnHere(c, 148, c.aim);
}
void S212D0(C c) {
  if (!c.Rule(1, c.At(20))) return;
  c.E({.kind = 148, .at = {170, 60}, .theta = kDown, .mu = kDown});
  c.E({.kind = 148, .at = {470, 60}, .theta = kDown, .mu = kDown});
}

// ---- 213: a spawn point turning 5 degrees a frame and moving out 0.3 units a frame, with a
// cross of bullets around its direction.
struct Spiral {
  int period;
  int bigEvery;  // kind 169 where t is a multiple of this, else 170
  float v1, v35;
};
void Script213(C c, const Spiral& p) {
  EffectRule(c, 1, 16, 26);
  if (!c.Rule(2, c.Every(p.period))) return;
  const float w = Deg(5 * c.t);
  c.E({.kind = c.t % p.bigEvery == 0 ? 169 : 170,
       .at = c.Pt(0.3f * Whole(c.t), w),
       .theta = w,
       .mu = w});
  c.B({.kind = 1, .v = p.v1, .at = w + Deg(90), .spinAtAngle = true, .life = 800});
  c.B({.kind = 1, .v = p.v1, .at = w - Deg(90), .spinAtAngle = true, .life = 800});
  c.B({.kind = 3, .v = p.v35, .at = w - Deg(180), .spinAtAngle = true, .life = 800});
  c.B({.kind = 5, .v = p.v35, .at = w, .spinAtAngle = true, .life = 800});
}
void S213D0(C c) { Script213(c, {8, 16, 2, 2.6f}); }
void S213D1(C c) { Script213(c, {6, 12, 2.4f, 3}); }
void S213D2(C c) { Script213(c, {5, 10, 2.4f, 3}); }
void S213D3(C c) { Script213(c, {4, 8, 2.4f, 3}); }

// ---- 214: kind 11 at the player, from d1 on also square to either side of the facing.
void S214D0(C c) {
  if (c.Rule(1, c.Every(20)))
    c.B({.kind = 11, .v = 2, .at = c.aim, .spinAtAngle = true, .life = 800});
}
void S214D1(C c) {
  if (!c.Rule(1, c.Every(20))) return;
  for (int b : {90, -90})
    c.B({.kind = 11, .v = 2, .at = c.Facing() + Deg(b), .spinAtAngle = true, .life = 800});
  c.B({.kind = 11, .v = 2, .at = c.aim, .spinAtAngle = true, .life = 800});
}

// ---- 215: a kind 172 enemy in a drawn direction, with an effect.
void S215D0(C c) {
  if (!c.Rule(1, c.Every(10))) return;
  SpawnHere(c, 172, Deg(c.Rnd(0, 360)));
  c.FX(25, c.Here());
}

// ---- 216: three lines of three kind 12 bullets, at the player and 30 degrees to each side.
void S216D0(C c) {
  if (!c.Rule(1, c.Every(60))) return;
  for (int b : {0, 30, -30})
    for (int k = 0; k < 3; ++k)
      c.B({.kind = 12, .v = 2.5f + 0.2f * Whole(k), .at = c.aim + Deg(b), .spinAtAngle = true});
}

// ---- 217: a kind 164 enemy dropped at a drawn column of the top of the field; the two
// columns on the field's edges are moved one unit inside it.
void Script217(C c, int period) {
  EffectRule(c, 1, 16, 26);
  if (!c.Rule(2, c.Every(period))) return;
  const int r1 = c.Rnd(0, 20);
  int column = 20 * (r1 + 6);
  const int r2 = c.Rnd(2, 50);
  if (column <= 120) column = 121;
  if (column >= 520) column = 519;
  const ScriptPoint at = {Whole(column), Whole(r2)};
  c.E({.kind = 164, .at = at, .theta = Deg(90), .mu = Deg(90)});
  c.FX(25, at);
}
void S217D0(C c) { Script217(c, 12); }
void S217D2(C c) { Script217(c, 10); }
void S217D3(C c) { Script217(c, 8); }

// ---- 218: a ring of six kind 2 bullets at t 20.
void S218D0(C c) {
  if (c.Rule(1, c.At(20))) RingOf(c, 6, 2, 2.4f, c.aim, true);
}

// ---- 219: four kind 173 enemies beside, above and below the enemy at t 20.
void S219D0(C c) {
  if (!c.Rule(1, c.At(20))) return;
  const ScriptPoint around[] = {
      {c.x + 120, c.y}, {c.x - 120, c.y}, {c.x, c.y + 50}, {c.x, c.y - 50}};
  for (const ScriptPoint& at : around) c.E({.kind = 173, .at = at, .theta = kDown, .mu = kDown});
}

// ---- 220: kind 174 enemies fanned at the player, from d1 on with a turned ring of kind 11.
struct Fanned {
  int period;
  Degrees offsets;
  int ring;  // 0: no ring
  float v;
  int turn;  // degrees from aim of the ring's base
};
void Script220(C c, const Fanned& p) {
  if (!c.Rule(1, c.Every(p.period))) return;
  for (int b : p.offsets) SpawnHere(c, 174, c.aim + Deg(b));
  if (p.ring) RingOf(c, p.ring, 11, p.v, c.aim + Deg(p.turn), true);
}
void S220D0(C c) { Script220(c, {40, {0, 60, -60}, 0, 0, 0}); }
void S220D1(C c) { Script220(c, {40, {0, 60, -60}, 6, 2, 30}); }
void S220D2(C c) { Script220(c, {30, {0, 50, -50}, 12, 2.4f, 15}); }
void S220D3(C c) { Script220(c, {30, {0, 40, -40, 80, -80}, 18, 2.4f, 10}); }

// ---- 221: a short bar of still, one-frame kind 22 bullets along the facing, on every call.
void S221D0(C c) {
  if (!c.Rule(1, true)) return;
  const float facing = c.Facing();
  for (int k = -3; k < 4; ++k)
    c.B({.kind = 22, .v = 0, .at = 0, .life = 1, .o = c.Pt(Whole(10 * k), facing)});
}

// ---- 222: kind 176 enemies all round from the player's bearing, on every call.
void Script222(C c, int step) {
  if (!c.Rule(1, true)) return;
  for (int a = 0; a < 360; a += step) SpawnHere(c, 176, c.aim + Deg(a));
}
void S222D0(C c) { Script222(c, 120); }
void S222D1(C c) { Script222(c, 90); }
void S222D3(C c) { Script222(c, 60); }

void S223D0(C c) { EffectRule(c, 1, 16, 24); }

// ---- 224: at t 20 a burst of 30 pairs of kind 178; the second of each pair goes straight
// into step 10.
void S224D0(C c) {
  EffectRule(c, 1, 16, 26);
  if (!c.Rule(2, c.At(20))) return;
  for (int a = 0; a < 360; a += 12) {
    SpawnHere(c, 178, Deg(a));
    c.SetSpawnedStep(c.E({.kind = 178, .at = c.Here(), .theta = Deg(a), .mu = Deg(a)}), 10);
  }
}

// ---- 225: kind 12 along the facing.
void Script225(C c, int period) {
  if (c.Rule(1, c.Every(period))) c.B({.kind = 12, .v = 3, .at = c.Facing(), .spinAtAngle = true});
}
void S225D0(C c) { Script225(c, 30); }
void S225D1(C c) { Script225(c, 20); }
void S225D2(C c) { Script225(c, 15); }

// ---- 226: kind 181 enemies on alternating sides, each 20 units lower than the last.
void S226D0(C c) {
  if (!c.Rule(1, c.Every(40))) return;
  const int column = c.t % 80 == 0 ? 140 : 500;
  c.E({.kind = 181,
       .at = {Whole(column), Whole(20 * (c.t / 40) + 20)},
       .theta = kDown,
       .mu = kDown});
}

// ---- 227: at t 40 a scatter at the player (a fresh draw per bullet), a slow ring and three
// kind 182 enemies.
void S227D0(C c) {
  if (!c.Rule(1, c.At(40))) return;
  const struct {
    int kind;
    float v;
    int n;
  } scatter[] = {{4, 2, 20},    {4, 2.1f, 20}, {4, 2.2f, 20},
                 {4, 2.3f, 20}, {6, 2.4f, 10}, {6, 2.5f, 10}};
  for (const auto& s : scatter) c.B({.kind = s.kind, .v = s.v, .at = c.aim + c.RndDeg(-s.n, s.n)});
  RingOf(c, 30, 2, 1.6f, c.aim, false, 1000);
  for (int b : {0, 40, -40}) SpawnHere(c, 182, c.aim + Deg(b));
}

// ---- 228: a kind 178 enemy in a drawn direction; on the longer period it goes straight into
// step 10.
void Script228(C c, int period, int stepEvery) {
  if (!c.Rule(1, c.Every(period))) return;
  const float r = Deg(c.Rnd(0, 360));
  const int spawned = c.E({.kind = 178, .at = c.Here(), .theta = r, .mu = r});
  if (c.t % stepEvery == 0) c.SetSpawnedStep(spawned, 10);
}
void S228D0(C c) { Script228(c, 8, 16); }
void S228D1(C c) { Script228(c, 6, 12); }
void S228D2(C c) { Script228(c, 5, 10); }
void S228D3(C c) { Script228(c, 4, 8); }

// ---- 229: four kind 184 enemies square to the facing at t 15.
void S229D0(C c) {
  if (!c.Rule(1, c.At(15))) return;
  for (int b : {0, 90, 180, 270}) SpawnHere(c, 184, c.Facing() + Deg(b));
}

// ---- 230: a kind 183 enemy at a drawn offset, turned by two more draws (mu's first).
struct Scatter {
  int period, rx, ry;
};
void Script230(C c, const Scatter& p) {
  EffectRule(c, 1, 16, 26);
  if (!c.Rule(2, c.Every(p.period))) return;
  const int rx = c.Rnd(-p.rx, p.rx);
  const int ry = c.Rnd(-p.ry, p.ry);
  const float mu = c.RndDeg(0, 360);
  const float theta = c.RndDeg(0, 360);
  c.E({.kind = 183, .at = {c.x + Whole(rx), c.y + Whole(ry)}, .theta = theta, .mu = mu});
}
void S230D0(C c) { Script230(c, {24, 150, 50}); }
void S230D1(C c) { Script230(c, {18, 150, 50}); }
void S230D2(C c) { Script230(c, {14, 180, 80}); }
void S230D3(C c) { Script230(c, {8, 180, 100}); }

// ---- 231: a ring of four kind 6 bullets at t 20.
void Script231(C c, float v) {
  if (c.Rule(1, c.At(20))) RingOf(c, 4, 6, v, c.aim, false, 1000);
}
void S231D0(C c) { Script231(c, 2); }
void S231D2(C c) { Script231(c, 2.4f); }

// clang-format off
constexpr ScriptBody kRows[26][kScriptDifficulties] = {
    {S206D0,  S206D1,  S206D2,  S206D3},
    {S207D0,  S207D1,  S207D2,  S207D3},
    {S208D0,  S208D1,  S208D2,  S208D3},
    {S209D0,  S209D0,  S209D0,  S209D0},
    {S210D0,  S210D1,  S210D2,  S210D3},
    {S211D0,  S211D0,  S211D0,  S211D0},
    {S212D0,  S212D0,  S212D0,  S212D0},
    {S213D0,  S213D1,  S213D2,  S213D3},
    {S214D0,  S214D1,  S214D1,  S214D1},
    {S215D0,  nullptr, nullptr, nullptr},
    {S216D0,  nullptr, nullptr, nullptr},
    {S217D0,  S217D0,  S217D2,  S217D3},
    {S218D0,  S218D0,  S218D0,  S218D0},
    {S219D0,  nullptr, nullptr, nullptr},
    {S220D0,  S220D1,  S220D2,  S220D3},
    {S221D0,  S221D0,  S221D0,  S221D0},
    {S222D0,  S222D1,  S222D1,  S222D3},
    {S223D0,  S223D0,  S223D0,  S223D0},
    {S224D0,  S224D0,  S224D0,  S224D0},
    {S225D0,  S225D1,  S225D2,  S225D2},
    {S226D0,  nullptr, nullptr, nullptr},
    {S227D0,  nullptr, nullptr, nullptr},
    {S228D0,  S228D1,  S228D2,  S228D3},
    {S229D0,  S229D0,  S229D0,  S229D0},
    {S230D0,  S230D1,  S230D2,  S230D3},
    {S231D0,  S231D0,  S231D2,  S231D2},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts206To231 = {206, 26, kRows};
