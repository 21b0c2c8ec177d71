// The census of the enemy scripts: for every rule of every variant, written down by hand, the
// first t of 1..600 at which it emits in the fixed context, what it emits there, and what it
// emits from a death call at t 57; and the checker that records the variants and compares.
//
// A bullet is counted by kind, speed and what its direction follows (the player's bearing, the
// enemy's facing or heading, nothing, or something else). The checker tells that by repeating
// the call with the facing, the heading and the player's bearing each turned by its own angle
// and seeing which turn the bullet's direction followed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/harness/script_recorder.h"

namespace script_census {

using script_test::Call;
using script_test::CallKind;
using script_test::Context;
using script_test::Recording;

// What a bullet's direction follows.
enum class Base { kAim, kFacing, kHeading, kFixed, kOther };

inline constexpr Base kAim = Base::kAim;
inline constexpr Base kFacing = Base::kFacing;
inline constexpr Base kHeading = Base::kHeading;
inline constexpr Base kFixed = Base::kFixed;
inline constexpr Base kOther = Base::kOther;

inline constexpr int kLastCensusT = 600;
inline constexpr int kDeathT = 57;

// The turns that tell a direction's base apart: distinct, and no one the sum of the others.
inline constexpr double kFacingTurn = 0.25;
inline constexpr double kHeadingTurn = 0.5;
inline constexpr double kBearingTurn = -0.6;

inline const char* BaseName(Base base) {
  switch (base) {
    case Base::kAim: return "aim";
    case Base::kFacing: return "facing";
    case Base::kHeading: return "heading";
    case Base::kFixed: return "fixed";
    case Base::kOther: return "other";
  }
  return "?";
}

constexpr int VariantId(int baseId, int difficulty) { return baseId + 1000 * difficulty; }

// What one rule emits in one call, as a multiset.
class Emits {
 public:
  Emits& B(int kind, float speed, Base base, int count = 1) {
    return Add(BulletKey(kind, speed, base), count);
  }
  Emits& E(int kind, int count = 1) { return Add("E " + std::to_string(kind), count); }
  Emits& Fx(int kind, int count = 1) { return Add("FX " + std::to_string(kind), count); }
  Emits& Se(int id, int count = 1) { return Add("SE " + std::to_string(id), count); }
  // "-> step := S" on the enemy just spawned.
  Emits& SpawnedStep(int step) { return Add("->step:=" + std::to_string(step), 1); }
  Emits& SlotStep(int slot, int step) {
    return Add("[slot " + std::to_string(slot) + "].step:=" + std::to_string(step), 1);
  }
  Emits& SlotHp(int slot, int hp) {
    return Add("[slot " + std::to_string(slot) + "].hp:=" + std::to_string(hp), 1);
  }
  Emits& Draws(int draws) {
    draws_ = draws;
    return *this;
  }

  bool empty() const { return items_.empty() && draws_ == 0; }
  int draws() const { return draws_; }
  const std::map<std::string, int>& items() const { return items_; }

  static std::string BulletKey(int kind, float speed, Base base) {
    char text[64];
    std::snprintf(text, sizeof text, "B %d %.3f @%s", kind, static_cast<double>(speed),
                  BaseName(base));
    return text;
  }

  std::string Describe() const {
    if (items_.empty() && draws_ == 0) return "nothing";
    std::string text;
    for (const auto& [key, count] : items_) {
      text += key + (count > 1 ? " x" + std::to_string(count) : "") + "; ";
    }
    return text + std::to_string(draws_) + " draws";
  }

  bool operator==(const Emits& other) const {
    return items_ == other.items_ && draws_ == other.draws_;
  }

 private:
  Emits& Add(const std::string& key, int count) {
    items_[key] += count;
    return *this;
  }

  std::map<std::string, int> items_;
  int draws_ = 0;
};

inline Emits Nothing() { return {}; }

struct RuleEntry {
  int firstT = 0;  // 0: the rule emits at no t of 1..600
  Emits first;     // what it emits at firstT
  Emits death;     // what it emits from a death call at t 57
};

// A rule that also fires from a death call (written "+death" or "always"): the death call at
// t 57 emits what the rule emits at its first t.
inline RuleEntry WithDeath(int firstT, Emits emits) { return {firstT, emits, emits}; }
// A rule that a death call at t 57 leaves silent.
inline RuleEntry NoDeath(int firstT, Emits emits) { return {firstT, emits, Nothing()}; }
inline RuleEntry Rule(int firstT, Emits emits, Emits death) { return {firstT, emits, death}; }

// A rule that reads the enemy's slot (or step), seen from another slot at one t.
struct SlotCheck {
  int slot = 0;
  int t = 0;
  int rule = 1;
  Emits emits;
};

struct VariantEntry {
  int baseId = 0;
  int difficulty = 0;
  int aliasBase = 0;        // for "= dK" / "= script M dK": the base id and difficulty whose rules
  int aliasDifficulty = 0;  // these are; aliasBase 0 when the variant has rules of its own
  std::vector<RuleEntry> rules;
  std::vector<SlotCheck> slotChecks;

  int id() const { return VariantId(baseId, difficulty); }
  bool alias() const { return aliasBase != 0; }
};

inline VariantEntry Variant(int baseId, int difficulty, std::vector<RuleEntry> rules,
                            std::vector<SlotCheck> slotChecks = {}) {
  return {baseId, difficulty, 0, 0, std::move(rules), std::move(slotChecks)};
}

// "= dK" (sourceBase the same base id) or "= script M dK".
inline VariantEntry Alias(int baseId, int difficulty, int sourceBase, int sourceDifficulty) {
  return {baseId, difficulty, sourceBase, sourceDifficulty, {}, {}};
}

using Census = std::vector<VariantEntry>;

inline const VariantEntry* Find(const Census& census, int id) {
  for (const VariantEntry& entry : census) {
    if (entry.id() == id) return &entry;
  }
  return nullptr;
}

// The entry whose rules a variant runs (its own, or its alias source's).
inline const VariantEntry& RulesOf(const Census& census, const VariantEntry& entry) {
  if (!entry.alias()) return entry;
  const VariantEntry* source = Find(census, VariantId(entry.aliasBase, entry.aliasDifficulty));
  return source != nullptr ? RulesOf(census, *source) : entry;
}

// --- Recording -------------------------------------------------------------------------------

inline Context FixedContext(int difficulty) {
  Context context;
  context.difficulty = difficulty;
  return context;
}

inline Recording RecordAt(Context context, int baseId, int t, int mode) {
  context.t = t;
  return script_test::Record(context, static_cast<int16_t>(baseId), mode);
}

// The player moved around the enemy, keeping the distance, so that aim turns by `turn`.
inline Context TurnBearing(Context context, double turn) {
  const double dx = static_cast<double>(context.px) - context.x;
  const double dy = static_cast<double>(context.py) - context.y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  const double bearing = std::atan2(dy, dx) + turn;
  context.px = static_cast<float>(context.x + distance * std::cos(bearing));
  context.py = static_cast<float>(context.y + distance * std::sin(bearing));
  return context;
}

inline double AngleDifference(float from, float to) {
  constexpr double kPi = 3.14159265358979323846;
  double d = std::fmod(static_cast<double>(to) - from, 2 * kPi);
  if (d > kPi) d -= 2 * kPi;
  if (d <= -kPi) d += 2 * kPi;
  return d;
}

inline Base ClassifyTurn(float base, float turnedFacing, float turnedHeading, float turnedBearing) {
  constexpr double kTolerance = 1e-3;
  const bool facing = std::abs(AngleDifference(base, turnedFacing) - kFacingTurn) < kTolerance;
  const bool heading = std::abs(AngleDifference(base, turnedHeading) - kHeadingTurn) < kTolerance;
  const bool bearing = std::abs(AngleDifference(base, turnedBearing) - kBearingTurn) < kTolerance;
  const bool unmoved = std::abs(AngleDifference(base, turnedFacing)) < kTolerance &&
                       std::abs(AngleDifference(base, turnedHeading)) < kTolerance &&
                       std::abs(AngleDifference(base, turnedBearing)) < kTolerance;
  const bool onlyFacing = facing && std::abs(AngleDifference(base, turnedHeading)) < kTolerance &&
                          std::abs(AngleDifference(base, turnedBearing)) < kTolerance;
  const bool onlyHeading = heading && std::abs(AngleDifference(base, turnedFacing)) < kTolerance &&
                           std::abs(AngleDifference(base, turnedBearing)) < kTolerance;
  const bool onlyBearing = bearing && std::abs(AngleDifference(base, turnedFacing)) < kTolerance &&
                           std::abs(AngleDifference(base, turnedHeading)) < kTolerance;
  if (unmoved) return Base::kFixed;
  if (onlyBearing) return Base::kAim;
  if (onlyFacing) return Base::kFacing;
  if (onlyHeading) return Base::kHeading;
  return Base::kOther;
}

// Draws of one rule: from the last call of the rules before it to its own last call (to the end
// of the script call when no later rule emits). A rule that emits nothing is given 0.
inline int RuleDraws(const Recording& recording, int rule) {
  int start = 0;
  int end = -1;
  bool laterEmits = false;
  for (const Call& call : recording.calls) {
    if (call.rule < rule) start = call.drawsBefore;
    if (call.rule == rule) end = call.drawsBefore;
    if (call.rule > rule) laterEmits = true;
  }
  if (end < 0) return 0;
  if (!laterEmits) end = recording.draws;
  return end - start;
}

// What `rule` emitted in the call, with each bullet's direction base told by the three turned
// repetitions of the same call.
inline Emits EmitsOf(const Context& context, int baseId, int t, int mode, int rule) {
  const Recording plain = RecordAt(context, baseId, t, mode);
  Context facing = context;
  facing.facing = static_cast<float>(facing.facing + kFacingTurn);
  Context heading = context;
  heading.heading = static_cast<float>(heading.heading + kHeadingTurn);
  const Recording turnedFacing = RecordAt(facing, baseId, t, mode);
  const Recording turnedHeading = RecordAt(heading, baseId, t, mode);
  const Recording turnedBearing = RecordAt(TurnBearing(context, kBearingTurn), baseId, t, mode);
  const bool comparable = turnedFacing.calls.size() == plain.calls.size() &&
                          turnedHeading.calls.size() == plain.calls.size() &&
                          turnedBearing.calls.size() == plain.calls.size();
  Emits emits;
  for (size_t i = 0; i < plain.calls.size(); ++i) {
    const Call& call = plain.calls[i];
    if (call.rule != rule) continue;
    switch (call.kind) {
      case CallKind::kBullet: {
        const Base base =
            comparable ? ClassifyTurn(call.angleC, turnedFacing.calls[i].angleC,
                                      turnedHeading.calls[i].angleC, turnedBearing.calls[i].angleC)
                       : Base::kOther;
        emits.B(call.bulletKind, call.dr, base);
        break;
      }
      case CallKind::kEnemy: emits.E(call.enemyKind); break;
      case CallKind::kEffect: emits.Fx(call.effectKind); break;
      case CallKind::kSound: emits.Se(call.se); break;
      case CallKind::kSpawnedStep: emits.SpawnedStep(call.value); break;
      case CallKind::kSlotStep: emits.SlotStep(call.targetSlot, call.value); break;
      case CallKind::kSlotHp: emits.SlotHp(call.targetSlot, call.value); break;
    }
  }
  emits.Draws(RuleDraws(plain, rule));
  return emits;
}

inline void ExpectOwners(const Recording& recording, int owner, const std::string& where) {
  for (const Call& call : recording.calls) {
    if (call.kind == CallKind::kBullet) {
      EXPECT_EQ(call.owner, owner) << where;
    }
  }
}

inline std::string Where(const VariantEntry& entry, const char* what, int t) {
  return "variant " + std::to_string(entry.id()) + " " + what + " at t " + std::to_string(t);
}

// --- Checks ----------------------------------------------------------------------------------

// Records the variant over t 1..600 and as a death call at t 57 in the fixed context and
// compares every rule with its census entry; also the entry's checks from other slots.
inline void CheckVariant(const Census& census, const VariantEntry& entry) {
  const VariantEntry& rules = RulesOf(census, entry);
  const int ruleCount = static_cast<int>(rules.rules.size());
  const Context context = FixedContext(entry.difficulty);

  std::vector<int> firstT(ruleCount + 1, 0);
  for (int t = 1; t <= kLastCensusT; ++t) {
    const Recording recording = RecordAt(context, entry.baseId, t, 0);
    ExpectOwners(recording, context.slot, Where(entry, "behaviour", t));
    for (const Call& call : recording.calls) {
      if (call.rule < 1 || call.rule > ruleCount) {
        ADD_FAILURE() << Where(entry, "behaviour", t) << ": a call of rule " << call.rule
                      << ", the census lists " << ruleCount;
      } else if (firstT[call.rule] == 0) {
        firstT[call.rule] = t;
      }
    }
  }
  for (int rule = 1; rule <= ruleCount; ++rule) {
    const RuleEntry& expected = rules.rules[rule - 1];
    EXPECT_EQ(firstT[rule], expected.firstT)
        << "variant " << entry.id() << " rule " << rule << ": first emitting t";
    if (expected.firstT != 0) {
      const Emits actual = EmitsOf(context, entry.baseId, expected.firstT, 0, rule);
      EXPECT_EQ(actual.Describe(), expected.first.Describe())
          << Where(entry, "behaviour", expected.firstT) << ", rule " << rule;
    }
  }

  const Recording death = RecordAt(context, entry.baseId, kDeathT, 1);
  ExpectOwners(death, -1, Where(entry, "death call", kDeathT));
  for (int rule = 1; rule <= ruleCount; ++rule) {
    const Emits actual = EmitsOf(context, entry.baseId, kDeathT, 1, rule);
    EXPECT_EQ(actual.Describe(), rules.rules[rule - 1].death.Describe())
        << Where(entry, "death call", kDeathT) << ", rule " << rule;
  }
  for (const Call& call : death.calls) {
    EXPECT_TRUE(call.rule >= 1 && call.rule <= ruleCount)
        << Where(entry, "death call", kDeathT) << ": a call of rule " << call.rule;
  }

  for (const SlotCheck& check : rules.slotChecks) {
    Context moved = context;
    moved.slot = check.slot;
    const Emits actual = EmitsOf(moved, entry.baseId, check.t, 0, check.rule);
    EXPECT_EQ(actual.Describe(), check.emits.Describe())
        << Where(entry, "behaviour", check.t) << " in slot " << check.slot << ", rule "
        << check.rule;
  }
}

// Every argument of a call, to the last bit of each float.
inline std::string DescribeCall(const Call& call) {
  char text[512];
  std::snprintf(text, sizeof text,
                "kind %d rule %d draws %d | B %d %d %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g "
                "%.9g %.9g %.9g %.9g %d | E %d %.9g %.9g %.9g %.9g %d %d | FX %d %.9g %.9g %.9g "
                "%d | SE %d | W %d %d",
                static_cast<int>(call.kind), call.rule, call.drawsBefore, call.owner,
                call.bulletKind, call.life, call.ox, call.oy, call.r, call.s, call.dr, call.ds,
                call.spin, call.spinRate, call.angleC, call.angleD, call.turnC, call.turnD,
                call.timer, call.enemyKind, call.ex, call.ey, call.theta, call.mu, call.slotArg,
                call.returnedSlot, call.effectKind, call.fx, call.fy, call.fa, call.fb, call.se,
                call.targetSlot, call.value);
  return text;
}

inline std::vector<std::string> DescribeRecording(const Recording& recording) {
  std::vector<std::string> lines;
  for (const Call& call : recording.calls) lines.push_back(DescribeCall(call));
  lines.push_back("draws " + std::to_string(recording.draws));
  return lines;
}

inline bool SameCall(const Call& a, const Call& b) {
  return a.kind == b.kind && a.rule == b.rule && a.drawsBefore == b.drawsBefore &&
         a.owner == b.owner && a.bulletKind == b.bulletKind && a.life == b.life && a.ox == b.ox &&
         a.oy == b.oy && a.r == b.r && a.s == b.s && a.dr == b.dr && a.ds == b.ds &&
         a.spin == b.spin && a.spinRate == b.spinRate && a.angleC == b.angleC &&
         a.angleD == b.angleD && a.turnC == b.turnC && a.turnD == b.turnD && a.timer == b.timer &&
         a.enemyKind == b.enemyKind && a.ex == b.ex && a.ey == b.ey && a.theta == b.theta &&
         a.mu == b.mu && a.slotArg == b.slotArg && a.returnedSlot == b.returnedSlot &&
         a.effectKind == b.effectKind && a.fx == b.fx && a.fy == b.fy && a.fa == b.fa &&
         a.fb == b.fb && a.se == b.se && a.targetSlot == b.targetSlot && a.value == b.value;
}

inline bool SameRecording(const Recording& a, const Recording& b) {
  if (a.draws != b.draws || a.calls.size() != b.calls.size()) return false;
  for (size_t i = 0; i < a.calls.size(); ++i) {
    if (!SameCall(a.calls[i], b.calls[i])) return false;
  }
  return true;
}

// An alias records exactly what its source records, at every t and from death calls.
inline void CheckAliasMatchesSource(const VariantEntry& entry) {
  const Context context = FixedContext(entry.difficulty);
  const Context sourceContext = FixedContext(entry.aliasDifficulty);
  for (int mode = 0; mode <= 1; ++mode) {
    for (int t = 0; t <= kLastCensusT; ++t) {
      const Recording alias = RecordAt(context, entry.baseId, t, mode);
      const Recording source = RecordAt(sourceContext, entry.aliasBase, t, mode);
      if (SameRecording(alias, source)) continue;
      ASSERT_EQ(DescribeRecording(alias), DescribeRecording(source))
          << "variant " << entry.id() << " against "
          << VariantId(entry.aliasBase, entry.aliasDifficulty) << ", mode " << mode << " t " << t;
    }
  }
}

// A variant without rules records nothing, whatever t and mode.
inline void CheckSilent(int baseId, int difficulty) {
  const Context context = FixedContext(difficulty);
  for (int mode = 0; mode <= 1; ++mode) {
    for (int t = 0; t <= kLastCensusT; ++t) {
      const Recording recording = RecordAt(context, baseId, t, mode);
      ASSERT_TRUE(recording.calls.empty() && recording.draws == 0)
          << "variant " << VariantId(baseId, difficulty) << " has no rules but recorded "
          << recording.calls.size() << " calls, mode " << mode << " t " << t;
    }
  }
}

// The registry's variants with rules in base ids first..last are exactly the census's.
inline void CheckRegistry(const Census& census, int firstBase, int lastBase) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (int baseId = firstBase; baseId <= lastBase; ++baseId) {
      const int id = VariantId(baseId, difficulty);
      EXPECT_EQ(script_test::VariantHasRules(id), Find(census, id) != nullptr) << "variant " << id;
    }
  }
}

inline int CountWithRules(const Census& census, int difficulty) {
  int count = 0;
  for (const VariantEntry& entry : census) count += entry.difficulty == difficulty ? 1 : 0;
  return count;
}

// The census's own form: its number of variants per difficulty, and every alias pointing at a
// variant of the census that has rules of its own.
inline void ExpectCensusForm(const Census& census, const std::array<int, 4>& perDifficulty) {
  int total = 0;
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    EXPECT_EQ(CountWithRules(census, difficulty), perDifficulty[difficulty]) << "d" << difficulty;
    total += perDifficulty[difficulty];
  }
  EXPECT_EQ(census.size(), static_cast<size_t>(total));
  for (const VariantEntry& entry : census) {
    EXPECT_EQ(Find(census, entry.id()), &entry) << "variant " << entry.id() << " listed twice";
    if (entry.alias()) {
      const VariantEntry* source = Find(census, VariantId(entry.aliasBase, entry.aliasDifficulty));
      ASSERT_NE(source, nullptr) << "alias " << entry.id() << " of a variant not in the census";
      EXPECT_FALSE(source->alias()) << "alias " << entry.id() << " of an alias";
    } else {
      EXPECT_FALSE(entry.rules.empty()) << "variant " << entry.id();
    }
  }
}

// Every variant of base ids first..last that the census does not list records nothing.
inline void CheckUnlistedSilent(const Census& census, int firstBase, int lastBase) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (int baseId = firstBase; baseId <= lastBase; ++baseId) {
      if (Find(census, VariantId(baseId, difficulty)) == nullptr) CheckSilent(baseId, difficulty);
    }
  }
}

// False until the scripts of the range are in the registry: their tests skip until then.
inline bool RangeHasRules(int firstBase, int lastBase) {
  for (int difficulty = 0; difficulty <= 3; ++difficulty) {
    for (int baseId = firstBase; baseId <= lastBase; ++baseId) {
      if (script_test::VariantHasRules(VariantId(baseId, difficulty))) return true;
    }
  }
  return false;
}

// The fixture of one range's census and traces: its tests skip until the range's scripts are in.
template <int FirstBase, int LastBase>
class RangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RangeHasRules(FirstBase, LastBase)) {
      GTEST_SKIP() << "scripts " << FirstBase << "-" << LastBase << " are not in yet";
    }
  }
};

}  // namespace script_census
