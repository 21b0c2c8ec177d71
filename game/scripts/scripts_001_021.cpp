// Scripts 1 to 21: stage 1's aimed shots, fans, rings, spirals and escorts.
#include "game/scripts/script_context.h"

namespace {

using namespace script_kit;

constexpr float kPi = 3.1415927f;

// B kind v @aim+a degrees for a = from, from + step, ... up to and including `to`.
void AimedSpan(C c, int kind, float v, int from, int to, int step) {
  for (int a = from; a <= to; a += step) c.B({.kind = kind, .v = v, .at = c.aim + Deg(a)});
}

// ---- 1: aimed shots, widening with the difficulty.
struct Aimed {
  int period;
  float v;
  int count;  // of 0, -20, 20, -40, 40, -60, 60
};
void Script1(C c, const Aimed& p) {
  static constexpr int kOffsets[] = {0, -20, 20, -40, 40, -60, 60};
  if (c.Rule(1, c.OrDeath(c.Every(p.period))))
    for (int i = 0; i < p.count; ++i) c.B({.kind = 1, .v = p.v, .at = c.aim + Deg(kOffsets[i])});
}
void S1D0(C c) { Script1(c, {40, 2.9f, 1}); }
void S1D1(C c) { Script1(c, {40, 3.1f, 3}); }
void S1D2(C c) { Script1(c, {40, 3.1f, 5}); }
void S1D3(C c) { Script1(c, {35, 3.4f, 7}); }

// ---- 2: two or three kind-12 escorts, then aimed shots.
struct Escorts {
  int period;
  int escorts;    // 2: aim -+ 0.4 rad; 3: and one straight at the player
  Degrees sides;  // kind 1 at aim + a degrees
  float sideV;
  float centreV;  // kind 3 at aim
};
void Script2(C c, const Escorts& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  c.E({.kind = 12, .at = c.Here(), .theta = c.aim, .mu = c.aim - 0.4f});
  c.E({.kind = 12, .at = c.Here(), .theta = c.aim, .mu = c.aim + 0.4f});
  if (p.escorts == 3) SpawnHere(c, 12, c.aim);
  AimedAt(c, 1, p.sideV, p.sides);
  c.B({.kind = 3, .v = p.centreV, .at = c.aim});
}
void S2D0(C c) { Script2(c, {40, 2, {}, 0, 3.2f}); }
void S2D1(C c) { Script2(c, {40, 2, {-10, 10}, 3, 3.4f}); }
void S2D2(C c) { Script2(c, {40, 3, {-10, 10}, 3.4f, 3.8f}); }
void S2D3(C c) { Script2(c, {35, 3, {-10, 10, -20, 20}, 3.4f, 3.8f}); }

// ---- 3: scattered shots along the facing, each with its own draw, then a spinning ring.
struct Scatter {
  int period;
  Speeds kind4;
  int spread4;
  Speeds kind6;
  int spread6;
  int ring;
  float ringV;
};
void Script3(C c, const Scatter& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  for (float v : p.kind4)
    c.B({.kind = 4, .v = v, .at = c.Facing() + c.RndDeg(-p.spread4, p.spread4)});
  for (float v : p.kind6)
    c.B({.kind = 6, .v = v, .at = c.Facing() + c.RndDeg(-p.spread6, p.spread6)});
  RingOf(c, p.ring, 11, p.ringV, c.aim, true);
}
void S3D0(C c) { Script3(c, {40, {2.8f, 2.7f}, 10, {3.9f, 3}, 10, 10, 2.4f}); }
void S3D1(C c) { Script3(c, {40, {2.8f, 2.7f, 2.6f}, 15, {3.9f, 3, 3.1f}, 10, 18, 2.4f}); }
void S3D2(C c) {
  Script3(c, {35, {2.8f, 2.9f, 3, 3.2f}, 15, {3.9f, 3.4f, 3.5f, 3.6f}, 15, 24, 2.6f});
}
void S3D3(C c) {
  Script3(
      c, {35, {2.8f, 2.9f, 3, 3.2f, 3.9f}, 15, {3.4f, 3.5f, 3.6f, 3.7f, 3.8f, 3.9f, 4}, 15, 36, 3});
}

// ---- 4: two interleaved rings around the player's bearing.
struct TwoRings {
  int period;
  int n;
  float v2, v4;
  int offset;  // of the kind-4 ring
};
void Script4(C c, const TwoRings& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  RingOf(c, p.n, 2, p.v2, c.aim);
  RingOf(c, p.n, 4, p.v4, c.aim + Deg(p.offset));
}
void S4D0(C c) { Script4(c, {50, 4, 2.2f, 1.8f, 45}); }
void S4D1(C c) { Script4(c, {50, 6, 2.2f, 1.8f, 30}); }
void S4D2(C c) { Script4(c, {40, 9, 2.4f, 2, 20}); }
void S4D3(C c) { Script4(c, {35, 12, 2.4f, 2, 15}); }

// ---- 5: spinning rings; the harder variants fire bent arms of four, bent one way on the
// frames of the longer period and the other way between them.
void Script5Ring(C c, int n, float v) {
  if (c.Rule(1, c.OrDeath(c.Every(30)))) RingOf(c, n, 11, v, 0, true);
}
void S5D0(C c) { Script5Ring(c, 18, 2.8f); }
void S5D1(C c) { Script5Ring(c, 24, 3.2f); }
struct BentArms {
  int period;
  int armStep;
  int bendPeriod;
  float v;
};
void Script5Arms(C c, const BentArms& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  for (int a = 0; a < 360; a += p.armStep)
    for (int k = 0; k < 4; ++k) {
      const float v = p.v - 0.15f * static_cast<float>(k);
      const int degrees = c.t % p.bendPeriod == 0 ? a + 2 * k : a - 2 * k;
      c.B({.kind = 11, .v = v, .at = Deg(degrees), .spinAtAngle = true});
    }
}
void S5D2(C c) { Script5Arms(c, {30, 15, 60, 4}); }
void S5D3(C c) { Script5Arms(c, {20, 12, 40, 4.4f}); }

// ---- 6: fans at the player and one fast shot.
struct Fans {
  int inner;  // kind 3 from -inner to inner step innerStep (0: none)
  int innerStep;
  float innerV;
  int outer;  // kind 1 from -outer to outer step 20
  float outerV;
};
void Script6(C c, const Fans& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(50)))) return;
  if (p.inner > 0) AimedSpan(c, 3, p.innerV, -p.inner, p.inner, p.innerStep);
  AimedSpan(c, 1, p.outerV, -p.outer, p.outer, 20);
  c.B({.kind = 5, .v = 4.2f, .at = c.aim});
}
void S6D0(C c) { Script6(c, {0, 0, 0, 20, 2.2f}); }
void S6D1(C c) { Script6(c, {0, 0, 0, 40, 2.2f}); }
void S6D2(C c) { Script6(c, {10, 10, 2.8f, 40, 2.2f}); }
void S6D3(C c) { Script6(c, {20, 10, 3.2f, 60, 2.4f}); }

// ---- 7: a line of shots along the facing; even slots fire kind 2 (4), odd ones kind 1 (3).
struct Line {
  int count;
  float v;
  bool sides;
};
void Script7(C c, const Line& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(6)))) return;
  const int odd = c.slot % 2;
  for (int k = 0; k < p.count; ++k)
    c.B({.kind = 2 - odd, .v = p.v - 0.1f * static_cast<float>(k), .at = c.Facing()});
  if (!p.sides) return;
  c.B({.kind = 4 - odd, .v = 2.6f, .at = c.Facing() - 0.05f});
  c.B({.kind = 4 - odd, .v = 2.6f, .at = c.Facing() + 0.05f});
}
void S7D0(C c) { Script7(c, {3, 2, false}); }
void S7D1(C c) { Script7(c, {5, 2.4f, false}); }
void S7D2(C c) { Script7(c, {5, 2.8f, true}); }

// ---- 8: an aimed kind-3 shot flanked by pairs.
struct Pair {
  int a;
  int kind;
  float v;
};
void Script8(C c, int period, int kind, float v, std::initializer_list<Pair> pairs) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  c.B({.kind = kind, .v = v, .at = c.aim});
  for (const Pair& p : pairs) AimedAt(c, p.kind, p.v, {-p.a, p.a});
}
void S8D0(C c) { Script8(c, 80, 3, 3.8f, {{20, 1, 3.6f}}); }
void S8D1(C c) { Script8(c, 60, 3, 3.8f, {{20, 1, 3.6f}}); }
void S8D2(C c) { Script8(c, 10, 3, 3.2f, {{20, 1, 3}, {40, 1, 2.8f}}); }
void S8D3(C c) { Script8(c, 10, 3, 3.6f, {{20, 3, 3.4f}, {40, 1, 3}, {60, 1, 2.8f}}); }

// ---- 9: kind-11 escorts thrown at the player.
void Script9(C c, Degrees escorts, Degrees shots) {
  if (!c.Rule(1, c.OrDeath(c.Every(30)))) return;
  for (int b : escorts) SpawnHere(c, 11, c.aim + Deg(b));
  AimedAt(c, 1, 2.6f, shots);
}
void S9D0(C c) { Script9(c, {0}, {}); }
void S9D1(C c) { Script9(c, {0}, {-10, 10, 0}); }
void S9D2(C c) { Script9(c, {0}, {0, -10, 10, -20, 20}); }
void S9D3(C c) { Script9(c, {0, -20, 20}, {0, -10, 10, -20, 20, -30, 30}); }

// ---- 10: kind-12 escorts from beside the facing.
void AimedEscortsAt(C c, float d) {
  c.E({.kind = 12, .at = c.Pt(d, c.Facing() + 1), .theta = c.aim, .mu = c.aim});
  c.E({.kind = 12, .at = c.Pt(d, c.Facing() - 1), .theta = c.aim, .mu = c.aim});
}
struct Flanked {
  bool farEscorts;
  bool kind4;
  Degrees kind2;
};
void Script10(C c, const Flanked& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(40)))) return;
  AimedEscortsAt(c, 15);
  if (p.farEscorts) AimedEscortsAt(c, 30);
  if (p.kind4) AimedAt(c, 4, 3, {-15, 15});
  AimedAt(c, 2, 2.9f, p.kind2);
}
void S10D0(C c) { Script10(c, {false, false, {}}); }
void S10D1(C c) { Script10(c, {false, true, {}}); }
void S10D2(C c) { Script10(c, {false, true, {-30, 30}}); }
void S10D3(C c) { Script10(c, {true, true, {-30, 30, -50, 50}}); }

// ---- 11: two kind-13 escorts backwards, with a sound.
void Script11(C c, int period) {
  if (!c.Rule(1, c.OrDeath(c.Every(period)))) return;
  SpawnHere(c, 13, c.Facing() + kPi - 0.3f);
  SpawnHere(c, 13, c.Facing() + 3.4415927f);
  c.SE(10);
}
void S11D0(C c) { Script11(c, 80); }
void S11D2(C c) { Script11(c, 50); }

// ---- 12: a kind-53 escort backwards and a ring at the player.
void S12D0(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(30))))
    c.E({.kind = 53, .at = c.Here(), .theta = c.Facing() + Deg(180), .mu = c.Facing() + Deg(150)});
}
void Script12(C c, int n, float v) {
  if (!c.Rule(1, c.OrDeath(c.Every(30)))) return;
  SpawnHere(c, 53, c.Facing() + Deg(180));
  RingOf(c, n, 3, v, c.aim);
}
void S12D1(C c) { Script12(c, 6, 2); }
void S12D2(C c) { Script12(c, 10, 2); }
void S12D3(C c) { Script12(c, 15, 3); }

// ---- 13: five kind-14 enemies on every call.
void S13D0(C c) {
  if (c.Rule(1, true))
    for (int a = 0; a < 360; a += 72) SpawnHere(c, 14, Deg(a));
}

// ---- 14: cycles between a fan of kind-54 enemies, double spirals of delayed bullets and a
// cluster of fast aimed bullets.
struct Cluster {
  int outer;  // first degree offset of the kind-2 rows
  float v2, v6;
  int rows4;  // kind-4 bullets per side
  float v4;
  int inner;  // first degree offset of the kind-4 rows
};
void Cluster14(C c, const Cluster& p) {
  for (int k = 0; k < 3; ++k)
    c.B({.kind = 2, .v = p.v2 - 0.6f * static_cast<float>(k), .at = c.aim + Deg(p.outer + k)});
  for (int k = 0; k < 3; ++k)
    c.B({.kind = 2, .v = p.v2 - 0.6f * static_cast<float>(k), .at = c.aim - Deg(p.outer + k)});
  for (int k = 0; k < p.rows4; ++k)
    c.B({.kind = 4, .v = p.v4 - 0.4f * static_cast<float>(k), .at = c.aim + Deg(p.inner + k)});
  for (int k = 0; k < p.rows4; ++k)
    c.B({.kind = 4, .v = p.v4 - 0.4f * static_cast<float>(k), .at = c.aim - Deg(p.inner + k)});
  for (int k = 0; k < 3; ++k)
    c.B({.kind = 6, .v = p.v6 - 0.6f * static_cast<float>(k), .at = c.aim});
}
constexpr Cluster kCluster14D1 = {3, 4.4f, 5, 3, 5, 1};
constexpr Cluster kCluster14D2 = {7, 4, 5.2f, 2, 4.8f, 3};

struct Spirals {
  int kind;
  float v;
  int bend;    // degrees per delayed bullet
  int second;  // where the second spiral's arms start, against the first's
};
void Spirals14(C c, const Spirals& p) {
  for (int a = 0; a < 360; a += 40)
    for (int k = 0; k < 4; ++k)
      c.B({.kind = p.kind, .v = p.v, .at = c.aim + Deg(a + p.bend * k), .timer = -k});
  for (int j = 0; j < 9; ++j) {
    const int a = 40 * j + p.second;
    for (int k = 0; k < 4; ++k)
      c.B({.kind = p.kind, .v = p.v, .at = c.aim + Deg(a - p.bend * k), .timer = -8 - k});
  }
}
constexpr Spirals kSpirals14D0 = {1, 2, 1, -20};
constexpr Spirals kSpirals14D1 = {3, 2.4f, 2, -16};
constexpr Spirals kSpirals14D2 = {5, 2.6f, 4, -10};

// E 54 backwards at facing + a degrees for a = widest, ..., 10, -10, ..., -widest.
void Fan14(C c, int widest) {
  for (int a = widest; a >= -widest; a -= 10)
    if (a != 0) SpawnHere(c, 54, c.Facing() + Deg(a) + kPi);
}

void S14D0(C c) {
  const bool cycle = c.Every(80);
  if (c.Rule(1, cycle && c.t % 160 == 0)) Fan14(c, 30);
  if (c.Rule(2, cycle && c.t % 160 != 0)) Spirals14(c, kSpirals14D0);
  if (c.Rule(3, cycle && c.t % 160 != 0 && c.t % 240 == 0)) Cluster14(c, kCluster14D1);
  if (c.Rule(4, cycle && c.t % 160 != 0 && c.t % 240 != 0)) Spirals14(c, kSpirals14D1);
}
void S14D1(C c) {
  if (c.Rule(1, c.Every(240))) Cluster14(c, kCluster14D1);
  if (c.Rule(2, c.Every(160) && c.t % 240 != 0)) Fan14(c, 30);
  if (c.Rule(3, c.Every(80) && c.t % 160 != 0 && c.t % 240 != 0)) Spirals14(c, kSpirals14D1);
}
void S14D2(C c) {
  if (c.Rule(1, c.Every(180))) Cluster14(c, kCluster14D2);
  if (c.Rule(2, c.Every(120) && c.t % 180 != 0)) Fan14(c, 40);
  if (c.Rule(3, c.Every(60) && c.t % 120 != 0 && c.t % 180 != 0)) Spirals14(c, kSpirals14D2);
}

// ---- 15 and 17: an escort of one kind on a period.
void Escort(C c, int period, int kind) {
  if (c.Rule(1, c.OrDeath(c.Every(period)))) SpawnHere(c, kind);
}
void S15D0(C c) { Escort(c, 40, 15); }
void S15D1(C c) { Escort(c, 25, 15); }
void S15D2(C c) { Escort(c, 20, 15); }
void S15D3(C c) { Escort(c, 15, 15); }
void S17D0(C c) { Escort(c, 40, 16); }
void S17D1(C c) { Escort(c, 25, 16); }
void S17D2(C c) { Escort(c, 20, 16); }

// ---- 16: kind-19 escorts along the facing and slow delayed rings.
struct Delayed {
  int escortPeriod;
  int ringPeriod;
  int n;
  int kind;
  float v;
  int timer;
};
void EscortAlongFacing(C c, int period) {
  if (c.Rule(1, c.OrDeath(c.Every(period)))) SpawnHere(c, 19, c.Facing());
}
void Script16(C c, const Delayed& p) {
  EscortAlongFacing(c, p.escortPeriod);
  if (c.Rule(2, c.Every(p.ringPeriod))) RingOf(c, p.n, p.kind, p.v, c.aim, false, 500, p.timer);
}
void S16D0(C c) { Script16(c, {40, 120, 6, 1, 2, -2}); }
void S16D1(C c) {
  EscortAlongFacing(c, 25);
  if (c.Rule(2, c.OrDeath(c.Every(25)) && c.Every(90))) RingOf(c, 9, 1, 2, c.aim, false, 500, -2);
}
void S16D2(C c) { Script16(c, {10, 100, 12, 1, 2, -4}); }
void S16D3(C c) { Script16(c, {8, 64, 18, 3, 2.6f, -4}); }

// ---- 18: a slow shot along the facing.
void S18D0(C c) {
  if (c.Rule(1, c.OrDeath(c.Every(30)))) c.B({.kind = 4, .v = 1.8f, .at = c.Facing()});
}
void Script18(C c, int spread) {
  if (c.Rule(1, c.OrDeath(c.Every(25))))
    c.B({.kind = 4, .v = 2.2f, .at = c.Facing() + c.RndDeg(-spread, spread)});
}
void S18D2(C c) { Script18(c, 15); }
void S18D3(C c) { Script18(c, 20); }

// ---- 19: a fixed ring, then five arms at the player, each a shot flanked by slower ones.
struct Arms {
  int period;
  int ring;
  int flank;  // bullets on each side
  float v;
  float dv;
  int spread;  // degrees between flanking bullets
};
void Script19(C c, const Arms& p) {
  if (!c.Rule(1, c.OrDeath(c.Every(p.period)))) return;
  RingOf(c, p.ring, 7, 2.5f, 0);
  for (int a = 0; a < 360; a += 72) {
    const float arm = c.aim + Deg(a);
    c.B({.kind = 5, .v = 3, .at = arm});
    for (int k = 0; k < p.flank; ++k)
      c.B({.kind = 8,
           .v = p.v - p.dv * static_cast<float>(k),
           .at = arm + Deg(p.spread + p.spread * k)});
    for (int k = 0; k < p.flank; ++k)
      c.B({.kind = 8,
           .v = p.v - p.dv * static_cast<float>(k),
           .at = arm - Deg(p.spread + p.spread * k)});
  }
}
void S19D0(C c) { Script19(c, {60, 18, 2, 2.2f, 0.6f, 3}); }
void S19D2(C c) { Script19(c, {60, 24, 3, 2.4f, 0.4f, 5}); }
void S19D3(C c) { Script19(c, {50, 24, 3, 2.4f, 0.4f, 5}); }

// ---- 20: an effect on a period; 21: a kind-55 enemy on every call.
void S20D0(C c) {
  if (c.Rule(1, c.Every(6))) c.FX(13, c.Here());
}
void S21D0(C c) {
  if (c.Rule(1, true)) SpawnHere(c, 55);
}

// clang-format off
constexpr ScriptBody kRows[21][kScriptDifficulties] = {
    {S1D0,  S1D1,  S1D2,  S1D3},
    {S2D0,  S2D1,  S2D2,  S2D3},
    {S3D0,  S3D1,  S3D2,  S3D3},
    {S4D0,  S4D1,  S4D2,  S4D3},
    {S5D0,  S5D1,  S5D2,  S5D3},
    {S6D0,  S6D1,  S6D2,  S6D3},
    {S7D0,  S7D1,  S7D2,  S7D2},
    {S8D0,  S8D1,  S8D2,  S8D3},
    {S9D0,  S9D1,  S9D2,  S9D3},
    {S10D0, S10D1, S10D2, S10D3},
    {S11D0, S11D0, S11D2, nullptr},
    {S12D0, S12D1, S12D2, S12D3},
    {S13D0, S13D0, S13D0, nullptr},
    {S14D0, S14D1, S14D2, nullptr},
    {S15D0, S15D1, S15D2, S15D3},
    {S16D0, S16D1, S16D2, S16D3},
    {S17D0, S17D1, S17D2, nullptr},
    {S18D0, S18D0, S18D2, S18D3},
    {S19D0, S19D0, S19D2, S19D3},
    {S20D0, S20D0, S20D0, S20D0},
    {S21D0, S21D0, S21D0, S21D0},
};
// clang-format on

}  // namespace

extern const ScriptRange kScripts001To021 = {1, 21, kRows};
