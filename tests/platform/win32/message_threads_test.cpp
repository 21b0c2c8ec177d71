// Posting from worker threads while the window's thread reads the queue.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "window_fixture.h"

using namespace window_fixture;

namespace {

// Four threads post 2000 messages each, 8000 in all, with the thread number in wParam and a
// running index in lParam. The threads may interleave freely; only the order within one thread is
// checked.
TEST_F(WindowTest, PostsFromManyThreadsArriveInOrderPerThread) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  ASSERT_NE(hwnd, nullptr);
  Pump();
  constexpr int kThreads = 4;
  constexpr int kEach = 2000;
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([hwnd, t] {
      for (int i = 0; i < kEach; ++i) PostMessageA(hwnd, WM_USER + 1, t, i);
    });

  // Holds the index expected next from each thread; a lost, repeated or reordered post breaks the
  // match.
  std::vector<LPARAM> next(kThreads, 0);
  int received = 0;
  MSG msg;
  while (received < kThreads * kEach) {
    if (!GetMessageA(&msg, nullptr, WM_USER + 1, WM_USER + 1)) break;
    ASSERT_EQ(msg.lParam, next[msg.wParam]) << "thread " << msg.wParam;
    ++next[msg.wParam];
    ++received;
  }
  for (auto& w : workers) w.join();
  EXPECT_EQ(received, kThreads * kEach);
}

TEST_F(WindowTest, QuitPostedFromAnotherThreadEndsGetMessage) {
  Create(WS_POPUP, 0, 0, 10, 10);
  // The quit request has to reach the window's thread although a worker makes it; otherwise the
  // loop below would never end.
  std::thread poster([] { PostQuitMessage(3); });
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  poster.join();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
