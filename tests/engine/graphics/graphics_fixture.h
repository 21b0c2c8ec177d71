// A fresh engine frame, window system and software device for each device-module test: a
// 640x480 application window, a 1024x768 X8R8G8B8 desktop, the virtual clock, and message boxes
// captured. Start() runs VornGraphics::Initialize.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/core/app_trace.h"
#include "engine/graphics/graphics.h"
#include "platform/testing.h"
#include "platform/win32.h"

class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::testing::ResetWindowSystem();
    platform::testing::ResetD3D8();
    platform::testing::ClearModuleFailures();
    platform::testing::SetDesktopSize(1024, 768);
    platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
    platform::testing::UseVirtualClock(true);
    VornApp::ResetState();
    VornGraphics::ResetState();
    vorn_trace::Start();
    VornApp::SetScreenSize(640, 480);
    VornApp::SetWindowMode(1);
    boxes_ = std::make_unique<platform::testing::MessageBoxCapture>();
  }

  void TearDown() override {
    boxes_.reset();
    VornGraphics::ResetState();
    if (window_) DestroyWindow(window_);
    vorn_trace::Stop();
    VornApp::ResetState();
    platform::testing::ResetWindowSystem();
    platform::testing::ResetD3D8();
    platform::testing::ClearModuleFailures();
    platform::testing::UseVirtualClock(false);
  }

  // The application's window, as the frame would have made it.
  void MakeWindow() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "graphicstest";
    RegisterClassA(&wc);
    int32_t w = 0, h = 0;
    VornApp::GetScreenSize(&w, &h);
    window_ = CreateWindowExA(0, "graphicstest", "graphicstest", WS_POPUP | WS_VISIBLE, 0, 0, w, h,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    vorn_app::S().window = window_;
  }

  // Window, then the device; fails the test when the device does not start.
  void Start() {
    MakeWindow();
    ASSERT_EQ(VornGraphics::Initialize(), 1u);
  }

  DWORD DeviceRenderState(D3DRENDERSTATETYPE state) {
    DWORD v = 0;
    VornGraphics::GetDevice()->GetRenderState(state, &v);
    return v;
  }
  DWORD DeviceStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD v = 0;
    VornGraphics::GetDevice()->GetTextureStageState(stage, type, &v);
    return v;
  }

  std::unique_ptr<platform::testing::MessageBoxCapture> boxes_;
  HWND window_ = nullptr;
};
