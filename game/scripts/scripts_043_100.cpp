// Scripts 43 to 100: turret circles, aimed fans and rings, double spirals from two origins,
// rows fed in from above the field at fixed columns, bars of motionless bullets beside the
// enemy and a carrier that keeps releasing escorts. Ids 66 and 70 to 100 have no rules.
#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

constexpr float kHalfTurn = 3.1415927f;
// Where the rows fed in from above the field appear.
constexpr float kAboveField = -100;

float Times(float step, int k) { return step * static_cast<float>(k); }

// E kind at (x, y) above the field, with the template's own angles.
void DropAt(C c, int kind, int x) {
  c.E({.kind = kind, .at = {static_cast<float>(x), kAboveField}});
}

// ---- 43: a circle of kind-79 turrets around the enemy on every call, then a flash.
void Script43(C c, int step, float radius) {
  if (!c.Rule(1, true)) return;
  for (int a = 0; a < 360; a += step) c.E({.kind = 79, .at = c.Pt(radius, Deg(a))});
  c.FX(22, c.Here());
}
void S43D0(C c) { Script43(c, 120, 50); }
void S43D1(C c) { Script43(c, 60, 60); }
void S43D2(C c) { Script43(c, 36, 80); }
void S43D3(C c) { Script43(c, 24, 100); }

// ---- 44: kind-82 escorts all round the facing.
void Script44(C c, int period, int step) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  for (int a = 0; a < 360; a += step) SpawnHere(c, 82, c.Facing() + Deg(a));
}
void S44D0(C c) { Script44(c, 20, 120); }
void S44D1(C c) { Script44(c, 15, 120); }
void S44D2(C c) { Script44(c, 15, 72); }
void S44D3(C c) { Script44(c, 12, 60); }

// ---- 45: pairs opening out from the aim, each slower than the last; the first pair both fly
// at the aim. On d3 each bullet's spin opens faster than its direction.
struct Opening {
  int period;
  int pairs;
  int directionStep;  // degrees per pair
  int spinStep;       // 0: the spin is the direction
};
void Script45(C c, const Opening& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  for (int k = 0; k < p.pairs; ++k) {
    const float v = 3.4f - Times(0.25f, k);
    const int a = p.directionStep * k;
    const int b = p.spinStep * k;
    if (p.spinStep == 0) {
      c.B({.kind = 11, .v = v, .at = c.aim - Deg(a), .spinAtAngle = true});
      c.B({.kind = 11, .v = v, .at = c.aim + Deg(a), .spinAtAngle = true});
    } else {
      c.B({.kind = 11, .v = v, .at = c.aim - Deg(a), .spin = c.aim - Deg(b)});
      c.B({.kind = 11, .v = v, .at = c.aim + Deg(a), .spin = c.aim + Deg(b)});
    }
  }
}
void S45D0(C c) { Script45(c, {30, 8, 20, 0}); }
void S45D1(C c) { Script45(c, {25, 8, 20, 0}); }
void S45D2(C c) { Script45(c, {18, 8, 20, 0}); }
void S45D3(C c) { Script45(c, {15, 10, 15, 18}); }

// ---- 46: one slow aimed spinning shot.
void Script46(C c, int period, int kind, float v) {
  if (c.Rule(1, c.OrDeath(c.Every(period))))
    c.B({.kind = kind, .v = v, .at = c.aim, .spinAtAngle = true, .life = 500});
}
void S46D0(C c) { Script46(c, 40, 1, 2); }
void S46D1(C c) { Script46(c, 20, 3, 2); }
void S46D2(C c) { Script46(c, 20, 3, 2.4f); }

// ---- 47: kind-83 enemies on the lower arc of a flat ellipse around the enemy, falling.
void Script47(C c, int first, int last) {
  if (!c.Rule(1, c.OrDeath(c.Every(20)))) return;
  for (int a = first; a < last; a += 20) {
    const ScriptPoint at = {c.Pt(150, Deg(a)).x, c.Pt(50, Deg(a)).y};
    c.E({.kind = 83, .at = at, .theta = Deg(90), .mu = Deg(90)});
  }
}
void S47D0(C c) { Script47(c, 50, 150); }
void S47D1(C c) { Script47(c, 10, 190); }
void S47D3(C c) { Script47(c, -10, 210); }

// ---- 48: a fast aimed stream.
void Script48(C c, int period, float v) {
  if (c.Rule(1, c.OrDeath(c.Every(period))))
    c.B({.kind = 12, .v = v, .at = c.aim, .spinAtAngle = true, .life = 500});
}
void S48D0(C c) { Script48(c, 5, 6); }
void S48D2(C c) { Script48(c, 4, 7); }

// ---- 49: two spirals from points up and to either side of the enemy, both turned by w, which
// steps 20 degrees every period (a death call takes the period it falls in); then a plain ring.
struct DoubleSpiral {
  int pairStep;
  int pairKind;
  float pairV;
  float pairDs;
  int ringStep;
  int ringKind;
  float ringV;
};
void Script49(C c, const DoubleSpiral& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(20)))) return;
  const float w = Deg(20 * (c.t / 20));
  const struct {
    float dx;
    float at;
  } origins[] = {{-50, Deg(160) - w}, {50, Deg(20) + w}};
  for (const auto& o : origins)
    for (int a = 0; a < 360; a += p.pairStep)
      c.B({.kind = p.pairKind,
           .v = p.pairV,
           .at = o.at,
           .life = 1000,
           .o = ScriptPoint{c.x + o.dx, c.y - 20},
           .ds = p.pairDs,
           .d = w + Deg(a)});
  for (int a = 0; a < 360; a += p.ringStep)
    c.B({.kind = p.ringKind, .v = p.ringV, .at = Deg(a), .spinAtAngle = true, .life = 500});
}
void S49D0(C c) { Script49(c, {60, 4, 3, 1, 60, 4, 2}); }
void S49D1(C c) { Script49(c, {36, 4, 3, 1, 36, 4, 2}); }
void S49D2(C c) { Script49(c, {24, 4, 3.2f, 1.5f, 24, 4, 2.2f}); }
void S49D3(C c) { Script49(c, {24, 6, 2.8f, 1.5f, 20, 6, 2}); }

// ---- 50-53: kind 121 fed in from above the field at fixed columns.
// 50: left column on the first of every four periods, right column on the third.
void S50D0(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(17)))) return;
  if (c.Periods(17, 4, 0)) DropAt(c, 121, 200);
  if (c.Periods(17, 4, 2)) DropAt(c, 121, 440);
}

// 51: the centre column, resting the first periods of every twelve.
void Script51(C c, int rest) {
  if (!c.Rule(1, c.OrDeath(c.Every(9)))) return;
  if ((c.t / 9) % 12 >= rest) DropAt(c, 121, 320);
}
void S51D0(C c) { Script51(c, 4); }
void S51D2(C c) { Script51(c, 3); }

// 52: a row left to right on count 0 of eight, right to left on count 4.
void S52D0(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(17)))) return;
  const int m = (c.t / 17) % 8;
  if (m == 0)
    for (int x : {120, 190, 260, 330}) DropAt(c, 121, x);
  if (m == 4)
    for (int x : {520, 450, 380, 310}) DropAt(c, 121, x);
}

// 53: two columns sweeping right 25 a period, then back; the turn repeats its columns.
struct Sweep {
  int periods;  // of a whole sweep there and back
  int out[2];   // the columns at count 0
  int back[2];  // less 25 a count, from the middle count on
};
void Script53(C c, const Sweep& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(9)))) return;
  const int m = (c.t / 9) % p.periods;
  for (int i = 0; i < 2; ++i)
    DropAt(c, 121, m < p.periods / 2 ? p.out[i] + 25 * m : p.back[i] - 25 * m);
}
void S53D0(C c) { Script53(c, {16, {120, 345}, {495, 720}}); }
void S53D2(C c) { Script53(c, {18, {120, 320}, {545, 745}}); }

// ---- 54: two kind-12 escorts either side of the aim, then aimed pairs.
struct AimedPair {
  int kind;
  float v;
  int offset;  // degrees either side of the aim; 0: no pair
};
void Script54(C c, int period, const AimedPair (&pairs)[3]) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  SpawnHere(c, 12, c.aim + Deg(20));
  SpawnHere(c, 12, c.aim - Deg(20));
  for (const AimedPair& p : pairs)
    if (p.offset != 0) AimedAt(c, p.kind, p.v, {-p.offset, p.offset});
}
void S54D0(C c) { Script54(c, 40, {{4, 3, 10}, {}, {}}); }
void S54D1(C c) { Script54(c, 35, {{4, 3.2f, 10}, {2, 2.7f, 20}, {}}); }
void S54D2(C c) { Script54(c, 30, {{4, 3.6f, 10}, {2, 3.2f, 20}, {2, 2.9f, 25}}); }
void S54D3(C c) { Script54(c, 20, {{4, 3.6f, 10}, {2, 3.2f, 20}, {2, 3.2f, 30}}); }

// ---- 55: an aimed fan, then a flash.
struct AimedFan {
  int period;
  int n;
  int spacing;
  int kind;
  float v;
};
void Script55(C c, const AimedFan& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  for (int i = 0; i < p.n; ++i)
    c.B({.kind = p.kind, .v = p.v, .at = ScriptContext::Fan(c.aim, p.n, p.spacing, i)});
  c.FX(21, c.Here());
}
void S55D0(C c) { Script55(c, {40, 3, 5, 1, 2.4f}); }
void S55D1(C c) { Script55(c, {35, 3, 4, 1, 2.6f}); }
void S55D2(C c) { Script55(c, {30, 5, 3, 1, 2.8f}); }
void S55D3(C c) { Script55(c, {25, 7, 3, 3, 3.2f}); }

// ---- 56: a slow ring at the player, then a flash.
void Script56(C c, int period, int n, int kind, float v) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  RingOf(c, n, kind, v, c.aim, false, 800);
  c.FX(21, c.Here());
}
void S56D0(C c) { Script56(c, 60, 6, 1, 1.2f); }
void S56D1(C c) { Script56(c, 50, 10, 1, 1.4f); }
void S56D2(C c) { Script56(c, 40, 15, 1, 1.5f); }
void S56D3(C c) { Script56(c, 30, 20, 3, 2); }

// ---- 57: a line along the facing from 20 below the enemy, then a flash there.
void Line57(C c, Speeds speeds) {
  for (float v : speeds)
    c.B({.kind = 4, .v = v, .at = c.Facing(), .life = 800, .o = ScriptPoint{c.x, c.y + 20}});
}
void Flash57(C c) { c.FX(18, {c.x, c.y + 20}); }
void S57D0(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(70)))) return;
  Line57(c, {4});
  Flash57(c);
}
void S57D1(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(50)))) return;
  Line57(c, {4.4f, 4.3f, 4.2f});
  Flash57(c);
}
void S57D2(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(40)))) return;
  Line57(c, {4.8f, 4.7f, 4.6f, 4.5f, 4.4f});
  Flash57(c);
}
// A fan along the facing from the enemy itself between the line and the flash.
void S57D3(C c) {
  if (!c.Rule(1, c.OrDeath(c.Every(35)))) return;
  Line57(c, {4.8f, 4.7f, 4.6f, 4.5f, 4.4f});
  for (int i = 0; i < 5; ++i)
    c.B({.kind = 1, .v = 3.2f, .at = ScriptContext::Fan(c.Facing(), 5, 10, i)});
  Flash57(c);
}

// ---- 58: kind 122 at the centre column on the first of every few periods, kind 123 between.
void Script58(C c, int cycle) {
  if (!c.Rule(1, c.OrDeath(c.Every(17)))) return;
  DropAt(c, c.Periods(17, cycle, 0) ? 122 : 123, 320);
}
void S58D0(C c) { Script58(c, 5); }
void S58D2(C c) { Script58(c, 3); }

// ---- 59, 60: on every call, a bar of motionless one-frame bullets straight left (59) or
// right (60) of the enemy, each placed `n` out along its angle d.
void Bar(C c, int first, int spacing, float angle) {
  if (!c.Rule(1, true)) return;
  for (int n = first; n < 220; n += spacing)
    c.B({.kind = 4, .v = 0, .at = angle, .life = 1, .s = static_cast<float>(n), .d = angle});
}
void S59D0(C c) { Bar(c, 45, 25, kHalfTurn); }
void S59D2(C c) { Bar(c, 40, 20, kHalfTurn); }
void S60D0(C c) { Bar(c, 45, 25, 0); }
void S60D2(C c) { Bar(c, 40, 20, 0); }

// ---- 61: a kind-125 escort along the facing; the enemy layer runs this one outside the field
// too.
void S61D0(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(15)))) SpawnHere(c, 125, c.Facing());
}

// ---- 62: one aimed shot.
void Script62(C c, int period, int kind, float v) {
  if (c.Rule(1, c.OrDeath(c.Every(period)))) c.B({.kind = kind, .v = v, .at = c.aim});
}
void S62D0(C c) { Script62(c, 60, 2, 1.6f); }
void S62D1(C c) { Script62(c, 50, 2, 1.8f); }
void S62D2(C c) { Script62(c, 40, 2, 2); }
void S62D3(C c) { Script62(c, 30, 4, 2.4f); }

// ---- 63: a kind-12 escort at the player, then an aimed fan in the listed order.
void Script63(C c, int period, Degrees offsets) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  SpawnHere(c, 12, c.aim);
  AimedAt(c, 1, 2.6f, offsets);
}
void S63D0(C c) { Script63(c, 30, {}); }
void S63D1(C c) { Script63(c, 30, {-10, 10, 0}); }
void S63D2(C c) { Script63(c, 30, {0, -10, 10, -20, 20}); }
void S63D3(C c) { Script63(c, 25, {0, -10, 10, -20, 20, -30, 30}); }

// ---- 64: three spinning bullets a third of a turn apart from the heading, the last of kind 4.
void Script64(C c, int period) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  for (int a = 0; a < 240; a += 120)
    c.B({.kind = 2, .v = 2, .at = c.heading + Deg(a), .spinAtAngle = true});
  c.B({.kind = 4, .v = 2, .at = c.heading + Deg(240), .spinAtAngle = true});
}
void S64D0(C c) { Script64(c, 12); }
void S64D2(C c) { Script64(c, 8); }

// ---- 65: three lines scattered about the aim, each bullet drawing its own direction.
struct Scatter {
  int period;
  int counts[3];  // bullets of kinds 1, 4 and 8
};
void Script65(C c, const Scatter& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  const struct {
    int kind;
    float v;
    int spread;
  } lines[] = {{1, 2.8f, 60}, {4, 3, 40}, {8, 3.2f, 30}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < p.counts[i]; ++k) {
      const float scatter = c.RndDeg(-lines[i].spread, lines[i].spread);
      c.B({.kind = lines[i].kind, .v = lines[i].v - Times(0.08f, k), .at = c.aim + scatter});
    }
}
void S65D0(C c) { Script65(c, {50, {3, 2, 1}}); }
void S65D1(C c) { Script65(c, {50, {4, 3, 2}}); }
void S65D2(C c) { Script65(c, {40, {5, 3, 2}}); }
void S65D3(C c) { Script65(c, {30, {5, 4, 3}}); }

// ---- 67: kind-144 enemies facing down, moving out in a fan about the aim.
void Script67(C c, int first, int last, int step) {
  if (!c.Rule(1, c.OrDeath(c.Every(50)))) return;
  for (int a = first; a < last; a += step)
    c.E({.kind = 144, .at = c.Here(), .theta = Deg(90), .mu = c.aim + Deg(a)});
}
void S67D0(C c) { Script67(c, -30, 60, 30); }
void S67D2(C c) { Script67(c, -40, 60, 20); }
void S67D3(C c) { Script67(c, -60, 80, 20); }

// ---- 68: an aimed line of kind 8.
void Script68(C c, float v) {
  if (!c.Rule(1, c.OrDeath(c.Every(40)))) return;
  for (int k = 0; k < 5; ++k) c.B({.kind = 8, .v = v - Times(0.1f, k), .at = c.aim});
}
void S68D0(C c) { Script68(c, 3); }
void S68D2(C c) { Script68(c, 3.6f); }

// ---- 69: a spinning ring of kind 8 at the player.
void Script69(C c, int period, int step, float v) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  for (int a = 0; a < 360; a += step)
    c.B({.kind = 8, .v = v, .at = c.aim + Deg(a), .spinAtAngle = true});
}
void S69D0(C c) { Script69(c, 40, 30, 2.4f); }
void S69D1(C c) { Script69(c, 35, 20, 2.4f); }
void S69D2(C c) { Script69(c, 30, 15, 2.6f); }
void S69D3(C c) { Script69(c, 30, 10, 2.8f); }

// clang-format off
constexpr ScriptBody kRows[27][kScriptDifficulties] = {
    {S43D0,   S43D1,   S43D2,   S43D3},
    {S44D0,   S44D1,   S44D2,   S44D3},
    {S45D0,   S45D1,   S45D2,   S45D3},
    {S46D0,   S46D1,   S46D2,   S46D2},
    {S47D0,   S47D1,   S47D1,   S47D3},
    {S48D0,   S48D0,   S48D2,   S48D2},
    {S49D0,   S49D1,   S49D2,   S49D3},
    {S50D0,   S50D0,   S50D0,   S50D0},
    {S51D0,   S51D0,   S51D2,   S51D2},
    {S52D0,   S52D0,   S52D0,   S52D0},
    {S53D0,   S53D0,   S53D2,   S53D2},
    {S54D0,   S54D1,   S54D2,   S54D3},
    {S55D0,   S55D1,   S55D2,   S55D3},
    {S56D0,   S56D1,   S56D2,   S56D3},
    {S57D0,   S57D1,   S57D2,   S57D3},
    {S58D0,   S58D0,   S58D2,   S58D2},
    {S59D0,   S59D0,   S59D2,   nullptr},
    {S60D0,   S60D0,   S60D2,   nullptr},
    {S61D0,   S61D0,   S61D0,   S61D0},
    {S62D0,   S62D1,   S62D2,   S62D3},
    {S63D0,   S63D1,   S63D2,   S63D3},
    {S64D0,   S64D0,   S64D2,   S64D2},
    {S65D0,   S65D1,   S65D2,   S65D3},
    {nullptr, nullptr, nullptr, nullptr},
    {S67D0,   S67D0,   S67D2,   S67D3},
    {S68D0,   S68D0,   S68D2,   S68D2},
    {S69D0,   S69D1,   S69D2,   S69D3},
};
// clang-format on

}  // namespace

// 70 to 100 lie past the table and so have no rules either.
extern const ScriptRange kScripts043To100 = {43, 27, kRows};
