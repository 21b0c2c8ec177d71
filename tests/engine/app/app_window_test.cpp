// The message pump, frame pacing and statistics, and the window procedure.
#include <gtest/gtest.h>

#include <regex>

#include "app_program.h"
#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/core/ime.h"
#include "platform/testing.h"
#include "platform/win32.h"

using app_program::AppTest;

namespace {

// Runs `body` as the program's main function inside a real start-up (graphics only).
void RunProgram(const std::function<void()>& configure, const std::function<void()>& body) {
  // Captured by value: the global keeps this lambda after RunProgram has returned, when references
  // to the parameters would dangle. The caller's own settings are applied last and so can override
  // those above.
  app_program::configure = [configure] {
    VornApp::SetApplicationName("apptest");
    VornApp::SetWindowMode(1);
    VornApp::SetUseOption(0x01);
    if (configure) configure();
  };
  app_program::gameMain = [body] {
    body();
    return 0;
  };
  VornApp::Main(GetModuleHandleA(nullptr));
}

// The frame length is 1000 / fps in whole milliseconds, 16 at 60 and 33 at 30, so 30 fps with 10
// ms used sleeps 23. A frame that took 40 ms sleeps 0 rather than a negative time, and a rate of 0
// means no pacing.
TEST_F(AppTest, PacingSleepsWhatIsLeftOfTheFrame) {
  struct Case {
    int32_t fps;
    uint32_t frameMs;
    uint64_t sleep;
  } cases[] = {
      {60, 0, 16}, {60, 5, 11}, {60, 16, 0}, {60, 40, 0}, {30, 10, 23}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    VornApp::ResetState();
    VornApp::SetFrameRate(c.fps);
    platform::testing::UseVirtualClock(true);
    VornApp::SyncFrame();  // the clock's first frame: from time 0
    const uint64_t before = platform::testing::SleptMilliseconds();
    platform::testing::AdvanceClock(c.frameMs);
    VornApp::SyncFrame();
    EXPECT_EQ(platform::testing::SleptMilliseconds() - before, c.sleep)
        << c.fps << " fps, " << c.frameMs << " ms";
    // The frame time includes the sleep: 5 ms of work and 11 ms of sleep give 0.016 s.
    EXPECT_FLOAT_EQ(VornApp::GetFrameTime(), static_cast<float>(c.frameMs + c.sleep) * 0.001f);
  }
  // Two for the last case alone, as ResetState at the top of the loop clears the count.
  EXPECT_EQ(VornApp::GetFrameCount(), 2u);
}

TEST_F(AppTest, StatisticsAndTitleOnceASecond) {
  std::string title;
  int32_t fps = 0;
  RunProgram([] { VornApp::SetDrawTitleInfo(1); },
             [&] {
               // Sixty-two intervals of 16 ms make 992 ms and 63 make 1008, so the second is full
               // at the 64th Run. That call comes before its own AddFrameCount, hence 63. Seventy
               // rounds pass this point but stay short of a second update.
               for (int i = 0; i < 70 && VornApp::Run(); ++i) {
                 VornApp::AddFrameCount(1);
                 VornApp::AddPolygonCount(2);
               }
               char text[256];
               GetWindowTextA(VornApp::GetWindowHandle(), text, sizeof(text));
               title = text;
               fps = VornApp::GetFPS();
             });
  // 16 ms a frame: the second that starts after the first frame closes at the 64th, having
  // counted the 63 frames before it, of two triangles each.
  EXPECT_EQ(fps, 63);
  EXPECT_EQ(VornApp::GetPPS(), 126);
  EXPECT_EQ(title, "apptest  FPS[63] PPS[126] PPF[2]");
}

// AddFrameCount is not called, so FPS is 0 and PPF cannot be a quotient; it shows the polygon
// total of 9 instead. The polygons added before the first Run still count.
TEST_F(AppTest, TitleWithoutFramesShowsPolygonsPerSecond) {
  std::string title;
  RunProgram([] { VornApp::SetDrawTitleInfo(1); },
             [&] {
               VornApp::AddPolygonCount(9);
               for (int i = 0; i < 70 && VornApp::Run(); ++i) {
               }
               char text[256];
               GetWindowTextA(VornApp::GetWindowHandle(), text, sizeof(text));
               title = text;
             });
  EXPECT_EQ(title, "apptest  FPS[0] PPS[9] PPF[9]");
}

// The window is already gone when Run reports the end, while Main has yet to do its teardown. If
// that repeated the destroy action, the cursor count would end at 1.
TEST_F(AppTest, ExitEndsThePumpAndDestroyRunsItsActionOnce) {
  int frames = 0;
  int cursorDuring = 0;
  RunProgram(nullptr, [&] {
    cursorDuring = platform::testing::CursorCount();
    platform::testing::ScheduleAt(3, [] { VornApp::Exit(); });
    frames = app_program::PumpUntilEnd();
    EXPECT_EQ(VornApp::Run(), 0u);  // and stays ended
    EXPECT_EQ(VornApp::GetWindowHandle(), nullptr);
  });
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(cursorDuring, -1);                     // hidden while the window lives
  EXPECT_EQ(platform::testing::CursorCount(), 0);  // shown again once, not twice
  EXPECT_TRUE(VornApp::IsQuitRequested());
}

TEST_F(AppTest, CloseButtonEndsThePump) {
  int frames = 0;
  RunProgram(nullptr, [&] {
    platform::testing::CloseAfterFrames(5);
    frames = app_program::PumpUntilEnd();
  });
  EXPECT_EQ(frames, 5);
  // Closing the window ends the pump too, but only Exit marks the quit as requested.
  EXPECT_FALSE(VornApp::IsQuitRequested());
}

uint32_t g_order[4];
int g_calls = 0;
uint32_t First(uint32_t w, uint32_t) {
  // Stores the handler's number in the units and the message's first parameter in the tens: a
  // parameter of 3 gives 31 here and 32 in Second. The modulo keeps the index inside the array
  // should more calls arrive than expected.
  g_order[g_calls++ % 4] = 1 + w * 10;
  return 0;
}
uint32_t Second(uint32_t w, uint32_t) {
  g_order[g_calls++ % 4] = 2 + w * 10;
  return 0;
}
uint32_t Never(uint32_t, uint32_t) {
  ADD_FAILURE() << "a 65th handler must not be stored";
  return 0;
}

// Two handlers and 62 fillers make 64, so the next call returns 0. The fillers listen to a message
// that is not posted and leave g_calls alone. Registration comes before Main, so start-up must
// keep the table.
TEST_F(AppTest, MessageTableCallsEveryMatchInOrderAndHoldsSixtyFour) {
  g_calls = 0;
  EXPECT_EQ(VornApp::AddMessageProc(WM_USER + 7, First), 1u);
  EXPECT_EQ(VornApp::AddMessageProc(WM_USER + 7, Second), 1u);
  for (int i = 2; i < 64; ++i) EXPECT_EQ(VornApp::AddMessageProc(WM_USER + 8, First), 1u);
  EXPECT_EQ(VornApp::AddMessageProc(WM_USER + 7, Never), 0u);
  RunProgram(nullptr, [] {
    PostMessageA(VornApp::GetWindowHandle(), WM_USER + 7, 3, 0);
    VornApp::Run();
  });
  ASSERT_EQ(g_calls, 2);
  EXPECT_EQ(g_order[0], 31u);
  EXPECT_EQ(g_order[1], 32u);
}

// One Run has to deliver all the queued input. One notch back on the wheel arrives as -120, the
// Windows unit for a notch with its sign.
TEST_F(AppTest, WindowProcedureForwardsToTheModules) {
  int32_t x = 0, y = 0;
  RunProgram(nullptr, [&] {
    platform::testing::PostMouseWheel(-1);
    platform::testing::PostMouseButton(0, true, true);
    platform::testing::PostMouseButton(1, true, true);
    platform::testing::PostMouseButton(2, true, true);
    platform::testing::PostText(reinterpret_cast<const char*>(u8"ソ"));
    // Of the two notifications only one may reach VornMCI::OnNotify. In the Windows multimedia
    // API, 1 is MCI_NOTIFY_SUCCESSFUL and 2 is MCI_NOTIFY_SUPERSEDED.
    PostMessageA(VornApp::GetWindowHandle(), MM_MCINOTIFY, 1, 0);
    PostMessageA(VornApp::GetWindowHandle(), MM_MCINOTIFY, 2, 0);
    // WM_MOVE packs both coordinates into 16-bit halves, so a negative one comes out right only if
    // it is read as signed.
    platform::testing::SimulateMove(123, -45);
    VornApp::Run();
    char typed[8] = "";
    VornIME::GetText(typed, sizeof(typed));
    EXPECT_STREQ(typed, "ソ");
    VornApp::GetWindowPosition(&x, &y);
    // Null is accepted for either coordinate.
    VornApp::GetWindowPosition(nullptr, nullptr);
  });
  EXPECT_EQ(vorn_trace::LastValue("VornInput::AddMouseWheel"), -120);
  EXPECT_EQ(vorn_trace::Count("VornInput::SetLeftDoubleClick"), 1);
  EXPECT_EQ(vorn_trace::Count("VornInput::SetRightDoubleClick"), 1);
  EXPECT_EQ(vorn_trace::Count("VornInput::SetCenterDoubleClick"), 1);
  EXPECT_EQ(vorn_trace::Count("VornMCI::OnNotify"), 1);
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, -45);
}

TEST_F(AppTest, InactiveApplicationRunsNoFrameUntilActiveAgain) {
  uint32_t framesBefore = 0, framesAfter = 0;
  RunProgram(nullptr, [&] {
    platform::testing::SimulateFocus(false);
    // Must be scheduled before Run, which does not return while the application is inactive.
    // However long the wait lasts, it adds just one frame.
    platform::testing::ScheduleAt(50, [] { platform::testing::SimulateFocus(true); });
    framesBefore = VornApp::GetFrameCount();
    EXPECT_EQ(VornApp::Run(), 1u);  // returns only once active again
    framesAfter = VornApp::GetFrameCount();
    EXPECT_EQ(VornApp::IsActive(), 1u);
    EXPECT_GE(platform::testing::FramesPumped(), 50u);
  });
  EXPECT_EQ(framesAfter, framesBefore + 1);
}

// Nothing gives the focus back here, so Run can return only because the quit request also ends the
// wait for activation.
TEST_F(AppTest, QuitEndsAnInactiveApplication) {
  RunProgram(nullptr, [&] {
    platform::testing::SimulateFocus(false);
    VornApp::Exit();
    EXPECT_EQ(VornApp::Run(), 0u);
  });
}

// RunProgram starts windowed, so the first switch goes to full screen and the second returns to
// the centred position of start-up. The styles lack the WS_POPUP bit that a newly created window
// has: 0x10CA0000 against 0x90CA0000. Each switch restores the device once.
TEST_F(AppTest, ScreenModeSwitchRestylesTheWindow) {
  RECT full{}, back{};
  LONG fullStyle = 0, backStyle = 0;
  RunProgram(nullptr, [&] {
    HWND hwnd = VornApp::GetWindowHandle();
    VornApp::ChangeScreenMode();
    EXPECT_EQ(VornApp::IsWindowMode(), 0u);
    GetWindowRect(hwnd, &full);
    fullStyle = GetWindowLongA(hwnd, GWL_STYLE);
    VornApp::ChangeScreenMode();
    GetWindowRect(hwnd, &back);
    backStyle = GetWindowLongA(hwnd, GWL_STYLE);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
  });
  EXPECT_EQ(fullStyle, static_cast<LONG>(WS_VISIBLE));
  EXPECT_EQ(full.left, 0);
  EXPECT_EQ(full.top, 0);
  EXPECT_EQ(full.right, 640);
  EXPECT_EQ(full.bottom, 480);
  EXPECT_EQ(backStyle, static_cast<LONG>(0x10CA0000u));
  EXPECT_EQ(back.left, 189);
  EXPECT_EQ(back.top, 132);
  EXPECT_EQ(vorn_trace::Count("VornGraphics::RestoreDevice"), 2);
}

TEST_F(AppTest, EventModeRunsTheMainFunctionFromPaint) {
  int calls = 0;
  int32_t width = 0;
  app_program::configure = [] {
    VornApp::SetApplicationName("apptest");
    VornApp::SetWindowMode(1);
    VornApp::SetEventMode(1);
  };
  app_program::gameMain = [&] {
    ++calls;
    VornApp::GetScreenSize(&width, nullptr);
    // Ends the event loop; without it Main would not return. It also keeps a further paint from
    // calling the function again, so calls stays at 1.
    VornApp::Exit();
    return 0;
  };
  EXPECT_EQ(VornApp::Main(GetModuleHandleA(nullptr)), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(vorn_trace::Count("EventLoop"), 1);
  EXPECT_EQ(vorn_trace::Count("GameMain"), 0);
  // The sizing frame of event mode is not in the outer-size sum: the client comes out smaller
  // and the screen size follows it.
  EXPECT_EQ(width, 640 + 6 - 2 * GetSystemMetrics(SM_CXFRAME));
}

TEST_F(AppTest, TimerFollowsThePerformanceCounter) {
  RunProgram(nullptr, [] {
    EXPECT_EQ(VornApp::IsPerformanceCounter(), 1u);
    EXPECT_GT(VornApp::GetTimerFrequency(), 1000);
    const int64_t a = VornApp::GetTimerCount();
    platform::testing::AdvanceClock(10);
    const int64_t b = VornApp::GetTimerCount();
    // Ten milliseconds are a hundredth of a second. Exact equality is possible because the
    // fixture's virtual clock moves only when told to.
    EXPECT_EQ(b - a, VornApp::GetTimerFrequency() / 100);
  });
}

}  // namespace
