// The first-free-slot search: inside take-only sweeps it gives the slots a search from the
// start gives, while taking, freeing through the pools' own functions and filling up.
#include "game/pools/slot_search.h"

#include <gtest/gtest.h>

#include <random>

#include "game/pools/effects.h"

namespace {

struct Record {
  unsigned char active;
};

int PlainFirstFree(const Record* pool, int begin, int end) {
  for (int i = begin; i < end; ++i)
    if (pool[i].active == 0) return i;
  return -1;
}

TEST(SlotSearchTest, ASweepFindsWhatASearchFromTheStartFinds) {
  constexpr int kCount = 64;
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    Record pool[kCount];
    for (Record& r : pool) r.active = rng() % 4 != 0;
    const int begin = trial % 3 == 0 ? 10 : 0;
    SlotSearch search;
    const SlotSweep outer(search);
    for (int step = 0; step < 120; ++step) {
      SCOPED_TRACE(step);
      switch (rng() % 9) {
        case 0: {  // a free through the pool's function, which tells the search
          const int slot = static_cast<int>(rng() % kCount);
          pool[slot].active = 0;
          search.Freed(slot);
          break;
        }
        case 1: {  // a nested sweep taking a few
          const SlotSweep inner(search);
          for (int n = 0; n < 3; ++n) {
            const int want = PlainFirstFree(pool, begin, kCount);
            ASSERT_EQ(search.Find(pool, begin, kCount), want);
            if (want >= 0) pool[want].active = 1;
          }
          break;
        }
        case 2:  // a caller naming its slot takes one past the search
          pool[rng() % kCount].active = 1;
          break;
        case 3:  // a caller looks for a slot and then does not take it
          ASSERT_EQ(search.Find(pool, begin, kCount), PlainFirstFree(pool, begin, kCount));
          break;
        default: {
          const int want = PlainFirstFree(pool, begin, kCount);
          ASSERT_EQ(search.Find(pool, begin, kCount), want);
          if (want >= 0) pool[want].active = 1;
        }
      }
    }
  }
}

TEST(SlotSearchTest, OutsideASweepEverySearchStartsAtTheFirstSlot) {
  Record pool[8] = {{1}, {1}, {0}, {1}, {0}, {1}, {1}, {1}};
  SlotSearch search;
  {
    const SlotSweep sweep(search);
    EXPECT_EQ(search.Find(pool, 0, 8), 2);
    pool[2].active = 1;
    EXPECT_EQ(search.Find(pool, 0, 8), 4);
    pool[4].active = 1;
    EXPECT_EQ(search.Find(pool, 0, 8), -1) << "full";
  }
  // Freed behind the sweep's back: only a search from the start sees it.
  pool[1].active = 0;
  EXPECT_EQ(search.Find(pool, 0, 8), 1);
  const SlotSweep again(search);
  EXPECT_EQ(search.Find(pool, 0, 8), 1) << "a new sweep starts at the first slot";
}

TEST(SlotSearchTest, EffectsSpawnedInASweepTakeTheSlotsOfPlainSpawns) {
  // Some effects live in a pattern; spawning within a sweep and without one fills the same
  // slots, and a full pool overwrites slot 0 in both.
  auto fill = [] {
    InitEffects();
    for (int i = 0; i < kEffectCount; i += 1 + i % 3) Effects[i].active = 1;
  };
  // Every third request is a kind that only sounds: it looks for a slot and takes none.
  auto spawn = [](int n) {
    SpawnEffect(n % 3 == 2 ? 23 : 2, static_cast<float>(n), 0.0f, 0.0f, 0);
  };
  fill();
  for (int n = 0; n < kEffectCount; ++n) spawn(n);
  Effect plain[kEffectCount];
  std::copy(std::begin(Effects), std::end(Effects), plain);
  fill();
  {
    const SlotSweep sweep(EffectSlots);
    for (int n = 0; n < kEffectCount; ++n) spawn(n);
  }
  for (int i = 0; i < kEffectCount; ++i) {
    ASSERT_EQ(Effects[i].active, plain[i].active) << i;
    ASSERT_EQ(Effects[i].x, plain[i].x) << i;
  }
  // InitEffects inside a sweep frees everything: the next spawn takes slot 0 again.
  const SlotSweep sweep(EffectSlots);
  InitEffects();
  SpawnEffect(2, 5.0f, 0.0f, 0.0f, 0);
  EXPECT_EQ(Effects[0].active, 1);
  EXPECT_EQ(Effects[0].x, 5.0f);
}

}  // namespace
