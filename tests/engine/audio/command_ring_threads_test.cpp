// The command ring under a burst from several threads: commands run in posting order, a full
// ring makes posters wait, and nothing pending is ever overwritten.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "engine/audio/command.h"
#include "platform/win32.h"

namespace {

constexpr std::uint32_t kQuit = 99;
constexpr int kPosters = 4;
constexpr int kPerPoster = 400;
constexpr int kObjectsPerPoster = 3;

struct Seen {
  void* target;
  int poster;
  int sequence;
};

struct WorkerState {
  std::vector<Seen> seen;  // written by the worker under the ring lock
};

void Record(const VornCommand& command, void* context) {
  auto* state = static_cast<WorkerState*>(context);
  if (command.code == kQuit) return;
  int ids[2];
  std::memcpy(ids, command.argument, sizeof(ids));
  state->seen.push_back({command.target, ids[0], ids[1]});
}

TEST(CommandRing, BurstFromSeveralThreadsKeepsOrderAndLosesNothing) {
  VornCommandRing ring;
  ASSERT_TRUE(ring.Create());
  WorkerState state;
  int objects[kPosters][kObjectsPerPoster];
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&, p] {
      for (int s = 0; s < kPerPoster; ++s) {
        const int ids[2] = {p, s};
        ring.Post(1, &objects[p][s % kObjectsPerPoster], ids, sizeof(ids));
      }
    });
  }
  // With no worker yet the ring fills up and every poster must wait for room.
  for (int i = 0; i < 10000 && ring.pending() < VornCommandRing::kSlots; ++i) Sleep(1);
  EXPECT_EQ(ring.pending(), VornCommandRing::kSlots);
  std::thread worker([&] {
    while (ring.RunNext(Record, &state) != kQuit) {
    }
  });
  for (auto& t : posters) t.join();
  ring.WaitDrained();
  EXPECT_EQ(ring.pending(), 0u);

  ring.Lock();
  const std::vector<Seen> seen = state.seen;
  ring.Unlock();
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(kPosters * kPerPoster));
  std::map<void*, int> last_of_object;
  std::vector<int> next_of_poster(kPosters, 0);
  for (const Seen& s : seen) {
    // Each poster's commands arrive complete and in the order it posted them...
    ASSERT_EQ(s.sequence, next_of_poster[s.poster]) << "poster " << s.poster;
    ++next_of_poster[s.poster];
    // ...so each object's commands do too.
    auto it = last_of_object.find(s.target);
    if (it != last_of_object.end()) {
      ASSERT_LT(it->second, s.sequence);
    }
    last_of_object[s.target] = s.sequence;
    ASSERT_EQ(s.target, &objects[s.poster][s.sequence % kObjectsPerPoster]);
  }

  ring.Post(kQuit, nullptr, nullptr, 0);
  worker.join();
  ring.Destroy();
}

TEST(CommandRing, DrainedMeansNothingPending) {
  VornCommandRing ring;
  ASSERT_TRUE(ring.Create());
  ring.WaitDrained();  // an empty ring is drained
  WorkerState state;
  for (int s = 0; s < 64; ++s) {
    const int ids[2] = {0, s};
    ring.Post(1, &state, ids, sizeof(ids));
  }
  EXPECT_EQ(ring.pending(), 64u);
  std::thread worker([&] {
    while (ring.RunNext(Record, &state) != kQuit) {
    }
  });
  ring.WaitDrained();
  ring.Lock();
  EXPECT_EQ(state.seen.size(), 64u);
  ring.Unlock();
  ring.Post(kQuit, nullptr, nullptr, 0);
  worker.join();
  ring.Destroy();
}

}  // namespace
