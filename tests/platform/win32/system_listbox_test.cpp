// The system's "LISTBOX" window class: adding, reading back, emptying, scrolling, closing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace {

using Lines = std::vector<std::string>;

class ListBoxTest : public ::testing::Test {
 protected:
  // The driver is chosen before a window exists, and the system classes are registered after the
  // reset, so that CreateWindowExA finds the class by name.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::testing::ResetWindowSystem();
    platform::testing::RegisterSystemWindowClasses();
    // The height adds 25 pixels to five rows of 16, but the scrolling test takes its row count
    // from the client rectangle and does not rely on this sum.
    box_ = CreateWindowExA(0, "ListBox", "lines", WS_VISIBLE | WS_CAPTION | WS_VSCROLL, 0, 0, 200,
                           19 + 6 + 5 * 16, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  void TearDown() override {
    platform::testing::ResetWindowSystem();
    // Registered again after the reset, so that the tests that follow find the system classes in
    // place.
    platform::testing::RegisterSystemWindowClasses();
  }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(box_, msg, w, l); }
  HWND box_ = nullptr;
};

TEST_F(ListBoxTest, LinesComeBackInOrder) {
  ASSERT_NE(box_, nullptr);
  // Adding returns the index of the new line, so the first gives 0 and the second 1.
  EXPECT_EQ(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first")), 0);
  EXPECT_EQ(Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\x93\xfa\x96\x7b")), 1);  // CP932
  EXPECT_EQ(Send(LB_GETCOUNT), 2);
  char text[16] = {};
  // Lengths are bytes without the terminator: two characters of two bytes each make 4.
  EXPECT_EQ(Send(LB_GETTEXTLEN, 1), 4);
  EXPECT_EQ(Send(LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 5);
  EXPECT_STREQ(text, "first");
  // With two lines the valid indexes are 0 and 1; the count itself is already past the end.
  EXPECT_EQ(Send(LB_GETTEXT, 2, reinterpret_cast<LPARAM>(text)), LB_ERR);
  EXPECT_EQ(platform::testing::ListBoxLines(box_), (Lines{"first", "\x93\xfa\x96\x7b"}));

  Send(LB_RESETCONTENT);
  EXPECT_EQ(Send(LB_GETCOUNT), 0);
  EXPECT_EQ(platform::testing::ListBoxLines(box_), Lines{});
}

TEST_F(ListBoxTest, ScrollingStopsAtTheEnds) {
  ASSERT_NE(box_, nullptr);
  RECT client{};
  GetClientRect(box_, &client);
  const int rows = (client.bottom - client.top) / 16;
  ASSERT_GT(rows, 0);
  // Three lines more than fit, so the last page starts at index 3 however many rows the frame
  // leaves.
  for (int i = 0; i < rows + 3; ++i) Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  // Ten steps overshoot both ends on purpose: down stops at 3, and up again stops at 0.
  for (int i = 0; i < 10; ++i) Send(WM_VSCROLL, SB_LINEDOWN);
  EXPECT_EQ(platform::testing::ListBoxTopIndex(box_), 3);
  EXPECT_EQ(Send(LB_GETTOPINDEX), 3);
  for (int i = 0; i < 10; ++i) Send(WM_VSCROLL, SB_LINEUP);
  EXPECT_EQ(platform::testing::ListBoxTopIndex(box_), 0);
}

TEST_F(ListBoxTest, ClosingDestroysTheWindowAndItsLines) {
  ASSERT_NE(box_, nullptr);
  Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
  // A sent message is handled before the call returns, so the window is gone on the next line
  // without any pumping.
  Send(WM_CLOSE);
  EXPECT_FALSE(IsWindow(box_));
  EXPECT_TRUE(platform::testing::ListBoxWindows().empty());
  // Asking for the lines of a dead handle gives an empty list.
  EXPECT_EQ(platform::testing::ListBoxLines(box_), Lines{});
}

}  // namespace
