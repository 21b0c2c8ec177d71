// The engine's main window as the input tests need it: headless, over a fresh window system,
// fresh input and engine state, with COM started; and the keys of a frame held as the window's
// key messages would hold them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace input_window {

// Opens a visible 640 x 480 window of a class of its own (the name is also its title) at (x, y)
// and makes it the engine's window. Fatal failures end it early: call it under
// ASSERT_NO_FATAL_FAILURE.
inline void Open(const char* name, WNDPROC proc, UINT style, int x, int y) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::testing::ResetWindowSystem();
  platform::testing::ResetInput();
  VornApp::ResetState();
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, name, name, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  vorn_app::S().window = window;
}

// Undoes Open; the engine's input is finalized by the caller first.
inline void Close() {
  platform::testing::ResetInput();
  platform::testing::ResetWindowSystem();
  VornApp::ResetState();
  CoUninitialize();
}

// Dispatches every queued message.
inline void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The keys held in one frame: Hold releases the previous frame's keys, presses the new ones
// and delivers the messages.
class HeldKeys {
 public:
  void Hold(const std::vector<int>& keys) {
    for (int vk : held_) platform::testing::PostKey(vk, false);
    held_ = keys;
    for (int vk : held_) platform::testing::PostKey(vk, true);
    Pump();
  }

 private:
  std::vector<int> held_;
};

}  // namespace input_window
