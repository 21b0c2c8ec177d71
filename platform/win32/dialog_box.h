// The message box window: its picture, painted with the same installed Japanese font as GDI
// text (so that the system's Shift-JIS texts always draw), and its modal loop on the display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::dialog {

struct BoxButton {
  int id = 0;
  std::string label;
};

struct BoxRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// A painted box: its size, 0x00RRGGBB pixels, and where its text and buttons stand.
struct BoxPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  BoxRect text;
  std::vector<BoxRect> buttons;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The box's text: the GDI font at this character height, normal weight.
constexpr int kBoxCharHeight = 15;
constexpr uint32_t kBoxFace = 0xF0F0F0;
constexpr uint32_t kBoxText = 0x000000;

// Paints the box for a CP932 text (lines split at '\n') with its buttons, the one at `focus`
// outlined. False when no installed font can draw Japanese text.
bool PaintBox(const std::string& textCp932, const std::vector<BoxButton>& buttons, int focus,
              BoxPicture* out);

// Shows the box on the display until a button is chosen (click, Enter or Space on the focused
// one) or it is dismissed (Escape or the close button give `dismissId`, when not 0). Returns
// the id chosen; -1 when the box could not be shown (no display, no font).
int RunBox(const std::string& captionUtf8, const std::string& textCp932,
           const std::vector<BoxButton>& buttons, int defaultId, int dismissId);

}  // namespace platform::dialog
