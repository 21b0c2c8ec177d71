// Hand traces of enemy scripts: the calls a script call must make, every argument in order,
// built by the test from the rule's own expressions, and the comparison with a recording.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "game/core/game_math.h"
#include "game/data/angle.h"
#include "game/harness/script_recorder.h"

namespace script_trace {

using script_test::Call;
using script_test::CallKind;
using script_test::Context;
using script_test::Recording;

inline constexpr float kTolerance = 1e-4f;

// aim: the direction from the enemy to the player, in double, narrowed once.
inline float Aim(const Context& context) {
  return static_cast<float>(std::atan2(static_cast<double>(context.py) - context.y,
                                       static_cast<double>(context.px) - context.x));
}

// aimo / aim(Q): the direction to the player from the point (ox, oy), in double, narrowed once.
inline float AimFrom(const Context& context, float ox, float oy) {
  return static_cast<float>(
      std::atan2(static_cast<double>(context.py) - oy, static_cast<double>(context.px) - ox));
}

// pt(d, theta): the point d from the enemy in direction theta.
inline std::pair<float, float> Pt(const Context& context, double d, double theta) {
  return {static_cast<float>(context.x + d * std::cos(theta)),
          static_cast<float>(context.y + d * std::sin(theta))};
}

// A context in which facing, heading and the player's bearing all differ, so that a swap of one
// for another shows.
inline Context Skewed(int difficulty) {
  Context context;
  context.difficulty = difficulty;
  context.x = 300;
  context.y = 150;
  context.facing = 1.2f;
  context.heading = 2.0f;
  context.px = 400;
  context.py = 380;
  return context;
}

// The expected calls of one script call, in order.
class Trace {
 public:
  // mode 1 (a death call) gives owner -1.
  Trace(const Context& context, int mode)
      : context_(context), owner_(mode == 1 ? -1 : context.slot) {
    occupied_.insert(context.slot);
    if (context.slot0Enemy) occupied_.insert(0);
  }

  // The rule the following calls belong to (1-based, in the order the variant lists them).
  Trace& Rule(int rule) {
    rule_ = rule;
    return *this;
  }

  // GetRandomRange(lo, hi) as the script draws it: the generator seeded as the context says and
  // all earlier draws of this call replayed first.
  int Draw(int lo, int hi) {
    ranges_.emplace_back(lo, hi);
    SeedRandom(context_.seed);
    int value = 0;
    for (const auto& [l, h] : ranges_) value = GetRandomRange(l, h);
    return value;
  }

  // B kind speed @angle: life 400, origin at the enemy, everything else 0.
  Call& B(int kind, float speed, float angle) {
    Call& call = Push(CallKind::kBullet);
    call.owner = owner_;
    call.bulletKind = kind;
    call.life = 400;
    call.ox = context_.x;
    call.oy = context_.y;
    call.dr = speed;
    call.angleC = angle;
    return call;
  }

  // E kind @(x, y) theta mu into the first free slot of 10..299.
  Call& E(int kind, float x, float y, float theta, float mu) {
    Call& call = Push(CallKind::kEnemy);
    call.enemyKind = kind;
    call.ex = x;
    call.ey = y;
    call.theta = theta;
    call.mu = mu;
    call.slotArg = -1;
    int slot = 10;
    while (slot < 300 && occupied_.count(slot) != 0) ++slot;
    if (slot == 300) slot = 10;
    occupied_.insert(slot);
    call.returnedSlot = slot;
    return call;
  }

  Call& Fx(int kind, float x, float y, float a = 0, int b = 0) {
    Call& call = Push(CallKind::kEffect);
    call.effectKind = kind;
    call.fx = x;
    call.fy = y;
    call.fa = a;
    call.fb = b;
    return call;
  }

  Call& Se(int id) {
    Call& call = Push(CallKind::kSound);
    call.se = id;
    return call;
  }

  const std::vector<Call>& calls() const { return calls_; }
  int draws() const { return static_cast<int>(ranges_.size()); }

 private:
  Call& Push(CallKind kind) {
    Call call;
    call.kind = kind;
    call.rule = rule_;
    call.drawsBefore = draws();
    calls_.push_back(call);
    return calls_.back();
  }

  Context context_;
  int owner_;
  int rule_ = 1;
  std::set<int> occupied_;
  std::vector<std::pair<int, int>> ranges_;
  std::vector<Call> calls_;
};

// ring n: n bullets at base + k (360 / n) degrees for k = 0..n-1, each of the given life.
inline void Ring(Trace& trace, int kind, float speed, float base, int n, int life) {
  for (int k = 0; k < n; ++k) trace.B(kind, speed, base + DegToRad(k * (360 / n))).life = life;
}

// fan n x s: n bullets centred on base, s degrees apart, from the lowest offset to the highest.
inline void Fan(Trace& trace, int kind, float speed, float base, int n, int s) {
  for (int j = 0; j < n; ++j) trace.B(kind, speed, base + DegToRad(s * (2 * j - (n - 1)) / 2));
}

// Compares a recording with the trace call by call, every argument.
inline void ExpectTrace(const Recording& actual, const Trace& expected) {
  ASSERT_EQ(actual.calls.size(), expected.calls().size()) << "number of calls";
  EXPECT_EQ(actual.draws, expected.draws()) << "draws";
  for (size_t i = 0; i < actual.calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    const Call& a = actual.calls[i];
    const Call& e = expected.calls()[i];
    ASSERT_EQ(static_cast<int>(a.kind), static_cast<int>(e.kind));
    EXPECT_EQ(a.rule, e.rule);
    EXPECT_EQ(a.drawsBefore, e.drawsBefore);
    switch (e.kind) {
      case CallKind::kBullet:
        EXPECT_EQ(a.owner, e.owner);
        EXPECT_EQ(a.bulletKind, e.bulletKind);
        EXPECT_EQ(a.life, e.life);
        EXPECT_NEAR(a.ox, e.ox, kTolerance);
        EXPECT_NEAR(a.oy, e.oy, kTolerance);
        EXPECT_NEAR(a.r, e.r, kTolerance);
        EXPECT_NEAR(a.s, e.s, kTolerance);
        EXPECT_NEAR(a.dr, e.dr, kTolerance);
        EXPECT_NEAR(a.ds, e.ds, kTolerance);
        EXPECT_NEAR(a.spin, e.spin, kTolerance);
        EXPECT_NEAR(a.spinRate, e.spinRate, kTolerance);
        EXPECT_NEAR(a.angleC, e.angleC, kTolerance);
        EXPECT_NEAR(a.angleD, e.angleD, kTolerance);
        EXPECT_NEAR(a.turnC, e.turnC, kTolerance);
        EXPECT_NEAR(a.turnD, e.turnD, kTolerance);
        EXPECT_EQ(a.timer, e.timer);
        break;
      case CallKind::kEnemy:
        EXPECT_EQ(a.enemyKind, e.enemyKind);
        EXPECT_NEAR(a.ex, e.ex, kTolerance);
        EXPECT_NEAR(a.ey, e.ey, kTolerance);
        EXPECT_NEAR(a.theta, e.theta, kTolerance);
        EXPECT_NEAR(a.mu, e.mu, kTolerance);
        EXPECT_EQ(a.slotArg, e.slotArg);
        EXPECT_EQ(a.returnedSlot, e.returnedSlot);
        break;
      case CallKind::kEffect:
        EXPECT_EQ(a.effectKind, e.effectKind);
        EXPECT_NEAR(a.fx, e.fx, kTolerance);
        EXPECT_NEAR(a.fy, e.fy, kTolerance);
        EXPECT_NEAR(a.fa, e.fa, kTolerance);
        EXPECT_EQ(a.fb, e.fb);
        break;
      case CallKind::kSound: EXPECT_EQ(a.se, e.se); break;
      case CallKind::kSpawnedStep:
      case CallKind::kSlotStep:
      case CallKind::kSlotHp:
        EXPECT_EQ(a.targetSlot, e.targetSlot);
        EXPECT_EQ(a.value, e.value);
        break;
    }
  }
}

inline Recording RecordCall(Context context, int baseId, int t, int mode) {
  context.t = t;
  return script_test::Record(context, static_cast<int16_t>(baseId), mode);
}

}  // namespace script_trace
