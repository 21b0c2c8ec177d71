// Windows: creation messages, geometry through the frame metrics, styles, state and hooks.
#include <gtest/gtest.h>

#include "platform/win32/window_internal.h"
#include "window_fixture.h"

using namespace window_fixture;

namespace {

constexpr DWORD kFramed = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The whole width the frame adds, both sides together: an outer width of 640 + FrameAcross()
// leaves 640 for the client. FrameDown does the same for the height, with the caption counted in.
int FrameAcross() {
  return GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFIXEDFRAME) +
         GetSystemMetrics(SM_CXBORDER);
}
int FrameDown() {
  return GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYFIXEDFRAME) +
         GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION);
}

TEST_F(WindowTest, CreationSendsCreateSizeAndMoveWithTheClientGeometry) {
  HWND hwnd = Create(kFramed, 100, 50, 640 + FrameAcross(), 480 + FrameDown());
  ASSERT_NE(hwnd, nullptr);
  ASSERT_GE(Log().size(), 3u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_CREATE));
  // Creation must report the size once, with the client's width in the low word and its height in
  // the high word, not the outer size passed to Create.
  auto sizes = Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(LOWORD(sizes[0].lParam), 640);
  EXPECT_EQ(HIWORD(sizes[0].lParam), 480);

  RECT client{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);

  // The client origin on the screen is what WM_MOVE reports and what ClientToScreen adds.
  POINT origin{0, 0};
  ASSERT_TRUE(ClientToScreen(hwnd, &origin));
  auto moves = Of(WM_MOVE);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), origin.x);
  EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), origin.y);
  // The window's corner is at 100, 50, so the client starts further right by the left border and
  // at least a caption height further down.
  EXPECT_GT(origin.x, 100);
  EXPECT_GT(origin.y, 50 + GetSystemMetrics(SM_CYCAPTION) - 1);
  ScreenToClient(hwnd, &origin);
  EXPECT_EQ(origin.x, 0);
  EXPECT_EQ(origin.y, 0);
}

TEST_F(WindowTest, ClientSizeFollowsTheStyle) {
  struct Case {
    DWORD style;
    int outerW, outerH;
  } cases[] = {
      {WS_POPUP, 640, 480},
      {kFramed, 640 + FrameAcross(), 480 + FrameDown()},
      {WS_VISIBLE, 640, 480},
  };
  for (const Case& c : cases) {
    platform::testing::ResetWindowSystem();
    // Runs the fixture's set-up by hand for each style, since "fixture" has to be registered again
    // after the reset. The style with neither popup nor caption is expected to get no frame.
    SetUp();
    HWND hwnd = Create(c.style, 0, 0, c.outerW, c.outerH);
    ASSERT_NE(hwnd, nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(platform::GetWindowClientSize(hwnd, &w, &h));
    EXPECT_EQ(w, 640) << std::hex << c.style;
    EXPECT_EQ(h, 480) << std::hex << c.style;
  }
}

TEST_F(WindowTest, AdjustWindowRectIsTheInverseOfTheClientRect) {
  RECT r{0, 0, 640, 480};
  ASSERT_TRUE(AdjustWindowRect(&r, kFramed, FALSE));
  // Differences are compared because the frame also moves left and top away from 0.
  EXPECT_EQ(r.right - r.left, 640 + FrameAcross());
  EXPECT_EQ(r.bottom - r.top, 480 + FrameDown());
}

TEST_F(WindowTest, ClassAndWindowFailures) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "FIXTURE";  // class names ignore case
  // SetUp has registered "fixture" already, so this counts as a duplicate and gives 0.
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(
      CreateWindowExA(0, "missing", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);

  WNDCLASSA refusing{};
  // Answering WM_CREATE with -1 refuses the window, and CreateWindowExA then returns null although
  // the class exists.
  refusing.lpfnWndProc = [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
    return message == WM_CREATE ? -1 : 0;
  };
  refusing.lpszClassName = "refusing";
  ASSERT_NE(RegisterClassA(&refusing), 0);
  EXPECT_EQ(
      CreateWindowExA(0, "refusing", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
      nullptr);
}

TEST_F(WindowTest, DestroyWindowSendsDestroyAndKillsTheHandle) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  ASSERT_TRUE(IsWindow(hwnd));
  // Drops the creation messages, so that WM_DESTROY must be the only entry afterwards.
  Log().clear();
  EXPECT_TRUE(DestroyWindow(hwnd));
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_DESTROY));
  EXPECT_FALSE(IsWindow(hwnd));
  // From here on the handle is dead, and posting, destroying again and asking for geometry must
  // each fail.
  EXPECT_FALSE(PostMessageA(hwnd, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(hwnd));
  RECT r{};
  EXPECT_FALSE(GetClientRect(hwnd, &r));
}

TEST_F(WindowTest, MessageOnlyWindowTakesMessagesButIsNeverTheMainWindow) {
  HWND hidden = CreateWindowExA(0, "fixture", "hidden", WS_VISIBLE, 0, 0, 10, 10, HWND_MESSAGE,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  // ShowWindow returns whether the window was visible before, so it takes the second call to show
  // that the first had no effect, even with WS_VISIBLE in the style.
  EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
  EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));  // still not visible
  Log().clear();
  SendMessageA(hidden, WM_USER, 7, 0);
  ASSERT_EQ(Of(WM_USER).size(), 1u);

  // Fed input goes to the first ordinary window, even one created later.
  HWND main = Create(WS_POPUP, 0, 0, 10, 10);
  // The key names no window. The message-only window is older, so taking simply the first window
  // created would give the wrong target.
  platform::testing::PostKey(VK_SPACE, true);
  MSG msg{};
  // The filter takes key-down messages only and leaves others in the queue.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, main);
}

TEST_F(WindowTest, StyleChangesAndMovesAreReported) {
  HWND hwnd = Create(kFramed, 0, 0, 640 + FrameAcross(), 480 + FrameDown());
  Log().clear();
  SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(WS_VISIBLE));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), static_cast<DWORD>(WS_VISIBLE));
  ASSERT_EQ(Of(WM_STYLECHANGING).size(), 1u);
  ASSERT_EQ(Of(WM_STYLECHANGED).size(), 1u);

  Log().clear();
  // Without a frame the outer and client sizes are equal. SWP_NOMOVE makes the call ignore the
  // position 0, 0, as SWP_NOSIZE makes the next one ignore the size 0, 0.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER));
  RECT client{};
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 30, 40, 0, 0, SWP_NOSIZE));
  auto moves = Of(WM_MOVE);
  ASSERT_FALSE(moves.empty());
  // The last move counts, as the number of reports is left open. With no frame, the client origin
  // is the window's corner.
  EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 30);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 40);
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.left, 30);
  // 30 + 640: the move has kept the width.
  EXPECT_EQ(outer.right, 670);
}

TEST_F(WindowTest, TitleAndCursorCounter) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  ASSERT_TRUE(SetWindowTextA(hwnd, "\x83\x5C\x83\x74\x83\x67"));  // CP932 text kept as bytes
  char text[16];
  // Three characters of two bytes each; the length is in bytes, without the terminator.
  EXPECT_EQ(GetWindowTextA(hwnd, text, sizeof(text)), 6);
  EXPECT_STREQ(text, "\x83\x5C\x83\x74\x83\x67");
  // A buffer of 3 holds two bytes and the terminator, so the title is cut short and 2 returned.
  EXPECT_EQ(GetWindowTextA(hwnd, text, 3), 2);

  // The counter starts at 0 after the reset, and each call returns the new value, so two hides and
  // one show end at -1.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(platform::testing::CursorCount(), -1);
}

TEST_F(WindowTest, DesktopMetrics) {
  platform::testing::SetDesktopSize(1280, 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
  RECT r{};
  ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &r));
  EXPECT_EQ(r.right, 1280);
  // The desktop counts as visible already, which is what the return value tells.
  EXPECT_TRUE(ShowWindow(GetDesktopWindow(), SW_SHOW));
}

struct HookRecord {
  std::vector<platform::WindowEvent> events;
  HWND hwnd = nullptr;
};

// The user pointer is the one given at registration. It points to a record on the test's stack, so
// the hook has to be removed before that test returns.
void RecordHook(HWND hwnd, platform::WindowEvent event, void* user) {
  auto* r = static_cast<HookRecord*>(user);
  r->hwnd = hwnd;
  r->events.push_back(event);
}

TEST_F(WindowTest, HeadlessWindowsHaveNoDisplayWindow) {
  HWND hwnd = Create(WS_POPUP, 0, 0, 10, 10);
  EXPECT_FALSE(platform::HasDisplay());
  EXPECT_EQ(platform::SdlWindowOf(hwnd), nullptr);
  EXPECT_EQ(platform::SdlWindowOf(nullptr), nullptr);
  EXPECT_FALSE(platform::IsWindowFullscreen(hwnd));
  // With no display window to change, the request is still kept as the window's state and read
  // back.
  platform::SetWindowFullscreen(hwnd, true);
  EXPECT_TRUE(platform::IsWindowFullscreen(hwnd));
}

TEST_F(WindowTest, FocusAndMinimiseReachHooksAndQueue) {
  HWND hwnd = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  HookRecord rec;
  const int id = platform::AddWindowEventHook(RecordHook, &rec);
  ASSERT_NE(id, 0);
  // A visible window has the focus from creation, so the focus loss below is a real change and
  // gets reported.
  EXPECT_TRUE(platform::IsWindowFocused(hwnd));

  platform::testing::SimulateFocus(false);
  platform::testing::SimulateMinimize(true);
  EXPECT_FALSE(platform::IsWindowFocused(hwnd));
  EXPECT_TRUE(platform::IsWindowMinimized(hwnd));
  EXPECT_TRUE(IsIconic(hwnd));
  platform::testing::SimulateMinimize(false);
  platform::testing::SimulateFocus(true);
  platform::testing::SimulateFocus(true);  // no change, no report
  // Destroyed while the hook is still in place; removing the hook first would lose the last event.
  DestroyWindow(hwnd);
  platform::RemoveWindowEventHook(id);

  using E = platform::WindowEvent;
  // The events are complete although nothing was pumped: hooks are called directly, in the order
  // of the changes, while the window messages wait in the queue.
  EXPECT_EQ(rec.events, (std::vector<E>{E::FocusLost, E::Minimized, E::Restored, E::FocusGained,
                                        E::Destroyed}));
  EXPECT_EQ(rec.hwnd, hwnd);

  // The messages were queued for a window that no longer exists: the pump drops them.
  Log().clear();
  Pump();
  EXPECT_TRUE(Log().empty());
}

TEST_F(WindowTest, ActivationMessagesCarryTheState) {
  Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  // Takes what creation queued, so that the counts below cover only the two simulated changes.
  Pump();
  Log().clear();
  platform::testing::SimulateFocus(false);
  platform::testing::SimulateMinimize(true);
  // The simulated changes only queue their messages, so the log has none of them until this runs.
  Pump();
  auto acts = Of(WM_ACTIVATEAPP);
  ASSERT_EQ(acts.size(), 1u);
  // 0 says that the program is losing activation, not gaining it.
  EXPECT_EQ(acts[0].wParam, 0u);
  auto sizes = Of(WM_SIZE);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
}

}  // namespace
