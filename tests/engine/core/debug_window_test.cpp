// The debug list window: lines after Print, Clear and Print; nothing before Create.
#include "engine/core/debug_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using Lines = std::vector<std::string>;

// Each test begins and ends with a reset window system and freshly registered system classes, so a
// list window left over from one test is not counted by Window() in the next.
class DebugWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::testing::ResetWindowSystem();
    platform::testing::RegisterSystemWindowClasses();
  }
  void TearDown() override {
    // Destroy goes first, while the window system still knows the window; it is also fine when the
    // test has already destroyed it.
    VornDebugWindow::Destroy();
    platform::testing::ResetWindowSystem();
    platform::testing::RegisterSystemWindowClasses();
  }
  // Gives a handle only when exactly one list box exists. None or two give null, so a test's null
  // check also catches a duplicate window.
  static HWND Window() {
    const std::vector<HWND> all = platform::testing::ListBoxWindows();
    return all.size() == 1 ? all[0] : nullptr;
  }
};

TEST_F(DebugWindowTest, NothingHappensWithoutAWindow) {
  VornDebugWindow::Print("lost %d", 1);
  VornDebugWindow::Clear();
  VornDebugWindow::Destroy();
  EXPECT_TRUE(platform::testing::ListBoxWindows().empty());

  ASSERT_EQ(VornDebugWindow::Create(), 1u);
  HWND hwnd = Window();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(platform::testing::ListBoxLines(hwnd), Lines{});  // the early line was not kept
}

TEST_F(DebugWindowTest, PrintClearPrint) {
  ASSERT_EQ(VornDebugWindow::Create(), 1u);
  HWND hwnd = Window();
  ASSERT_NE(hwnd, nullptr);
  char title[64];
  GetWindowTextA(hwnd, title, sizeof title);
  EXPECT_STREQ(title, "DebugWindow");
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_VISIBLE,
            static_cast<DWORD>(WS_VISIBLE));

  VornDebugWindow::Print("frame %d", 1);
  VornDebugWindow::Print("%s=%.2f", "x", 0.5);
  EXPECT_EQ(platform::testing::ListBoxLines(hwnd), (Lines{"frame 1", "x=0.50"}));
  VornDebugWindow::Clear();
  EXPECT_EQ(platform::testing::ListBoxLines(hwnd), Lines{});
  VornDebugWindow::Print("after");
  EXPECT_EQ(platform::testing::ListBoxLines(hwnd), Lines{"after"});

  // A line is cut to the 255 bytes that fit the print buffer.
  VornDebugWindow::Print("%s", std::string(400, 'a').c_str());
  EXPECT_EQ(platform::testing::ListBoxLines(hwnd).back(), std::string(255, 'a'));

  VornDebugWindow::Destroy();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_TRUE(platform::testing::ListBoxWindows().empty());
  VornDebugWindow::Print("gone");
}

TEST_F(DebugWindowTest, PrintingKeepsTheNewestLinesInView) {
  ASSERT_EQ(VornDebugWindow::Create(), 1u);
  HWND hwnd = Window();
  ASSERT_NE(hwnd, nullptr);
  RECT client{};
  GetClientRect(hwnd, &client);
  VornDebugWindow::Print("one");
  EXPECT_EQ(platform::testing::ListBoxTopIndex(hwnd), 0);
  // With "one" this makes 101 lines, the last at index 100. If that line sits on the bottom row,
  // the top index plus the visible rows is 101.
  for (int i = 0; i < 100; ++i) VornDebugWindow::Print("line %d", i);
  const int top = platform::testing::ListBoxTopIndex(hwnd);
  EXPECT_GT(top, 0);
  // The last line is on the bottom row of the view.
  EXPECT_EQ(101 - top, (client.bottom - client.top) / 16);
  // Following the newest line does not pin the view: between prints one scroll step up moves the
  // top back by one row.
  SendMessageA(hwnd, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(platform::testing::ListBoxTopIndex(hwnd), top - 1);
}

TEST(DebugPrint, FormatsIntoTheDebuggerOutput) {
  // The debugger output of this system is stderr; a text is cut to the 4,095 bytes that fit.
  ::testing::internal::CaptureStderr();
  VornDebugWindow::DebugPrint("hp=%d %s\n", 12, "ok");
  VornDebugWindow::DebugPrint("%s", std::string(5000, 'b').c_str());
  // The two texts join with nothing between them: DebugPrint adds no newline of its own, and the
  // only one here comes from the first format string.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "hp=12 ok\n" + std::string(4095, 'b'));
}

}  // namespace
