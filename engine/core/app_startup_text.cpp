// Drawing of the stored start-up lines on the main window: each line is outlined by eight passes
// in violet around it, then drawn once in white on top.
#include <cstring>

#include "engine/core/app_state.h"
#include "platform/win32.h"

namespace vorn_app {
namespace {

constexpr const char* kStartupFace = "ＭＳ ゴシック";
constexpr COLORREF kOutline = 0xA080F0;
constexpr COLORREF kFace = 0xFFFFFF;
constexpr int kOffsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                {1, 0},   {-1, 1}, {0, 1},  {1, 1}};

}  // namespace

void DrawStartupLines() {
  HWND window = S().window;
  HDC dc = GetDC(window);
  if (!dc) return;
  HFONT font =
      CreateFontA(15, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kStartupFace);
  if (!font) {
    // Without a font the lines cannot be shown; say why instead of leaving the window empty.
    VornApp::Log("× CreateFont    / [%s] / no installed font\n", kStartupFace);
    ReleaseDC(window, dc);
    return;
  }
  HGDIOBJ previous = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < S().startupCount; ++i) {
    const char* line = S().startupLines[i];
    const int length = static_cast<int>(strnlen(line, VornApp::kStartupLineSize));
    const int x = 20, y = 15 + 20 * i;
    SetTextColor(dc, kOutline);
    for (const auto& d : kOffsets) TextOutA(dc, x + d[0], y + d[1], line, length);
    SetTextColor(dc, kFace);
    TextOutA(dc, x, y, line, length);
  }
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(window, dc);
}

}  // namespace vorn_app
