#include "game/stage/state_hash.h"

#include <cstring>
#include <type_traits>

#include "game/core/game_math.h"
#include "game/data/enemy_template.h"
#include "game/pools/pools.h"

namespace {

// Eight bytes a step, so that the half megabyte of the template table stays cheap to digest.
class Digest {
 public:
  // A record by its value bytes: the padding between its fields is left out, since a record
  // assigned from a temporary takes whatever the temporary's padding held.
  template <typename T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if constexpr (std::has_unique_object_representations_v<T>) {
      Bytes(&value, sizeof value);
    } else if constexpr (std::is_array_v<T>) {
      for (const auto& element : value) Add(element);
    } else {
      alignas(T) unsigned char copy[sizeof(T)];
      std::memcpy(copy, &value, sizeof(T));
      __builtin_clear_padding(reinterpret_cast<T*>(copy));
      Bytes(copy, sizeof(T));
    }
  }
  // A pool's live records whole, and of the others only that they are free: what a free
  // record still holds is never read again, and differs between runs that play alike.
  template <typename Record, size_t N>
  void AddPool(const Record (&pool)[N]) {
    for (const Record& r : pool) {
      if (r.active) {
        Add(r);
      } else {
        Mix(0);
      }
    }
  }
  uint64_t Value() const { return h_ ^ (h_ >> 29); }

 private:
  static constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
    }
    uint64_t tail = n;
    for (size_t i = 0; i < n; ++i) tail = (tail << 8) | p[i];
    Mix(tail);
  }
  void Mix(uint64_t w) {
    h_ = (h_ ^ w) * kMul;
    h_ ^= h_ >> 32;
  }

  uint64_t h_ = 0xCBF29CE484222325ull;
};

// The ship as far as it is read: the gauge's shown fill counts only while the gauge is ready
// (it restarts from 0 each time the gauge becomes ready; a stage start leaves it as it was).
PlayerStateData ShipAsRead() {
  PlayerStateData p = PlayerState;
  if (p.gaugeState != kGaugeReady) p.shownGauge = 0;
  return p;
}

// The boss gauge as far as it is read: only in a fight, which starts it afresh. Between fights
// and across a stage start it keeps the last fight's values, which nothing reads.
BossGaugeData GaugeAsRead() {
  const bool fight =
      StagePhase == kPhaseBoss || StagePhase == kPhaseMidBoss || StagePhase == kPhaseLastFight;
  return fight ? BossGauge : BossGaugeData{};
}

// The cut-in as far as it is read: only while one runs. One that has ended leaves its timer, the
// phase it returned to and the parts it had not faded out yet; nothing reads them until the next
// cut-in starts over them, and a stage start leaves them as they are, so that a stage entered
// from another one would differ from the same stage played back.
bool CutInRuns() { return CutIn.active != 0; }

}  // namespace

uint64_t StageStateHash() {
  Digest d;
  d.Add(ShipAsRead());
  d.Add(StageMissCount);
  d.Add(GaugeAsRead());
  d.Add(StagePhase);
  d.Add(StageFrame);
  d.Add(ScrollY);
  d.Add(ScrollSpeed);
  d.Add(WaveAngle);
  d.Add(ShakeTimer);
  d.Add(EventCountdown);
  d.Add(AmbientEffects);
  d.Add(GameRandom);
  d.AddPool(Enemies);
  d.Add(EnemyKinds);
  d.Add(TimelineIndex);
  d.Add(TimelineWait);
  d.Add(TimelineLiveCount);
  d.Add(EnemyTemplates);
  d.Add(TemplateUsedCount);
  d.AddPool(EnemyBullets);
  d.Add(BulletKinds);
  d.AddPool(PlayerShots);
  d.Add(PlayerShotKinds);
  d.AddPool(PlayerOptions);
  d.Add(FormationParts);
  d.AddPool(Items);
  d.AddPool(ScorePopups);
  d.AddPool(Notices);
  d.Add(NoticeKinds);
  d.AddPool(Effects);
  d.Add(EffectCells);
  d.Add(CutInRuns() ? CutIn : CutInStateData{});
  if (CutInRuns()) {
    d.AddPool(CutInParts);
    d.Add(CutInCells);
  }
  d.Add(CutInGuards);
  return d.Value();
}
