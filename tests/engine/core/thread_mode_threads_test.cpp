// A thread-mode program: engine threads take strict turns round the ring while the main thread
// pumps; deactivation holds them, and closing the window stops them all.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/thread.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "thread_fixture.h"

using thread_fixture::ThreadTest;
using thread_fixture::Worker;

namespace {

int TotalTurns(const std::vector<Worker*>& workers) {
  int sum = 0;
  for (const Worker* w : workers) sum += w->turns;
  return sum;
}

TEST_F(ThreadTest, ThreadsTakeStrictTurnsAndStopWithTheWindow) {
  std::vector<int32_t> order;
  std::atomic<int> inside{0}, mostInside{0};
  Worker a(1), b(4), c(11);
  const std::vector<Worker*> workers = {&a, &b, &c};
  for (Worker* w : workers) {
    w->order = &order;
    w->inside = &inside;
    w->mostInside = &mostInside;
  }
  int beforeHold = 0, heldStart = 0, heldEnd = 0, afterResume = 0;
  // Starts at 1 and is ANDed with 1 for a worker that is gone after Boot, so a single survivor
  // turns it to 0 for good.
  uint32_t aliveAtEnd = 1;
  const size_t handlesAtStart = platform::testing::OpenKernelHandleCount();

  RunThreadProgram([&] {
    for (Worker* w : workers) ASSERT_EQ(w->Register(), 1u);
    using platform::testing::ScheduleAt;
    ScheduleAt(5, [&] {
      beforeHold = TotalTurns(workers);
      platform::testing::SimulateFocus(false);
    });
    // The first sample comes five frames after focus is lost, so a slice in progress at that
    // moment can finish before the total is expected to stand still until frame 20.
    ScheduleAt(10, [&] { heldStart = TotalTurns(workers); });
    ScheduleAt(20, [&] {
      heldEnd = TotalTurns(workers);
      platform::testing::SimulateFocus(true);
    });
    ScheduleAt(30, [&] { afterResume = TotalTurns(workers); });
    ScheduleAt(31, [] { platform::testing::SimulateCloseButton(); });
    EXPECT_EQ(VornThread::Boot(), 1u);
    for (const Worker* w : workers) aliveAtEnd &= VornThread::IsAlive(w->index) == 0 ? 1u : 0u;
  });

  // The ring by index: 1 -> 4 -> 11 -> 1 ..., one thread in its slice at a time.
  ASSERT_EQ(order.size(), 64u);
  // WorkerRoutine stops recording at 64 entries, however many turns follow. Entry i must be
  // element i % 3 of the ring: i = 4 gives thread 4, i = 63 gives thread 1 again.
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(order[i], (std::vector<int32_t>{1, 4, 11})[i % 3]);
  // Each worker raises the shared counter at the start of its slice and lowers it before Switch,
  // so two overlapping slices would leave 2 here.
  EXPECT_EQ(mostInside.load(), 1);

  EXPECT_GT(beforeHold, 0);
  EXPECT_EQ(heldStart, heldEnd) << "threads went on while the application was inactive";
  EXPECT_GT(afterResume, heldEnd);

  EXPECT_EQ(aliveAtEnd, 1u);
  for (const Worker* w : workers) EXPECT_TRUE(w->left);
  EXPECT_EQ(platform::testing::OpenKernelHandleCount(), handlesAtStart);
}

}  // namespace
