// The message queue, key state, character and wheel messages, and the frame scripts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "window_fixture.h"

using namespace window_fixture;

namespace {

// Gives each test one visible 640x480 popup window and an empty log, so the log sizes and indexes
// checked below count only the messages the test itself caused.
class MessageTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    hwnd_ = Create(WS_POPUP | WS_VISIBLE, 0, 0, 640, 480);
    ASSERT_NE(hwnd_, nullptr);
    // Creating and showing the window may leave messages behind; they are delivered here, before
    // the log is cleared, so they can't turn up in a test's first Pump.
    Pump();
    Log().clear();
  }
  HWND hwnd_ = nullptr;
};

TEST_F(MessageTest, QueueKeepsOrderAndFilters) {
  // The wParam values 1, 2 and 3 tag the messages in posting order, so each read below shows which
  // one was taken.
  PostMessageA(hwnd_, WM_USER + 1, 1, 0);
  PostMessageA(hwnd_, WM_USER + 5, 2, 0);
  PostMessageA(nullptr, WM_USER + 2, 3, 0);  // a thread message

  MSG msg;
  // A range whose two ends are equal admits one message number, so the read reaches past the older
  // WM_USER + 1. PM_NOREMOVE leaves the message queued, and the next call finds it again.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 5, WM_USER + 5, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  // A window filter passes over thread messages: the third post is still queued, yet this read
  // finds nothing. The null filter below takes it.
  EXPECT_FALSE(PeekMessageA(&msg, hwnd_, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_EQ(DispatchMessageA(&msg), 0);  // no window: nothing to call
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, QuitComesAfterEverythingElse) {
  // The quit request is made first but is held back until no posted message is left, so WM_USER is
  // read before it.
  PostQuitMessage(7);
  PostMessageA(hwnd_, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));
  // GetMessageA returns 0 for WM_QUIT but still fills msg, with the exit code in wParam.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  // Taking WM_QUIT uses up the request; it isn't reported a second time.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageTest, SendCallsTheProcedureAtOnce) {
  // No Pump is needed before the log is read, as SendMessageA calls the window procedure directly
  // and returns its result.
  EXPECT_EQ(SendMessageA(hwnd_, WM_USER + 3, 4, 5), 0);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].wParam, 4u);
  EXPECT_EQ(SendMessageA(nullptr, WM_USER, 0, 0), 0);
}

TEST_F(MessageTest, CloseByDefaultDestroysTheWindow) {
  // The close button only asks: WM_CLOSE reaches the procedure during Pump, and its default
  // handling destroys the window, which sends WM_DESTROY.
  platform::testing::SimulateCloseButton();
  Pump();
  ASSERT_EQ(Of(WM_CLOSE).size(), 1u);
  ASSERT_EQ(Of(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(MessageTest, KeyStateChangesWhenTheKeyMessageIsTaken) {
  platform::testing::PostKey(VK_SPACE, true);
  // The key is posted but not yet read, so the state is unchanged. GetKeyState follows the
  // messages taken from the queue, not the moment of posting.
  EXPECT_EQ(GetKeyState(VK_SPACE), 0);
  Pump();
  // Bit 15 says the key is down and bit 0 flips on each press. The state runs from 0 to down and
  // toggled, to 1 after the release, and to 0 after the second full press.
  EXPECT_EQ(GetKeyState(VK_SPACE) & 0x8000, 0x8000);
  EXPECT_EQ(GetKeyState(VK_SPACE) & 1, 1);
  EXPECT_EQ(GetAsyncKeyState(VK_SPACE) & 0x8000, 0x8000);
  platform::testing::PostKey(VK_SPACE, false);
  Pump();
  EXPECT_EQ(GetKeyState(VK_SPACE), 1);  // up, still toggled
  platform::testing::PressKey(VK_SPACE);
  Pump();
  EXPECT_EQ(GetKeyState(VK_SPACE), 0);  // the second press toggled it back

  auto downs = Of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_SPACE));
  EXPECT_EQ((static_cast<DWORD>(downs[0].lParam) >> 16) & 0xFF, 0x39u);  // scan code
  auto ups = Of(WM_KEYUP);
  ASSERT_EQ(ups.size(), 2u);
  // Bit 31 of lParam is the transition bit, set on a key release.
  EXPECT_NE(static_cast<DWORD>(ups[0].lParam) & 0x80000000u, 0u);
}

TEST_F(MessageTest, GenericShiftFollowsEitherShiftKey) {
  // Both keys arrive as VK_SHIFT; only the scan code in bits 16 to 23 tells them apart, 0x2A for
  // the left and 0x36 for the right.
  PostMessageA(hwnd_, WM_KEYDOWN, VK_SHIFT, 1 | (0x2A << 16));
  PostMessageA(hwnd_, WM_KEYDOWN, VK_SHIFT, 1 | (0x36 << 16));
  Pump();
  EXPECT_NE(GetKeyState(VK_LSHIFT) & 0x8000, 0);
  EXPECT_NE(GetKeyState(VK_RSHIFT) & 0x8000, 0);
  // 0xC0000001 sets bit 31 for the release, bit 30 for a key that was down before, and a repeat
  // count of 1.
  PostMessageA(hwnd_, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001u | (0x2Au << 16)));
  Pump();
  EXPECT_EQ(GetKeyState(VK_LSHIFT) & 0x8000, 0);
  EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);  // the right one is still held
  PostMessageA(hwnd_, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC0000001u | (0x36u << 16)));
  Pump();
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(MessageTest, CharactersAreCp932Bytes) {
  // Control keys type their character through TranslateMessage; others come as text.
  platform::testing::PressKey(VK_RETURN);
  // This press must add no WM_CHAR. If it did, there would be five characters instead of four.
  platform::testing::PressKey('A');
  platform::testing::PostText("aソ");
  Pump();
  auto chars = Of(WM_CHAR);
  ASSERT_EQ(chars.size(), 4u);
  EXPECT_EQ(chars[0].wParam, 'a');
  // The katakana letter is two bytes in CP932, 0x83 and 0x5C, and each byte comes as its own
  // WM_CHAR, lead byte first.
  EXPECT_EQ(chars[1].wParam, 0x83u);
  EXPECT_EQ(chars[2].wParam, 0x5Cu);
  // Return was pressed first but its character comes last: TranslateMessage posts it only when the
  // key message is read, behind the text already queued.
  EXPECT_EQ(chars[3].wParam, 0x0Du);
}

TEST_F(MessageTest, MouseMessages) {
  platform::testing::MoveMouse(100, 200);
  // One wheel notch is 120 units, so -1 gives -120 and 2 gives 240. The delta sits in the high
  // word of wParam, where -120 reads as 65536 - 120 = 0xFF88.
  platform::testing::PostMouseWheel(-1);
  platform::testing::PostMouseWheel(2);
  platform::testing::PostMouseButton(0, true, false);
  platform::testing::PostMouseButton(0, false, false);
  // The right button goes down as a double click and is never released, so VK_RBUTTON still reads
  // as held at the end while VK_LBUTTON doesn't.
  platform::testing::PostMouseButton(1, true, true);
  Pump();
  auto wheels = Of(WM_MOUSEWHEEL);
  ASSERT_EQ(wheels.size(), 2u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -120);
  EXPECT_EQ(HIWORD(wheels[0].wParam), 0xFF88u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), 240);
  auto downs = Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 100);
  EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 200);
  ASSERT_EQ(Of(WM_RBUTTONDBLCLK).size(), 1u);
  EXPECT_NE(GetKeyState(VK_RBUTTON) & 0x8000, 0);
  EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
  POINT p{};
  GetCursorPos(&p);
  // GetCursorPos answers in screen coordinates; they must be converted before they can match the
  // client position given to MoveMouse.
  ScreenToClient(hwnd_, &p);
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 200);
}

TEST_F(MessageTest, FrameScriptsRunWhenTheQueueRunsDry) {
  // The frame count is compared with its value at the start, since the fixture's own Pump may
  // already have advanced it.
  const unsigned start = platform::testing::FramesPumped();
  platform::testing::ScheduleKeyPress(2, VK_ESCAPE);
  platform::testing::CloseAfterFrames(3);
  MSG msg;
  // Each read that finds the queue empty counts as one frame and runs the scripts due then. What a
  // script queues is returned by the next read, not by the one that ran it.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // frame 1
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // frame 2: the key is queued
  EXPECT_EQ(platform::testing::FramesPumped(), start + 2);
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_ESCAPE));
  Pump();  // key up, then frame 3 queues the close
  // Delivers the close that frame 3 left in the queue.
  Pump();
  EXPECT_EQ(Of(WM_CLOSE).size(), 1u);
  EXPECT_FALSE(IsWindow(hwnd_));
}

TEST_F(MessageTest, ScriptFromTheEnvironment) {
  platform::testing::ResetWindowSystem();
  // Calls the base SetUp, not this fixture's, so no 640x480 window exists and the one created
  // below is the first to see the script.
  WindowTest::SetUp();
  // Entries are frame:key, with the key in hex or decimal: 0x41 at frame 1, then 32, which is
  // 0x20, at frame 2. Both variables are removed right after Create, so they have to be read by
  // then.
  setenv("PLATFORM_TEST_INPUT", "1:0x41,2:32", 1);
  setenv("PLATFORM_TEST_CLOSE_AFTER", "4", 1);
  HWND hwnd = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  unsetenv("PLATFORM_TEST_INPUT");
  unsetenv("PLATFORM_TEST_CLOSE_AFTER");
  // The bound of six ends the loop even if the scripted close never comes.
  for (int i = 0; i < 6 && IsWindow(hwnd); ++i) Pump();
  auto downs = Of(WM_KEYDOWN);
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[0].wParam, 0x41u);
  EXPECT_EQ(downs[1].wParam, 0x20u);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(MessageTest, ScriptedHoldKeepsTheKeyDownForItsFrames) {
  platform::testing::ResetWindowSystem();
  WindowTest::SetUp();
  // A third field is the number of frames to hold the key: 0x71 goes down at frame 1 for three
  // frames. Without it, 0x41 is held for one.
  setenv("PLATFORM_TEST_INPUT", "1:0x71:3,2:0x41", 1);
  HWND hwnd = Create(WS_POPUP | WS_VISIBLE, 0, 0, 10, 10);
  unsetenv("PLATFORM_TEST_INPUT");
  ASSERT_NE(hwnd, nullptr);
  std::string seen, pressed;
  for (int i = 0; i < 7; ++i) {
    // Each Pump adds one character to both strings. The script runs once the queue is empty, so a
    // key queued at frame 1 first shows as down after the second Pump, giving the leading dash.
    Pump();
    seen += (GetKeyState(0x71) & 0x8000) ? 'D' : '-';
    pressed += (GetKeyState(0x41) & 0x8000) ? 'D' : '-';
  }
  // Down over three frames; a press (the second entry) is down for one frame.
  EXPECT_EQ(seen, "-DDD---");
  EXPECT_EQ(pressed, "--D----");
  // The three-frame hold yields a single WM_KEYDOWN, with no repeats, so the two keys make two in
  // all.
  EXPECT_EQ(Of(WM_KEYDOWN).size(), 2u);
  EXPECT_EQ(Of(WM_KEYUP).size(), 2u);
  EXPECT_EQ(GetKeyState(0x41) & 0x8000, 0);
}

TEST_F(MessageTest, PaintComesOnceWhenTheQueueIsEmpty) {
  // WM_PAINT is made only when nothing else is waiting, so the message posted after this call is
  // still delivered first.
  InvalidateRect(hwnd_, nullptr, FALSE);
  PostMessageA(hwnd_, WM_USER, 0, 0);
  Pump();
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].message, static_cast<UINT>(WM_USER));
  EXPECT_EQ(Log()[1].message, static_cast<UINT>(WM_PAINT));
  Pump();
  EXPECT_EQ(Of(WM_PAINT).size(), 1u);  // the default processing validated the window
}

}  // namespace

#include "platform/win32/keys_sdl_to_virtual.h"

namespace {

TEST(DisplayKeys, MapToVirtualKeys) {
  struct Case {
    SDL_Scancode scancode;
    int vk;
    // Set for the arrows and right Ctrl. Right Shift isn't extended; its scan code marks it
    // instead, as the last check shows.
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, VK_ESCAPE, false},
      {SDL_SCANCODE_SPACE, VK_SPACE, false},
      {SDL_SCANCODE_F2, VK_F2, false},
      {SDL_SCANCODE_A, 'A', false},
      {SDL_SCANCODE_Z, 'Z', false},
      {SDL_SCANCODE_0, '0', false},
      {SDL_SCANCODE_9, '9', false},
      {SDL_SCANCODE_LEFT, VK_LEFT, true},
      {SDL_SCANCODE_UP, VK_UP, true},
      {SDL_SCANCODE_RIGHT, VK_RIGHT, true},
      {SDL_SCANCODE_DOWN, VK_DOWN, true},
      {SDL_SCANCODE_LSHIFT, VK_SHIFT, false},
      {SDL_SCANCODE_RSHIFT, VK_SHIFT, false},
      {SDL_SCANCODE_RETURN, VK_RETURN, false},
      {SDL_SCANCODE_RCTRL, VK_CONTROL, true},
      {SDL_SCANCODE_KP_5, VK_NUMPAD5, false},
      {SDL_SCANCODE_UNKNOWN, 0, false},
  };
  for (const Case& c : cases) {
    SDL_Keysym key{};
    // Only the scancode is filled in, so the mapping has to work without the layout-dependent sym
    // field, which stays zero.
    key.scancode = c.scancode;
    const platform::win::SdlKey got = platform::win::VirtualKeyOf(key);
    EXPECT_EQ(got.vk, c.vk) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(got.extended, c.extended) << SDL_GetScancodeName(c.scancode);
  }
  SDL_Keysym right{};
  right.scancode = SDL_SCANCODE_RSHIFT;
  EXPECT_EQ(platform::win::ScanCodeForKey(right, VK_SHIFT), 0x36);
}

}  // namespace
