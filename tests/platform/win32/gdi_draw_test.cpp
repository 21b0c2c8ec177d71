// TextOutA into a window's client area, read back through the GDI test controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/gdi.h"
#include "platform/win32.h"
#include "window_fixture.h"

using namespace window_fixture;

namespace {

constexpr const char* kGothic = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
constexpr int kWidth = 320, kHeight = 120;

// A copy of the client area's pixels, row by row from the top, each as 0xRRGGBB.
struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // The smallest box holding every pixel that differs from `background` in the area.
  RECT Ink(RECT area, uint32_t background) const {
    // Starts inside out, so the first differing pixel sets all four sides: for the area {0, 0,
    // 320, 120} the box begins as {320, 120, 0, 0}. With no ink it stays that way, with left
    // greater than right.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (At(x, y) != background) {
          box.left = std::min<LONG>(box.left, x);
          box.top = std::min<LONG>(box.top, y);
          // Right and bottom are exclusive, so a single pixel at x = 40 gives left 40 and right
          // 41.
          box.right = std::max<LONG>(box.right, x + 1);
          box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
  }
};

// Holds a window, its device context and a selected 16-pixel font for each test, and releases them
// in reverse order.
class GdiDrawTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A popup without a border has a client area as large as the window, which lets the tests
    // compare it with kWidth and kHeight.
    hwnd_ = Create(WS_POPUP, 0, 0, kWidth, kHeight);
    ASSERT_NE(hwnd_, nullptr);
    dc_ = GetDC(hwnd_);
    ASSERT_NE(dc_, nullptr);
    font_ = CreateFontA(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                        CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, kGothic);
    ASSERT_NE(font_, nullptr);
    // The previous font is kept because it must be selected again before font_ is deleted.
    old_ = SelectObject(dc_, font_);
    ASSERT_TRUE(GetTextMetricsA(dc_, &tm_));
  }
  void TearDown() override {
    // A test that has released the context itself sets dc_ to null, and hwnd_ likewise after
    // destroying the window, so neither is released twice.
    if (dc_) {
      SelectObject(dc_, old_);
      ReleaseDC(hwnd_, dc_);
    }
    DeleteObject(font_);
    if (hwnd_) DestroyWindow(hwnd_);
    WindowTest::TearDown();
  }
  Picture Read() const {
    Picture p;
    EXPECT_TRUE(platform::testing::WindowGdiPixels(hwnd_, &p.pixels, &p.width, &p.height));
    return p;
  }
  // How far the pen moves for one character. GGO_METRICS fills in the metrics only, so no buffer
  // is passed.
  int Advance(UINT code) const {
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    GLYPHMETRICS gm{};
    GetGlyphOutlineA(dc_, code, GGO_METRICS, &gm, 0, nullptr, &identity);
    return gm.gmCellIncX;
  }

  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
  TEXTMETRICA tm_{};
};

TEST_F(GdiDrawTest, TransparentTextInksOnlyItsCellsInTheTextColour) {
  SetBkMode(dc_, TRANSPARENT);
  // The call returns the previous colour, which is black in a new context.
  EXPECT_EQ(SetTextColor(dc_, RGB(255, 0, 0)), 0u);
  ASSERT_TRUE(TextOutA(dc_, 40, 30, "\x8a\xbf", 2));  // one kanji
  const Picture p = Read();
  ASSERT_EQ(p.width, kWidth);
  ASSERT_EQ(p.height, kHeight);
  const RECT ink = p.Ink({0, 0, kWidth, kHeight}, 0);
  EXPECT_GE(ink.left, 40);
  // One extra pixel is allowed for smoothing at the cell's right edge.
  EXPECT_LE(ink.right, 40 + Advance(0x8ABF) + 1);
  EXPECT_GE(ink.top, 30);
  EXPECT_LE(ink.bottom, 30 + tm_.tmHeight);
  EXPECT_GT(ink.bottom - ink.top, tm_.tmHeight / 2);
  bool full = false;
  for (uint32_t px : p.pixels) {
    // RGB(255, 0, 0) is 0x0000FF as a colour value, but the pixels hold red in the top byte as
    // 0xFF0000. Swapped channels would therefore fail here.
    EXPECT_EQ(px & 0x00FFFF, 0u) << "only red moves from black towards red";
    full = full || px == 0xFF0000;
  }
  // Smoothed edges give partial reds; at least one pixel must have the full colour.
  EXPECT_TRUE(full);
}

TEST_F(GdiDrawTest, PenAdvancesByEachCharactersCellAndATrailingLeadByteEndsTheText) {
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(255, 255, 255));
  // "Aあ" in one call (top half) equals "A" and "あ" drawn one advance apart (bottom half).
  ASSERT_TRUE(TextOutA(dc_, 10, 5, "A\x82\xa0", 3));
  // The bottom half starts 60 rows lower, at 65 instead of 5, which is the offset the comparison
  // below uses.
  ASSERT_TRUE(TextOutA(dc_, 10, 65, "A", 1));
  ASSERT_TRUE(TextOutA(dc_, 10 + Advance('A'), 65, "\x82\xa0", 2));
  // A lead byte as the last byte is dropped, whatever follows it in memory.
  ASSERT_TRUE(TextOutA(dc_, 200, 5, "A\x82\xa0", 2));
  // Only "A" is drawn here, so the halves match only if the cut character left no ink.
  ASSERT_TRUE(TextOutA(dc_, 200, 65, "A", 1));
  const Picture p = Read();
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(p.At(x, y), p.At(x, y + 60)) << x << "," << y;
  // The area stops at x = 190 to keep out the second pair of texts, which starts at 200.
  EXPECT_LT(p.Ink({0, 0, 190, 60}, 0).right, 10 + Advance('A') + Advance(0x82A0) + 2);
}

TEST_F(GdiDrawTest, OpaqueModeFillsTheCellsWithTheBackground) {
  // The return value is the previous mode, so this also checks that a new context starts opaque.
  EXPECT_EQ(SetBkMode(dc_, OPAQUE), OPAQUE);
  SetTextColor(dc_, RGB(0, 0, 0));
  // Spaces have no ink, so whatever shows is the cell background, here the default white.
  ASSERT_TRUE(TextOutA(dc_, 20, 20, "  ", 2));
  const Picture p = Read();
  const RECT filled = p.Ink({0, 0, kWidth, kHeight}, 0);
  EXPECT_EQ(filled.left, 20);
  EXPECT_EQ(filled.top, 20);
  EXPECT_EQ(filled.right, 20 + 2 * Advance(' '));
  EXPECT_EQ(filled.bottom, 20 + tm_.tmHeight);
  EXPECT_EQ(p.At(20, 20), 0xFFFFFFu);
}

TEST_F(GdiDrawTest, TextOffTheClientAreaIsClippedAndDestroyedWindowsForgetTheirPixels) {
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, RGB(0, 255, 0));
  // Text that starts outside the client area still succeeds; just the pixels outside are dropped.
  EXPECT_TRUE(TextOutA(dc_, -5, -8, "W", 1));
  EXPECT_TRUE(TextOutA(dc_, kWidth - 4, kHeight - 6, "W", 1));
  const Picture p = Read();
  EXPECT_NE(p.At(0, 0) | p.At(1, 1) | p.At(2, 2) | p.At(3, 3), 0u) << "part of the first W shows";

  // Released by hand in the same order as TearDown, because the window has to be gone before the
  // checks below.
  SelectObject(dc_, old_);
  ReleaseDC(hwnd_, dc_);
  dc_ = nullptr;
  DestroyWindow(hwnd_);
  EXPECT_FALSE(platform::testing::WindowGdiPixels(hwnd_, nullptr, nullptr, nullptr));
  EXPECT_EQ(GetDC(hwnd_), nullptr);
  // Cleared last, since the two checks above need the old handle value.
  hwnd_ = nullptr;
}

}  // namespace
