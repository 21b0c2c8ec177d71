// A window whose procedure records every message it receives.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace window_fixture {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Received>& Log();
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Messages of one kind received so far.
std::vector<Received> Of(UINT message);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A registered class "fixture" and a window of it.
  HWND Create(DWORD style, int x, int y, int w, int h);
  // Takes and dispatches every queued message.
  void Pump();
};

}  // namespace window_fixture
