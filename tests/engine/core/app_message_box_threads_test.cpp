// Message boxes shown from several threads at once: each box carries the text its own caller
// formatted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

TEST(AppMessageBoxThreads, EachCallerGetsItsOwnText) {
  platform::testing::MessageBoxCapture boxes;
  // Every box also goes to stderr: keep that out of the test's output while the threads run.
  std::fflush(stderr);
  const int savedStderr = dup(2);
  const int null = open("/dev/null", O_WRONLY);
  ASSERT_GE(null, 0);
  dup2(null, 2);
  close(null);
  constexpr int kBoxes = 20000;
  const std::string a(100, 'a'), b(100, 'b');
  std::atomic<int> ready{0};
  auto show = [&ready](const std::string* text) {
    ++ready;
    while (ready.load() < 2) {
    }  // both threads start together
    for (int i = 0; i < kBoxes; ++i) VornApp::MessageBox(MB_OK, "worker", "%s", text->c_str());
  };
  std::thread first(show, &a), second(show, &b);
  first.join();
  second.join();
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  const auto shown = boxes.Boxes();
  ASSERT_EQ(shown.size(), 2u * kBoxes);
  // Each thread's boxes carry its own text, whole.
  int as = 0, bs = 0;
  for (const auto& box : shown) as += box.text == a, bs += box.text == b;
  EXPECT_EQ(as, kBoxes);
  EXPECT_EQ(bs, kBoxes);
}

}  // namespace
