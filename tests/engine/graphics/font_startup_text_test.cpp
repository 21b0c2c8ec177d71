// Start-up lines drawn on the main window: the white face over a violet outline, one line every
// 20 pixels from (20, 15).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "platform/testing.h"
#include "platform/testing/gdi.h"
#include "platform/win32.h"
#include "temp_dir.h"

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
  // The window's GDI pixels.
  static std::vector<uint32_t> Pixels(HWND hwnd) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(platform::testing::WindowGdiPixels(hwnd, &px, &w, &h));
    return px;
  }
  // Smallest box around the pixels for which keep(pixel) holds: left, top, right, bottom.
  template <class Keep>
  static std::vector<int> Box(const std::vector<uint32_t>& px, Keep keep) {
    std::vector<int> box{640, 480, 0, 0};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (keep(px[static_cast<size_t>(y * 640 + x)])) {
          box[0] = std::min(box[0], x);
          box[1] = std::min(box[1], y);
          box[2] = std::max(box[2], x + 1);
          box[3] = std::max(box[3], y + 1);
        }
    return box;
  }
  HWND hwnd_ = nullptr;
};

// The face pass is the same text drawn once in white at (20, 15 + 20 i) and stays on top of
// the outline, which reaches exactly one pixel further on every side.
TEST_F(StartupTextTest, TheFacePassLiesOnTopOfAOnePixelOutline) {
  const char* lines[] = {"■ Vorn3rd 漢字", " -> Check System..."};
  for (const char* line : lines) VornApp::DrawStartupText(line);
  const std::vector<uint32_t> startup = Pixels(hwnd_);

  // The same lines drawn in white only, through GDI directly, on a second window.
  HWND plain = CreateWindowExA(0, "startup", "plain", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  HDC dc = GetDC(plain);
  HFONT font =
      CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
  ASSERT_NE(font, nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0xFFFFFF);
  for (int i = 0; i < 2; ++i)
    TextOutA(dc, 20, 15 + 20 * i, lines[i], static_cast<int>(strlen(lines[i])));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(plain, dc);
  const std::vector<uint32_t> face = Pixels(plain);
  DestroyWindow(plain);

  size_t white = 0;
  for (size_t i = 0; i < face.size(); ++i) {
    ASSERT_EQ(startup[i] == kWhite, face[i] == kWhite) << "pixel " << i % 640 << "," << i / 640;
    white += face[i] == kWhite;
  }
  EXPECT_GT(white, 20u);
  auto inked = [](uint32_t p) { return p != 0; };
  const std::vector<int> faceBox = Box(face, inked), allBox = Box(startup, inked);
  EXPECT_EQ(allBox[0], faceBox[0] - 1);
  EXPECT_EQ(allBox[1], faceBox[1] - 1);
  EXPECT_EQ(allBox[2], faceBox[2] + 1);
  EXPECT_EQ(allBox[3], faceBox[3] + 1);
  // What is not face is outline: violet, or violet blended towards the face or the black.
  for (uint32_t p : startup) {
    if (p == 0 || p == kWhite) continue;
    const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    ASSERT_GE(r, g) << std::hex << p;
    ASSERT_GE(b, g) << std::hex << p;
  }
}

// Without a Japanese font the lines are still kept; nothing is drawn and nothing breaks.
TEST_F(StartupTextTest, NoInstalledFontDrawsNoLines) {
  TempDir empty;
  platform::testing::UseFontDirectory(empty.Path().c_str());
  VornApp::DrawStartupText("■ Vorn");
  platform::testing::UseFontDirectory(nullptr);
  EXPECT_EQ(VornApp::GetStartupLineCount(), 1);
  std::vector<uint32_t> px;
  if (platform::testing::WindowGdiPixels(hwnd_, &px, nullptr, nullptr)) {
    for (uint32_t p : px) ASSERT_EQ(p, 0u);
  }
}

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
