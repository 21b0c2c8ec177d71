// The thread system: registration, the baton ring, loads, stopping threads and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/thread.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "thread_fixture.h"

using thread_fixture::ThreadTest;
using thread_fixture::Worker;

namespace {

DWORD WINAPI EndsAtOnce(LPVOID) { return 0; }

// Schedules the application's exit for the given frame. Workers without a turn limit leave their
// loop only when Switch returns 0, so tests call this before Boot, which does not return until the
// run ends.
void QuitAt(unsigned frame) {
  platform::testing::ScheduleAt(frame, [] { VornApp::Exit(); });
}

TEST_F(ThreadTest, RegistrationAndIndicesOutsideTheTable) {
  const std::string log = RunThreadProgram([] {
    EXPECT_EQ(VornThread::Register(3, nullptr, nullptr, EndsAtOnce, nullptr, 65536, nullptr), 1u);
    // Index 3 is already taken, so this returns 0 and the first entry stays; the log line about an
    // existing ID comes from here.
    EXPECT_EQ(VornThread::Register(3, nullptr, nullptr, EndsAtOnce, nullptr, 0, "again"), 0u);
    EXPECT_EQ(VornThread::Register(4, nullptr, nullptr, nullptr, nullptr, 0, "no routine"), 0u);
    // The 300-character name is accepted but shortened in the log: the checks after the run find
    // 255 letters in brackets and no run of 256.
    EXPECT_EQ(VornThread::Register(5, nullptr, nullptr, EndsAtOnce, nullptr, 0,
                                   std::string(300, 'n').c_str()),
              1u);
    // The table holds indices 0 to 15, so -1 and 16 are the nearest values outside it. Calls with
    // a result return 0, and Start and Exit have to come back without waiting for a turn.
    for (int32_t index : {-1, 16, 1000}) {
      EXPECT_EQ(VornThread::Register(index, nullptr, nullptr, EndsAtOnce, nullptr, 0, "x"), 0u);
      EXPECT_EQ(VornThread::IsAlive(index), 0u);
      EXPECT_EQ(VornThread::Abort(index), 0u);
      EXPECT_EQ(VornThread::AbortIfAlive(index), 0u);
      EXPECT_EQ(VornThread::Kill(index, nullptr), 0u);
      EXPECT_EQ(VornThread::Switch(index), 0u);
      VornThread::Start(index);
      VornThread::Exit(index);
    }
    EXPECT_EQ(VornThread::GetLoad(16), 0.0f);
  });
  // The null name passed for index 3 is logged as THREAD_03, and the stack size of 65536 bytes as
  // 64KB.
  EXPECT_NE(log.find("■ Createw New Thread No.03 / "), std::string::npos);
  EXPECT_NE(log.find("[64KB] [THREAD_03]\r\n"), std::string::npos);
  EXPECT_NE(log.find("ERROR : このIDのスレッドはすでに存在します\r\n"), std::string::npos);
  EXPECT_NE(log.find("[" + std::string(255, 'n') + "]\r\n"), std::string::npos);
  EXPECT_EQ(log.find(std::string(256, 'n')), std::string::npos);
  EXPECT_EQ(log.find("No.16"), std::string::npos);
}

TEST_F(ThreadTest, RingFollowsTheExistingThreads) {
  std::vector<int32_t> order;
  // Only b has a turn limit, so it leaves the ring after two turns while a and c run until the
  // application exits.
  Worker a(0), b(2, 2), c(5);
  for (Worker* w : {&a, &b, &c}) w->order = &order;
  const std::string log = RunThreadProgram([&] {
    for (Worker* w : {&a, &b, &c}) ASSERT_EQ(w->Register(), 1u);
    QuitAt(10);
    EXPECT_EQ(VornThread::Boot(), 1u);
  });
  // Fatal on purpose: the comparison below copies the first 12 entries and would read past the end
  // of a shorter vector.
  ASSERT_GE(order.size(), 12u);
  // Thread 2 ends after its second turn: 0 -> 2 -> 5 -> 0, then 0 -> 5 -> 0.
  const std::vector<int32_t> expected = {0, 2, 5, 0, 2, 5, 0, 5, 0, 5, 0, 5};
  EXPECT_EQ(std::vector<int32_t>(order.begin(), order.begin() + 12), expected);
  EXPECT_EQ(b.turns, 2);
  EXPECT_TRUE(a.left && b.left && c.left);
  // The ring is logged twice: with three threads at the start, then with two once thread 2 has
  // ended. The second search starts after the first match, which proves the order of the two
  // lists.
  const size_t first = log.find(
      "■ Create Thread List...\r\n  [THREAD_00] -> [THREAD_02]\r\n"
      "  [THREAD_02] -> [THREAD_05]\r\n  [THREAD_05] -> [THREAD_00]\r\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(log.find("■ Create Thread List...\r\n  [THREAD_00] -> [THREAD_05]\r\n"
                     "  [THREAD_05] -> [THREAD_00]\r\n",
                     first + 1),
            std::string::npos);
  EXPECT_NE(log.find("■ Boot Thread System\r\n"), std::string::npos);
  EXPECT_NE(log.find("■ VornThread AllThread Abort\r\n"), std::string::npos);
}

TEST_F(ThreadTest, AThreadThatCannotBeCreatedIsLeftOutOfTheRing) {
  Worker first(0), other(3);
  const std::string log = RunThreadProgram([&] {
    first.Register();
    other.Register();
    // One creation fails, and it is the one for index 0, as the error line names No.00. The count
    // is set back to 0 after Boot so that no pending failure reaches later tests.
    platform::testing::FailThreadCreations(1);
    QuitAt(3);
    VornThread::Boot();
    platform::testing::FailThreadCreations(0);
  });
  EXPECT_EQ(first.turns, 0);
  EXPECT_GT(other.turns, 0);  // the baton went to the lowest thread that exists
  EXPECT_TRUE(other.left);
  EXPECT_NE(log.find("ERROR : スレッドの生成に失敗しました No.00 [THREAD_00]\r\n"),
            std::string::npos);
  // With a single thread left, the ring links it to itself.
  EXPECT_NE(log.find("  [THREAD_03] -> [THREAD_03]\r\n"), std::string::npos);
}

TEST_F(ThreadTest, ALoneThreadSwitchesToItselfAndMeasuresItsSlice) {
  Worker w(0);
  float load = 0.0f;
  w.firstSlice = [&] {
    // Half a frame at 60 frames a second, on the virtual clock.
    platform::testing::AdvanceClockNanoseconds(8'333'333);
    // The load is read after this Switch because the slice is measured when it ends: 8.333333 ms
    // of a 16.666667 ms frame is 50 %. The call is nested in firstSlice, so the routine's own
    // Switch comes later.
    ASSERT_EQ(VornThread::Switch(0), 1u);  // the baton comes straight back
    load = VornThread::GetLoad(0);
  };
  RunThreadProgram([&] {
    ASSERT_EQ(w.Register(), 1u);
    QuitAt(3);
    VornThread::Boot();
  });
  EXPECT_NEAR(load, 50.0f, 0.01f);
  EXPECT_GT(w.turns, 1);
}

TEST_F(ThreadTest, MainLoadOnTheVirtualClock) {
  // No application runs here, so the test pairs Initialize and Finalize itself.
  VornThread::Initialize();
  VornApp::SetFrameRate(60);
  // 5 ms of frame, then the sync sleeps 11 ms: the main thread used 30 % of a frame, the sync 66 %.
  platform::testing::AdvanceClock(5);
  // UpdateMainLoad returns the sleeping share of the frame, while index -1 gives the main thread's
  // own share. One frame at 60 a second is 16.667 ms, so 11 ms is 66 % and 5 ms is 30 %. Both
  // rounds add up to 16 ms, which is why the two loads make 96 % and not 100 %.
  EXPECT_NEAR(VornThread::UpdateMainLoad(), 66.0f, 0.01f);
  EXPECT_NEAR(VornThread::GetLoad(-1), 30.0f, 0.01f);
  // 2 ms from the last sync's end, then 14 ms of sleep.
  platform::testing::AdvanceClock(2);
  EXPECT_NEAR(VornThread::UpdateMainLoad(), 84.0f, 0.01f);
  EXPECT_NEAR(VornThread::GetLoad(-1), 12.0f, 0.01f);
  VornThread::Finalize();
}

// Kill takes the pump as a plain function, which cannot capture the test's locals, so its results
// go through these globals. They outlive a test, and g_killed must point to a worker before the
// pump is first called.
int g_pumped = 0;
bool g_leftAtLastPump = false;
Worker* g_killed = nullptr;
void CountingPump() {
  ++g_pumped;
  // Overwritten on each call, so after Kill it holds what the last call saw.
  g_leftAtLastPump = g_killed->left;
}

TEST_F(ThreadTest, KillWaitsForTheThreadWhilePumping) {
  Worker a(0), b(1);
  uint32_t killed = 0, again = 0, aliveAfter = 1;
  bool leftWhenReturned = false;
  g_pumped = 0;
  g_killed = &b;
  RunThreadProgram([&] {
    a.Register();
    b.Register();
    platform::testing::ScheduleAt(3, [&] {
      // Kill runs in a scheduled callback while both workers are taking turns. It returns 1 only
      // after thread 1 has set left, and the pump is called during the wait. The second Kill finds
      // no thread and returns 0.
      killed = VornThread::Kill(1, CountingPump);
      leftWhenReturned = b.left;
      aliveAfter = VornThread::IsAlive(1);
      again = VornThread::Kill(1, CountingPump);
    });
    QuitAt(6);
    VornThread::Boot();
  });
  EXPECT_EQ(killed, 1u);
  EXPECT_TRUE(leftWhenReturned);
  EXPECT_EQ(aliveAfter, 0u);
  EXPECT_EQ(again, 0u);  // no thread left to kill
  EXPECT_GE(g_pumped, 1);
  EXPECT_TRUE(g_leftAtLastPump);  // the last call comes after the thread has gone
  EXPECT_GT(a.turns, b.turns);    // thread 0 went on alone
}

TEST_F(ThreadTest, BootNewLinksALateThreadIntoTheRing) {
  Worker a(0), late(7);
  std::string log = RunThreadProgram([&] {
    a.Register();
    // Register alone only fills the entry; BootNew then creates the thread and links it in while
    // thread 0 is already running.
    platform::testing::ScheduleAt(3, [&] {
      late.Register("LATE");
      VornThread::BootNew();
    });
    QuitAt(8);
    VornThread::Boot();
  });
  EXPECT_GT(late.turns, 0);
  EXPECT_TRUE(late.left);
  // The list must directly follow the registration line of LATE, so a list logged earlier by Boot
  // cannot satisfy the search.
  EXPECT_NE(log.find("] [LATE]\r\n■ Create Thread List...\r\n  [THREAD_00] -> [LATE]\r\n"
                     "  [LATE] -> [THREAD_00]\r\n"),
            std::string::npos);
}

TEST_F(ThreadTest, AbortIfAliveClearsAnEntryWithoutAThread) {
  RunThreadProgram([] {
    ASSERT_EQ(VornThread::Register(4, nullptr, nullptr, EndsAtOnce, nullptr, 0, "four"), 1u);
    EXPECT_EQ(VornThread::Abort(4), 0u);  // registered, but no thread
    // Abort needs a thread and returns 0 without one, whereas AbortIfAlive also frees an entry
    // that was only registered. The repeated call finds nothing to clear, and index 4 can then be
    // registered again.
    EXPECT_EQ(VornThread::AbortIfAlive(4), 1u);
    EXPECT_EQ(VornThread::AbortIfAlive(4), 0u);
    EXPECT_EQ(VornThread::Register(4, nullptr, nullptr, EndsAtOnce, nullptr, 0, "four"), 1u);
  });
}

TEST_F(ThreadTest, FinalizeStopsThreadsFromTheTopAndKillWaitsOutShutdown) {
  const size_t handlesAtStart = platform::testing::OpenKernelHandleCount();
  size_t handlesBefore = 0, handlesWithThreads = 0;
  uint32_t killDuringShutdown = 1;
  const std::string log = RunThreadProgram([&] {
    QuitAt(1);
    VornThread::Boot();  // no threads: the pump runs and the shutdown flag is set
    handlesBefore = platform::testing::OpenKernelHandleCount();
    // Routines that end without taking a turn: their entries exist until stopped.
    for (int32_t i : {1, 9, 15})
      VornThread::Register(i, nullptr, nullptr, EndsAtOnce, nullptr, 0, nullptr);
    VornThread::BootNew();
    handlesWithThreads = platform::testing::OpenKernelHandleCount();
    EXPECT_EQ(VornThread::IsAlive(9), 1u);
    // Thread 9 still counts as alive, yet Kill returns 0 because the shutdown flag is set; the
    // thread is left for the final stop, which the log shows.
    killDuringShutdown = VornThread::Kill(9, nullptr);
  });
  EXPECT_EQ(killDuringShutdown, 0u);
  // Each of the three threads accounts for two kernel handles, and the next check shows that they
  // are closed by the end of the run.
  EXPECT_EQ(handlesWithThreads, handlesBefore + 6);
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handlesAtStart);
  const size_t banner =
      log.find("\r\n============================================== Destroy Thread\r\n");
  const size_t s15 = log.find("■ Thread Abort No.15 ["), s9 = log.find("■ Thread Abort No.09 ["),
               s1 = log.find("■ Thread Abort No.01 [");
  ASSERT_NE(banner, std::string::npos);
  // npos is the largest size_t, so a missing s15 or s9 breaks the chain of comparisons by itself.
  // Only s1, the last in the chain, needs its own test against npos.
  EXPECT_TRUE(banner < s15 && s15 < s9 && s9 < s1 && s1 != std::string::npos);
  EXPECT_EQ(VornThread::IsAlive(9), 0u);
}

}  // namespace
