// The base services that any thread may call: code-page conversion, the clock, the last
// error and whole-file saves.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"
#include "base_temp_dir.h"

namespace {

// Runs base services from several threads at once and checks that they do not disturb one another.
// Worker threads count what goes wrong in atomics, and the main thread joins them before it reads
// the totals.
TEST(BaseThreads, ConversionsRunConcurrently) {
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        // The second byte of both characters is 0x5C, which alone is a backslash, so the converter
        // must take the bytes in pairs.
        if (platform::Cp932ToUtf8("\x83\x5C\x95\x5C") != "\xE3\x82\xBD\xE8\xA1\xA8") ++mismatches;
        if (platform::Utf8ToCp932("\xE3\x82\xBD") != "\x83\x5C") ++mismatches;
        if (platform::Cp932CharToUtf32(0x835C) != U'\u30BD') ++mismatches;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(BaseThreads, VirtualClockNeverRunsBackwardsForAReader) {
  platform::testing::UseVirtualClock(true);
  std::atomic<bool> done{false};
  std::atomic<int> backwards{0};
  // Polls the clock while two other threads move it. The difference is checked between
  // neighbouring readings.
  std::thread reader([&] {
    DWORD last = 0;
    while (!done.load()) {
      DWORD now = timeGetTime();
      if (now < last) ++backwards;
      last = now;
    }
  });
  std::thread sleeper([] {
    for (int i = 0; i < 1000; ++i) Sleep(1);
  });
  for (int i = 0; i < 1000; ++i) platform::testing::AdvanceClock(2);
  sleeper.join();
  // Set after both movers have finished, so the reader watches for the whole time the clock is
  // moving.
  done = true;
  reader.join();
  // The 1000 sleeps of 1 and the 1000 advances of 2 add up to 3000. A lost update from either
  // thread would leave less.
  EXPECT_EQ(timeGetTime(), 3000u);
  EXPECT_EQ(backwards.load(), 0);
  platform::testing::UseVirtualClock(false);
}

TEST(BaseThreads, LastErrorIsPerThreadAndSavesDoNotCollide) {
  base_test::TempDir dir;
  SetLastError(1234);
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      SetLastError(static_cast<DWORD>(t));
      std::string path = dir.engine() + "\\same.dat";
      std::string data(1000, static_cast<char>('a' + t));
      for (int i = 0; i < 20; ++i)
        if (!platform::SaveFileWhole(path.c_str(), data.data(), data.size())) ++failures;
      // Twenty successful saves must leave the thread's own value alone, and no other thread's
      // value may show through.
      if (GetLastError() != static_cast<DWORD>(t)) ++failures;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(GetLastError(), 1234u);
  std::string saved = base_test::ReadBytes(dir / "same.dat");
  ASSERT_EQ(saved.size(), 1000u);
  // Any of the four letters may have won. Mixed letters would mean two saves had run into each
  // other.
  EXPECT_EQ(saved, std::string(1000, saved[0]));  // one writer's file, whole
}

}  // namespace
