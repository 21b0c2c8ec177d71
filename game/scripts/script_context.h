// The behaviour scripts: their one entry (RunEnemyScript), their whole vocabulary (the values a
// rule reads, its guards, its repetitions and its actions) and their only door to the pools,
// the effects, the sound and the generator.
//
// A script is a function over a ScriptContext: one `if (c.Rule(n, guard))` per rule, in the
// order the rules are listed, each rule's actions in the order written. Loops are plain counted
// loops whose derived values are computed from the counter at each pass.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

// Runs script `id` (a base id 1-231, 0 none) for the enemy in `slot`; `mode` 0 is the
// behaviour script of the enemy's step, 1 its death script.
void RunEnemyScript(int32_t slot, int16_t id, int32_t mode);

// Everything a script asks of the rest of the game. Stage play uses the real functions
// (kRealScriptCallOuts); only tests put other entries here, to record what a script asks for.
struct ScriptCallOuts {
  void (*fireBullet)(int16_t owner, int16_t kind, int16_t life, float originX, float originY,
                     float r, float s, float dr, float ds, float spin, float spinRate, float angleC,
                     float angleD, float turnC, float turnD, int16_t timer);
  int32_t (*spawnEnemy)(int32_t kind, float x, float y, float angle, float moveAngle, int32_t slot);
  void (*spawnEffect)(int32_t kind, float x, float y, float a, int32_t b);
  void (*playSe)(int32_t id);
  int32_t (*randomRange)(int32_t lo, int32_t hi);
  // The step of the enemy a SpawnEnemy call has just returned.
  void (*writeSpawnedStep)(int32_t slot, int8_t step);
  // Direct writes into the enemy record of a fixed slot.
  void (*writeSlotStep)(int32_t slot, int8_t step);
  void (*writeSlotHp)(int32_t slot, int32_t hp);
  // A rule begins (1-based, in the order its variant lists it); the real entry does nothing.
  void (*openRule)(int32_t rule);
};
extern const ScriptCallOuts kRealScriptCallOuts;
extern ScriptCallOuts ScriptDoor;

struct ScriptPoint {
  float x, y;
};

// B: one FireEnemyBullet. Written with designated initialisers in this order, e.g.
// c.B({.kind = 1, .v = 2.0f, .at = c.aim, .life = 500, .timer = -2}).
struct ScriptShot {
  int32_t kind = 0;
  float v = 0;               // speed (dr)
  float at = 0;              // direction (angle c)
  bool spinAtAngle = false;  // spin=theta: the spin takes the direction's value
  int32_t life = 400;
  std::optional<ScriptPoint> o{};  // origin; the enemy's x, y when not given
  float r = 0, s = 0, ds = 0, spin = 0, spinRate = 0;
  float d = 0;  // angle d
  float turnC = 0, turnD = 0;
  int32_t timer = 0;  // negative: frames to wait at the origin
};

// E: one SpawnEnemy of kind `kind` (template 300 + kind) at `at`; theta, mu written 0 or left
// out pass 0.0 (the template's own step-0 angles); slot -1 takes the first free slot.
struct ScriptSpawn {
  int32_t kind = 0;
  ScriptPoint at{};
  float theta = 0;
  float mu = 0;
  int32_t slot = -1;
};

// What one call of a script sees and may do. x, y, heading and t are read when the call begins,
// aim once; facing, step and the player's position are read where a rule uses them.
class ScriptContext {
 public:
  ScriptContext(int32_t slot, bool death);

  const int32_t slot;
  const bool death;
  const int32_t t;  // the enemy's step timer, sign-extended
  const float x, y;
  const float heading;
  const float aim;  // from the enemy to the player

  float Facing() const;
  int32_t Step() const;
  float Px() const;
  float Py() const;
  ScriptPoint Here() const { return {x, y}; }

  // aimo and aim(Q): the direction to the player from q.
  float AimFrom(ScriptPoint q) const;
  // The direction to the player from the enemy in slot 0.
  float Aim0() const;
  // pt(d, theta): d from the enemy in direction theta; ppt: d from the player.
  ScriptPoint Pt(float d, float theta) const;
  ScriptPoint Ppt(float d, float theta) const;

  // A whole number of degrees in radians.
  static float Deg(int32_t degrees);
  // rnd(a..b): one draw of GetRandomRange, made now; RndDeg is rnd(a..b) in degrees.
  int32_t Rnd(int32_t lo, int32_t hi) const;
  float RndDeg(int32_t lo, int32_t hi) const;

  // Opens rule `n` and returns its guard.
  bool Rule(int32_t n, bool guard) const;

  // Guards on t (remainders and quotients truncate toward zero).
  bool Every(int32_t n) const { return t % n == 0; }
  bool EveryAt(int32_t n, int32_t k) const { return t % n == k; }
  bool At(int32_t k) const { return t == k; }
  bool Burst(int32_t n, int32_t m, int32_t k) const { return (t % n) / m == k; }
  bool Periods(int32_t n, int32_t m, int32_t k) const { return (t / n) % m == k; }
  // G +death.
  bool OrDeath(bool guard) const { return guard || death; }
  bool StepIs(int32_t s) const { return Step() == s; }

  // ring n: emission k of n at base + k * (360 / n) degrees.
  static float Ring(float base, int32_t n, int32_t k);
  // fan n x s degrees: emission i (0 = lowest offset) of n centred on base.
  static float Fan(float base, int32_t n, int32_t s, int32_t i);

  // Actions.
  void B(const ScriptShot& shot) const;
  // Returns the slot the new enemy took.
  int32_t E(const ScriptSpawn& spawn) const;
  // E ... ->step:=S on the slot E returned.
  void SetSpawnedStep(int32_t spawnedSlot, int32_t step) const;
  // [slot N].step:=S and [slot N].hp:=H.
  void SetSlotStep(int32_t n, int32_t step) const;
  void SetSlotHp(int32_t n, int32_t hp) const;
  void FX(int32_t kind, ScriptPoint at, float a = 0, int32_t b = 0) const;
  void SE(int32_t id) const;
};

// One variant's rules.
using ScriptBody = void (*)(const ScriptContext&);
constexpr int kScriptDifficulties = 4;
constexpr int kScriptBaseIds = 231;

// The bodies of one file of scripts: rows[i][d] is variant d of base id first + i (null: no
// rules).
struct ScriptRange {
  int16_t first;
  int16_t count;
  const ScriptBody (*rows)[kScriptDifficulties];
};

// The body of variant id N + 1000 * d (N 1-231, d 0-3), or null for any other id and for a
// variant without rules.
ScriptBody FindScriptBody(int32_t variantId);

// Shorthands the script files share, written the way the rules read.
namespace script_kit {

using C = const ScriptContext&;
using Degrees = std::initializer_list<int>;
using Speeds = std::initializer_list<float>;

inline float Deg(int degrees) { return ScriptContext::Deg(degrees); }
inline float Ring(float base, int n, int k) { return ScriptContext::Ring(base, n, k); }

// B kind v @aim+a degrees for each listed a (spin=theta when asked).
inline void AimedAt(C c, int kind, float v, Degrees offsets, bool spinAtAngle = false) {
  for (int a : offsets)
    c.B({.kind = kind, .v = v, .at = c.aim + Deg(a), .spinAtAngle = spinAtAngle});
}

// ring n: B kind v @base (spin=theta when asked).
inline void RingOf(C c, int n, int kind, float v, float base, bool spinAtAngle = false,
                   int life = 400, int timer = 0) {
  for (int k = 0; k < n; ++k)
    c.B({.kind = kind,
         .v = v,
         .at = Ring(base, n, k),
         .spinAtAngle = spinAtAngle,
         .life = life,
         .timer = timer});
}

// E kind @(x, y) with theta and mu both `angle`.
inline void SpawnHere(C c, int kind, float angle = 0) {
  c.E({.kind = kind, .at = c.Here(), .theta = angle, .mu = angle});
}

}  // namespace script_kit
