/*
 * Gives window tests a class whose procedure logs each message and then lets DefWindowProcA handle
 * it. The log is shared by the whole program and emptied in SetUp. Sent messages appear in it at
 * once, queued ones only after Pump has dispatched them.
 */
#include "window_fixture.h"

#include <cstdlib>

namespace window_fixture {

namespace {
// Tests never open a display, whatever the environment they are started from.
struct Headless {
  // Runs before main and replaces a value that is already set.
  Headless() { setenv("SDL_VIDEODRIVER", "dummy", 1); }
} g_headless;
}  // namespace

std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before the default handling, so messages sent from within it come later in the log.
  Log().push_back(Received{message, wParam, lParam});
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<Received> Of(UINT message) {
  std::vector<Received> out;
  for (const Received& r : Log())
    if (r.message == message) out.push_back(r);
  return out;
}

void WindowTest::SetUp() {
  // Comes first because RegisterClassA refuses a name that is already registered.
  platform::testing::ResetWindowSystem();
  Log().clear();
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "fixture";
  ASSERT_NE(RegisterClassA(&wc), 0);
}

void WindowTest::TearDown() { platform::testing::ResetWindowSystem(); }

HWND WindowTest::Create(DWORD style, int x, int y, int w, int h) {
  return CreateWindowExA(0, "fixture", "title", style, x, y, w, h, nullptr, nullptr, nullptr,
                         nullptr);
}

void WindowTest::Pump() {
  MSG msg;
  // Returns false on an empty queue, so the loop ends instead of waiting.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace window_fixture
