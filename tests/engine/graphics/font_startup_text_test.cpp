// Start-up lines drawn on the main window: the white face over a violet outline, one line every
// 20 pixels from (20, 15).
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/testing.h"
#include "platform/testing/gdi.h"
#include "platform/win32.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kViolet = 0xF080A0;  // COLORREF 0xA080F0 read back as 0x00RRGGBB

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class StartupTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetWindowSystem();
    vorn_app::ResetState();
    WNDCLASSA wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = "startup";
    ASSERT_NE(RegisterClassA(&wc), 0);
    hwnd_ = CreateWindowExA(0, "startup", "startup", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(hwnd_, nullptr);
    vorn_app::S().window = hwnd_;
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    vorn_app::ResetState();
    platform::testing::ResetWindowSystem();
  }
  // Counts of white and violet pixels in rows [top, bottom).
  void Count(int top, int bottom, int* white, int* violet, int* left) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(platform::testing::WindowGdiPixels(hwnd_, &px, &w, &h));
    *white = *violet = 0;
    *left = w;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = px[static_cast<size_t>(y * w + x)];
        if (p == kWhite) ++*white;
        if (p == kViolet) ++*violet;
        if (p != 0 && x < *left) *left = x;
      }
  }
  HWND hwnd_ = nullptr;
};

TEST_F(StartupTextTest, LinesAreOutlinedInVioletWithAWhiteFace) {
  VornApp::DrawStartupText("■ Vorn");
  VornApp::DrawStartupText(" -> Create Window...");
  int white = 0, violet = 0, left = 0;
  Count(0, 14, &white, &violet, &left);
  EXPECT_EQ(white + violet, 0) << "nothing above the first line's cell (outline starts at 14)";
  Count(14, 35, &white, &violet, &left);
  EXPECT_GT(white, 10);
  EXPECT_GT(violet, 10);
  EXPECT_GE(left, 19) << "the outline reaches at most one pixel left of x = 20";
  EXPECT_LE(left, 22);
  Count(35, 56, &white, &violet, &left);
  EXPECT_GT(white, 10);
  EXPECT_GT(violet, 10);
  Count(56, 480, &white, &violet, &left);
  EXPECT_EQ(white + violet, 0);
}

TEST_F(StartupTextTest, NothingIsDrawnWhenTheFlagIsOff) {
  VornApp::SetDrawStartupText(0);
  VornApp::DrawStartupText("hidden");
  EXPECT_FALSE(platform::testing::WindowGdiPixels(hwnd_, nullptr, nullptr, nullptr));
}

}  // namespace
