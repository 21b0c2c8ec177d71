// Scripts 101 to 130: mostly spawners (scattered, dropped in turn, fed in from the side edges)
// and rhythms taken from t alone: streams that sweep with the frame, rings that turn on every
// few volleys, and a group of bullets circling a curving centre bullet.
#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

float Whole(int value) { return static_cast<float>(value); }

// A rule with one guard, `every period +death`.
bool EveryOrDeath(C c, int period) { return c.Rule(1, c.OrDeath(c.Every(period))); }

// ring n: B kind v @base life=800.
void LongRing(C c, int n, int kind, float v, float base) {
  RingOf(c, n, kind, v, base, false, 800);
}

// ---- 101: kind-1 enemies scattered around the enemy, the x draw first.
void Script101(C c, int period, int spreadX) {
  if (!EveryOrDeath(c, period)) return;
  const float ex = c.x + Whole(c.Rnd(-spreadX, spreadX));
  const float ey = c.y + Whole(c.Rnd(-100, 100));
  c.E({.kind = 1, .at = {ex, ey}});
}
void S101D0(C c) { Script101(c, 3, 150); }
void S101D1(C c) { Script101(c, 2, 200); }

// ---- 102: shots along the line from the enemy in slot 0 to the player; on the easier
// difficulties only enemies whose slot is a multiple of `slotStep` fire.
struct FromSlot0 {
  int period;
  int slotStep;  // 1: every slot
  int kind;
  float v;
  int spread;  // degrees either side, drawn per shot; 0: no draw
};
void Script102(C c, const FromSlot0& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)) && c.slot % p.slotStep == 0)) return;
  const float at = p.spread ? c.Aim0() + c.RndDeg(-p.spread, p.spread) : c.Aim0();
  c.B({.kind = p.kind, .v = p.v, .at = at});
}
void S102D0(C c) { Script102(c, {20, 5, 2, 2.8f, 0}); }
void S102D1(C c) { Script102(c, {20, 4, 2, 3.2f, 0}); }
void S102D2(C c) { Script102(c, {20, 1, 2, 3.2f, 10}); }
void S102D3(C c) { Script102(c, {15, 1, 4, 3.6f, 10}); }

// ---- 103: a kind-9 enemy below the enemy.
void S103D0(C c) {
  if (EveryOrDeath(c, 8)) c.E({.kind = 9, .at = {c.x, c.y + 40}});
}

// ---- 104: pairs of streams sweeping 6 degrees a frame, one to each side of straight down.
void SweptPair(C c, int kind, float v, float dx, float dy) {
  c.B({.kind = kind, .v = v, .at = Deg(90 + 6 * c.t), .o = ScriptPoint{c.x + dx, c.y + dy}});
  c.B({.kind = kind, .v = v, .at = Deg(90 - 6 * c.t), .o = ScriptPoint{c.x - dx, c.y + dy}});
}
void S104D0(C c) {
  if (!EveryOrDeath(c, 2)) return;
  SweptPair(c, 4, 3.6f, 50, 0);
  SweptPair(c, 4, 3.4f, 50, 0);
}
void Sweep104D1(C c) {
  SweptPair(c, 4, 3.6f, 50, 0);
  SweptPair(c, 2, 3.2f, 50, 0);
}
void S104D1(C c) {
  if (EveryOrDeath(c, 2)) Sweep104D1(c);
}
void S104D2(C c) {
  if (!EveryOrDeath(c, 2)) return;
  Sweep104D1(c);
  SweptPair(c, 4, 3.6f, 20, -40);
  SweptPair(c, 2, 3.2f, 20, -40);
}

// ---- 105, 106, 129: a ring at the player, turned by `turn` degrees on the volleys where t is
// also a multiple of `turnEvery`.
struct TurnedRing {
  int period;
  int turnEvery;
  int turn;  // degrees; 0: never turned
  int n;
  int kind;
  float v;
  int life;
};
void TurnedRingRule(C c, const TurnedRing& p) {
  if (!EveryOrDeath(c, p.period)) return;
  const float base = p.turn != 0 && c.t % p.turnEvery == 0 ? c.aim + Deg(p.turn) : c.aim;
  RingOf(c, p.n, p.kind, p.v, base, false, p.life);
}
void S105D0(C c) { TurnedRingRule(c, {20, 40, 20, 9, 1, 1.6f, 800}); }
void S105D1(C c) { TurnedRingRule(c, {16, 30, 20, 9, 1, 1.6f, 800}); }
void S105D2(C c) { TurnedRingRule(c, {14, 20, 15, 12, 1, 1.6f, 800}); }
void S105D3(C c) { TurnedRingRule(c, {10, 20, 15, 12, 1, 1.6f, 800}); }
void S106D0(C c) { TurnedRingRule(c, {20, 40, 20, 9, 2, 1.6f, 800}); }
void S106D1(C c) { TurnedRingRule(c, {16, 30, 20, 9, 2, 1.6f, 800}); }
void S106D2(C c) { TurnedRingRule(c, {14, 20, 15, 12, 2, 1.6f, 800}); }
void S106D3(C c) { TurnedRingRule(c, {10, 20, 15, 12, 2, 1.6f, 800}); }
void S129D0(C c) { TurnedRingRule(c, {60, 60, 0, 5, 7, 2.8f, 400}); }
void S129D1(C c) { TurnedRingRule(c, {30, 60, 36, 5, 7, 2.8f, 400}); }
void S129D2(C c) { TurnedRingRule(c, {25, 50, 36, 5, 7, 2.8f, 400}); }
void S129D3(C c) { TurnedRingRule(c, {25, 50, 36, 5, 7, 3.6f, 400}); }

// ---- 107: kind-23 escorts thrown off the line to the player, then a slow fixed ring.
struct Thrown {
  int theta, mu;  // degrees from aim
};
void Script107(C c, std::initializer_list<Thrown> escorts, int ring) {
  if (!EveryOrDeath(c, 40)) return;
  for (const Thrown& e : escorts)
    c.E({.kind = 23, .at = c.Here(), .theta = c.aim + Deg(e.theta), .mu = c.aim + Deg(e.mu)});
  LongRing(c, ring, 4, 1.2f, 0);
}
void S107D0(C c) { Script107(c, {{30, 45}, {-30, -45}}, 24); }
void S107D1(C c) { Script107(c, {{30, 30}, {-30, -30}}, 24); }
void S107D2(C c) { Script107(c, {{0, 0}, {45, 45}, {-45, -45}}, 36); }

// ---- 108: a kind-25 enemy at the player, with an effect where it leaves.
void Script108(C c, int period) {
  if (!EveryOrDeath(c, period)) return;
  SpawnHere(c, 25, c.aim);
  c.FX(12, c.Here());
}
void S108D0(C c) { Script108(c, 22); }
void S108D1(C c) { Script108(c, 15); }

// ---- 109, 114: kind-24 enemies sent out at 10 degrees per frame.
void Spun24(C c, int period) {
  if (EveryOrDeath(c, period)) SpawnHere(c, 24, Deg(10 * c.t));
}
void S109D0(C c) { Spun24(c, 16); }
void S109D1(C c) { Spun24(c, 12); }
void S109D2(C c) { Spun24(c, 8); }
void S114D2(C c) { Spun24(c, 5); }

// ---- 110, 111, 118, 127: a ring on a period, at the player or along the heading.
struct PlainRing {
  int period;
  int n;
  int kind;
  float v;
  bool alongHeading;
};
void PlainRingRule(C c, const PlainRing& p) {
  if (EveryOrDeath(c, p.period)) LongRing(c, p.n, p.kind, p.v, p.alongHeading ? c.heading : c.aim);
}
void S110D0(C c) { PlainRingRule(c, {3, 12, 3, 1.8f, false}); }
void S110D1(C c) { PlainRingRule(c, {3, 15, 3, 1.6f, false}); }
void S110D2(C c) { PlainRingRule(c, {3, 20, 3, 1.6f, false}); }
void S111D0(C c) { PlainRingRule(c, {3, 12, 1, 2.4f, false}); }
void S111D1(C c) { PlainRingRule(c, {3, 15, 1, 2.6f, false}); }
void S111D2(C c) { PlainRingRule(c, {3, 18, 1, 2.8f, true}); }
void S118D0(C c) { PlainRingRule(c, {10, 10, 3, 1.4f, false}); }
void S118D1(C c) { PlainRingRule(c, {10, 12, 3, 1.4f, false}); }
void S118D2(C c) { PlainRingRule(c, {10, 12, 3, 1.4f, true}); }
void S127D0(C c) { PlainRingRule(c, {20, 12, 3, 1.8f, false}); }

// ---- 112, 113: a pair of enemies from opposite corners of the field.
struct CornerSpawn {
  float x, y;
  int angle;  // degrees, theta and mu
};
void Corners(C c, int kind, CornerSpawn first, CornerSpawn second) {
  if (!EveryOrDeath(c, 20)) return;
  for (const CornerSpawn& s : {first, second})
    c.E({.kind = kind, .at = {s.x, s.y}, .theta = Deg(s.angle), .mu = Deg(s.angle)});
}
void S112D0(C c) { Corners(c, 39, {120, 0, 90}, {520, 480, 270}); }
// The second spawn's 0 degrees leaves its angles to the template.
void S113D0(C c) { Corners(c, 29, {520, 0, 180}, {120, 480, 0}); }

// ---- 116: a line of shots of rising speed along the heading.
struct HeadingShot {
  int kind;
  float v;
};
void Script116(C c, int period, std::initializer_list<HeadingShot> shots) {
  if (!EveryOrDeath(c, period)) return;
  for (const HeadingShot& s : shots) c.B({.kind = s.kind, .v = s.v, .at = c.heading});
}
void S116D0(C c) { Script116(c, 6, {{1, 4}, {3, 4.3f}, {5, 4.6f}}); }
void S116D1(C c) { Script116(c, 4, {{1, 3.8f}, {1, 4}, {3, 4.3f}, {5, 4.6f}}); }
void S116D2(C c) { Script116(c, 3, {{1, 3.6f}, {1, 3.8f}, {3, 4}, {3, 4.3f}, {5, 4.6f}}); }

// ---- 117: a kind-34 enemy sent straight down.
void Script117(C c, int period) {
  if (EveryOrDeath(c, period)) SpawnHere(c, 34, Deg(90));
}
void S117D0(C c) { Script117(c, 50); }
void S117D1(C c) { Script117(c, 40); }
void S117D2(C c) { Script117(c, 30); }

// ---- 119: an enemy dropped to the side of the heading, its kind cycling with the period
// count; on the longer period two rings at the player.
struct Cycling {
  int period;
  int ringEvery;
  int n;
  float v7, v8;
  int turn;  // degrees of the kind-8 ring from aim
};
void Script119(C c, const Cycling& p) {
  static constexpr int kKinds[4] = {147, 146, 37, 36};
  if (!EveryOrDeath(c, p.period)) return;
  // A negative step timer gives a negative period count, for which no kind is named.
  const int turnOfCycle = (c.t / p.period) % 4;
  if (turnOfCycle >= 0) SpawnHere(c, kKinds[turnOfCycle], c.heading - Deg(90));
  if (c.t % p.ringEvery != 0) return;
  LongRing(c, p.n, 7, p.v7, c.aim);
  LongRing(c, p.n, 8, p.v8, c.aim + Deg(p.turn));
}
void S119D0(C c) { Script119(c, {15, 45, 10, 2, 1.6f, 18}); }
void S119D1(C c) { Script119(c, {10, 40, 15, 2, 1.6f, 12}); }
void S119D2(C c) { Script119(c, {10, 40, 24, 2, 1.6f, 7}); }
void S119D3(C c) { Script119(c, {10, 30, 30, 2.4f, 1.8f, 6}); }

// ---- 120: five enemies thrown back away from the player and, harder, a fan of spinning
// shots at the player.
void Thrown120(C c) {
  struct Throw {
    int kind, turn;
  };
  static constexpr Throw kThrows[] = {{38, 140}, {94, 160}, {38, 220}, {93, 200}, {39, 180}};
  for (const Throw& w : kThrows) {
    const float angle = c.aim + Deg(w.turn);
    c.E({.kind = w.kind, .at = {c.x, c.y - 10}, .theta = angle, .mu = angle});
  }
}
void Script120(C c, int period) {
  if (EveryOrDeath(c, period)) Thrown120(c);
}
void S120D0(C c) { Script120(c, 60); }
void S120D1(C c) { Script120(c, 40); }
void S120D2(C c) {
  if (!EveryOrDeath(c, 30)) return;
  Thrown120(c);
  for (int a = -120; a < 120; a += 20)
    c.B({.kind = 11, .v = 2.4f, .at = c.aim + Deg(a), .spinAtAngle = true, .life = 800});
}
void S120D3(C c) {
  if (!EveryOrDeath(c, 25)) return;
  Thrown120(c);
  for (int k = 0; k < 16; ++k) {
    const int a = 20 * k - 160;
    const float v = k % 2 == 0 ? 2.8f : 3.2f;
    c.B({.kind = 11, .v = v, .at = c.aim + Deg(a), .spinAtAngle = true, .life = 800});
  }
}

// ---- 121: a kind-41 enemy at the player, off by a drawn angle.
void Script121(C c, int period) {
  if (!EveryOrDeath(c, period)) return;
  const int r = c.Rnd(-30, 30);
  SpawnHere(c, 41, c.aim + Deg(r));
}
void S121D0(C c) { Script121(c, 50); }
void S121D1(C c) { Script121(c, 40); }
void S121D2(C c) { Script121(c, 30); }

// ---- 122: on every call, four arms of still bullets that live one frame, laid out along the
// facing and its three right angles.
struct Arms {
  int first, last, step;  // distances from the enemy, `last` excluded
};
void Script122(C c, const Arms& p) {
  if (!c.Rule(1, true)) return;
  for (int a = 0; a < 360; a += 90)
    for (int n = p.first; n < p.last; n += p.step)
      c.B({.kind = 4,
           .v = 0,
           .at = c.Facing(),
           .life = 1,
           .s = Whole(n),
           .d = c.Facing() + Deg(a)});
}
void S122D0(C c) { Script122(c, {58, 98, 8}); }
void S122D2(C c) { Script122(c, {62, 122, 12}); }
void S122D3(C c) { Script122(c, {66, 146, 16}); }

// ---- 123: two passes, each a pair of kind-43 enemies sent upward on one drawn angle, with a
// sound.
void S123D0(C c) {
  if (!EveryOrDeath(c, 10)) return;
  for (int k = 0; k < 2; ++k) {
    const int r = c.Rnd(-40, 40);
    const float angle = Deg(270 + r);
    c.E({.kind = 43, .at = {c.x + 30, c.y - 40}, .theta = angle, .mu = angle});
    c.E({.kind = 43, .at = {c.x - 30, c.y - 40}, .theta = angle, .mu = angle});
    c.SE(10);
  }
}

// ---- 124, 125: a kind-43 enemy fed in at a drawn height, from the right edge when t is a
// multiple of `rightEvery`, from the left edge otherwise (0 degrees: the template's angles).
void FedFromTheSide(C c, int rightEvery) {
  if (c.t % rightEvery == 0) {
    const int ey = c.Rnd(0, 480);
    c.E({.kind = 43, .at = {540, Whole(ey)}, .theta = Deg(180), .mu = Deg(180)});
  } else {
    const int ey = c.Rnd(0, 480);
    c.E({.kind = 43, .at = {100, Whole(ey)}, .theta = Deg(0), .mu = Deg(0)});
  }
}
void Script124(C c, int period) {
  if (EveryOrDeath(c, period)) FedFromTheSide(c, 2 * period);
}
void S124D0(C c) { Script124(c, 10); }
void S124D1(C c) { Script124(c, 8); }
void S124D2(C c) { Script124(c, 4); }
void S124D3(C c) { Script124(c, 3); }

// 125 adds, on a longer period, a kind-95 enemy and a fixed ring from a point ahead of the
// enemy; neither rule runs as a death script.
struct FedAndRing {
  int feedPeriod;
  int ringPeriod;
  int n;
  int kind;
};
void Script125(C c, const FedAndRing& p) {
  if (c.Rule(1, c.Every(p.feedPeriod))) FedFromTheSide(c, 2 * p.feedPeriod);
  if (!c.Rule(2, c.Every(p.ringPeriod))) return;
  const ScriptPoint ahead = c.Pt(26, c.Facing());
  c.E({.kind = 95, .at = ahead, .theta = c.Facing(), .mu = c.Facing()});
  for (int k = 0; k < p.n; ++k)
    c.B({.kind = p.kind, .v = 1.8f, .at = Ring(0, p.n, k), .life = 800, .o = ahead});
  c.SE(12);
}
void S125D0(C c) { Script125(c, {14, 120, 12, 3}); }
void S125D1(C c) { Script125(c, {10, 80, 15, 3}); }
void S125D2(C c) { Script125(c, {7, 60, 18, 3}); }
void S125D3(C c) { Script125(c, {6, 40, 24, 5}); }

// ---- 126: a pair of enemies at a drawn point of the field (x drawn before y).
void Script126(C c, int period) {
  if (!EveryOrDeath(c, period)) return;
  const int ex = c.Rnd(140, 500);
  const int ey = c.Rnd(20, 460);
  c.E({.kind = 44, .at = {Whole(ex), Whole(ey)}, .theta = Deg(90)});
  c.E({.kind = 45, .at = {Whole(ex), Whole(ey)}, .theta = Deg(90)});
  c.SE(11);
}
void S126D0(C c) { Script126(c, 12); }
void S126D1(C c) { Script126(c, 8); }
void S126D2(C c) { Script126(c, 6); }
void S126D3(C c) { Script126(c, 4); }

// ---- 128: a kind-47 enemy along the facing on every period; on the longer period (or as a
// death script) a sound and a fan along the facing, wider on every second such volley.
struct FanSize {
  int n, spacing;
};
struct Fans128 {
  int period;
  int loudEvery;
  float v;
  FanSize wide;  // when t is a multiple of twice loudEvery
  FanSize other;
};
void Script128(C c, const Fans128& p) {
  if (!EveryOrDeath(c, p.period)) return;
  SpawnHere(c, 47, c.Facing());
  if (c.t % p.loudEvery != 0 && !c.death) return;
  c.SE(10);
  const FanSize fan = c.t % (2 * p.loudEvery) == 0 ? p.wide : p.other;
  for (int i = 0; i < fan.n; ++i)
    c.B({.kind = 5, .v = p.v, .at = ScriptContext::Fan(c.Facing(), fan.n, fan.spacing, i)});
}
void S128D0(C c) { Script128(c, {12, 36, 3.4f, {5, 20}, {4, 20}}); }
void S128D1(C c) { Script128(c, {8, 32, 3.4f, {5, 20}, {4, 20}}); }
void S128D2(C c) { Script128(c, {8, 24, 3.4f, {5, 20}, {4, 20}}); }
void S128D3(C c) { Script128(c, {8, 24, 3.8f, {9, 15}, {6, 20}}); }

// ---- 130: five bullets circling a centre bullet at 16 pixels while the group curves; the
// drawn offset from aim and the curve change side every 5 frames.
void S130D0(C c) {
  if (!c.Rule(1, c.Every(5))) return;
  const bool plus = c.t % 10 == 0;
  const int r = c.Rnd(10, 60);
  const float centre = plus ? c.aim + Deg(r) : c.aim - Deg(r);
  const float curve = plus ? -0.006f : 0.006f;
  for (int a = 0; a < 360; a += 72)
    c.B({.kind = 8,
         .v = 4.4f,
         .at = centre,
         .life = 800,
         .s = 16,
         .d = Deg(a),
         .turnC = curve,
         .turnD = 0.02f});
  c.B({.kind = 10, .v = 4.4f, .at = centre, .life = 800, .turnC = curve});
}

// clang-format off
constexpr ScriptBody kRows[30][kScriptDifficulties] = {
    {S101D0,  S101D1,  S101D1,  S101D1},
    {S102D0,  S102D1,  S102D2,  S102D3},
    {S103D0,  S103D0,  S103D0,  S103D0},
    {S104D0,  S104D1,  S104D2,  nullptr},
    {S105D0,  S105D1,  S105D2,  S105D3},
    {S106D0,  S106D1,  S106D2,  S106D3},
    {S107D0,  S107D1,  S107D2,  nullptr},
    {S108D0,  S108D1,  S108D1,  nullptr},
    {S109D0,  S109D1,  S109D2,  nullptr},
    {S110D0,  S110D1,  S110D2,  nullptr},
    {S111D0,  S111D1,  S111D2,  nullptr},
    {S112D0,  S112D0,  S112D0,  nullptr},
    {S113D0,  S113D0,  S113D0,  nullptr},
    {S109D1,  S109D2,  S114D2,  nullptr},
    {nullptr, nullptr, nullptr, nullptr},
    {S116D0,  S116D1,  S116D2,  nullptr},
    {S117D0,  S117D1,  S117D2,  nullptr},
    {S118D0,  S118D1,  S118D2,  S118D2},
    {S119D0,  S119D1,  S119D2,  S119D3},
    {S120D0,  S120D1,  S120D2,  S120D3},
    {S121D0,  S121D1,  S121D2,  S121D2},
    {S122D0,  S122D0,  S122D2,  S122D3},
    {S123D0,  S123D0,  S123D0,  S123D0},
    {S124D0,  S124D1,  S124D2,  S124D3},
    {S125D0,  S125D1,  S125D2,  S125D3},
    {S126D0,  S126D1,  S126D2,  S126D3},
    {S127D0,  S127D0,  S127D0,  S127D0},
    {S128D0,  S128D1,  S128D2,  S128D3},
    {S129D0,  S129D1,  S129D2,  S129D3},
    {S130D0,  S130D0,  S130D0,  nullptr},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts101To130 = {101, 30, kRows};
