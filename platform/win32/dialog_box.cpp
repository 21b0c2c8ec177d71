// The message box window. SDL's own message box draws with the X server's core fonts, which
// hold no Japanese glyphs on a machine set up with this system's packages alone; this box draws
// its text with the installed font that GDI text uses, so whatever a program's text reads, the
// box shows it.
#include "platform/win32/dialog_box.h"

#include <SDL.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/win32_text.h"
#include "platform/win32/font.h"
#include "platform/win32/gdi_objects.h"
#include "platform/win32/window_internal.h"

namespace platform::dialog {
namespace {

constexpr int kMargin = 16;
constexpr int kGap = 8;
constexpr int kMinWidth = 200;
// Colours are 0xRRGGBB, the layout that Show hands to SDL as RGB888.
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr uint32_t kFocusEdge = 0x0078D7;

// The character codes of one CP932 line: single bytes, or lead * 256 + trail.
std::vector<unsigned> Codes(const std::string& line) {
  std::vector<unsigned> codes;
  for (size_t i = 0; i < line.size(); ++i) {
    const auto b = static_cast<uint8_t>(line[i]);
    // The bytes 0x82 0xA0 become the one code 0x82A0. A lead byte at the very end of the line has
    // no trail byte and is kept as a single code, so nothing is read past the end.
    if (platform::IsCp932LeadByte(b) && i + 1 < line.size()) {
      codes.push_back(b * 256u + static_cast<uint8_t>(line[i + 1]));
      ++i;
    } else {
      codes.push_back(b);
    }
  }
  return codes;
}

// Returns at least one line, even for empty text, and a trailing line feed adds an empty one.
// Splitting by bytes is sound because a CP932 trail byte is never below 0x40 and so cannot be a
// line feed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back() += c;
  }
  return lines;
}

// Blends each 8-bit channel separately, with level16 from 0 (under unchanged) to 16. The 8 rounds
// to nearest for rising values: from 0 towards 255 at level 8 gives (2040 + 8) / 16 = 128. A level
// outside 0..16 could spill into the next channel.
uint32_t Mix(uint32_t under, uint32_t over, int level16) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int u = static_cast<int>((under >> shift) & 0xFF);
    const int o = static_cast<int>((over >> shift) & 0xFF);
    out |= static_cast<uint32_t>(u + ((o - u) * level16 + 8) / 16) << shift;
  }
  return out;
}

// Borrows the font, which must outlive the painter.
class Painter {
 public:
  explicit Painter(gdi::Font* font) : font_(font) {}

  int Width(const std::string& line) {
    int w = 0;
    gdi::GlyphImage g;
    for (unsigned code : Codes(line))
      if (font_->Render(code, gdi::GlyphMode::kGray, nullptr, &g)) w += g.advanceX;
    return w;
  }

  void Text(BoxPicture* pic, int x, int top, const std::string& line, uint32_t colour) {
    const int baseline = top + font_->Metrics().tmAscent;
    gdi::GlyphImage g;
    for (unsigned code : Codes(line)) {
      if (!font_->Render(code, gdi::GlyphMode::kGray, nullptr, &g)) continue;
      for (int gy = 0; gy < g.height; ++gy) {
        // originY is the distance from the baseline up to the glyph's top row, so glyphs of
        // different heights share one baseline.
        const int y = baseline - g.originY + gy;
        if (y < 0 || y >= pic->height) continue;
        for (int gx = 0; gx < g.width; ++gx) {
          const int px = x + g.originX + gx;
          const int level = g.pixels[static_cast<size_t>(gy) * g.width + gx];
          if (px < 0 || px >= pic->width || level == 0) continue;
          uint32_t& dst = pic->pixels[static_cast<size_t>(y) * pic->width + px];
          dst = Mix(dst, colour, std::min(level, 16));
        }
      }
      x += g.advanceX;
    }
  }

 private:
  gdi::Font* font_;
};

// Clips to the picture, so rectangles may reach outside it or be empty.
void Fill(BoxPicture* pic, const BoxRect& r, uint32_t colour) {
  for (int y = std::max(0, r.y); y < std::min(pic->height, r.y + r.h); ++y)
    for (int x = std::max(0, r.x); x < std::min(pic->width, r.x + r.w); ++x)
      pic->pixels[static_cast<size_t>(y) * pic->width + x] = colour;
}

// The four strips lie inside r, so a thicker focus frame does not change the button's size or its
// click area.
void Frame(BoxPicture* pic, const BoxRect& r, int thickness, uint32_t colour) {
  Fill(pic, {r.x, r.y, r.w, thickness}, colour);
  Fill(pic, {r.x, r.y + r.h - thickness, r.w, thickness}, colour);
  Fill(pic, {r.x, r.y, thickness, r.h}, colour);
  Fill(pic, {r.x + r.w - thickness, r.y, thickness, r.h}, colour);
}

}  // namespace

// Measures everything first, sizes the picture from that, then paints text and buttons. Returns
// false, leaving out untouched, when no font can be created. The rectangles in out->buttons follow
// the order of buttons, which RunBox relies on to map a click to an id.
bool PaintBox(const std::string& textCp932, const std::vector<BoxButton>& buttons, int focus,
              BoxPicture* out) {
  std::lock_guard<std::mutex> hold(gdi::Lock());
  gdi::FontRequest request;
  request.height = -kBoxCharHeight;
  request.weight = FW_NORMAL;
  // Declared after the lock guard and so destroyed before it: the font is released while the lock
  // is still held.
  std::unique_ptr<gdi::Font> font = gdi::Font::Create(request);
  if (!font) return false;
  Painter painter(font.get());
  const int lineHeight = static_cast<int>(font->Metrics().tmHeight) + 2;

  const std::vector<std::string> lines = Lines(textCp932);
  int textWidth = 0;
  for (const std::string& line : lines) textWidth = std::max(textWidth, painter.Width(line));
  const int textHeight = lineHeight * static_cast<int>(lines.size());

  const int buttonHeight = static_cast<int>(font->Metrics().tmHeight) + 12;
  std::vector<int> buttonWidths;
  int buttonsWidth = 0;
  for (const BoxButton& b : buttons) {
    // Twelve pixels of padding on each side, but at least 80 in all: a 40-pixel label gives 80, a
    // 70-pixel label 94.
    buttonWidths.push_back(std::max(80, painter.Width(b.label) + 24));
    buttonsWidth += buttonWidths.back();
  }
  // The check matters because size() is unsigned and 0 - 1 would wrap around.
  if (!buttons.empty()) buttonsWidth += kGap * static_cast<int>(buttons.size() - 1);

  // For text 300 wide and two 80-pixel buttons, buttonsWidth is 168 and the box is max(200, 332,
  // 200) = 332 wide.
  out->width = std::max({kMinWidth, textWidth + 2 * kMargin, buttonsWidth + 2 * kMargin});
  out->height = kMargin + textHeight + kMargin + buttonHeight + kMargin;
  // Repaints every pixel, so no trace of the previous focus frame is left when the focus moves.
  out->pixels.assign(static_cast<size_t>(out->width) * out->height, kBoxFace);
  out->text = BoxRect{kMargin, kMargin, textWidth, textHeight};
  for (size_t i = 0; i < lines.size(); ++i)
    painter.Text(out, kMargin, kMargin + static_cast<int>(i) * lineHeight, lines[i], kBoxText);

  out->buttons.clear();
  // The row is aligned to the right margin: in a 332-pixel box with two 80-pixel buttons it starts
  // at 148, and the second button ends at 316.
  int x = out->width - kMargin - buttonsWidth;
  const int y = out->height - kMargin - buttonHeight;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const BoxRect r{x, y, buttonWidths[i], buttonHeight};
    out->buttons.push_back(r);
    Fill(out, r, kButtonFace);
    const bool focused = static_cast<int>(i) == focus;
    Frame(out, r, focused ? 2 : 1, focused ? kFocusEdge : kButtonEdge);
    const int labelWidth = painter.Width(buttons[i].label);
    // lineHeight - 2 is the bare font height, so the label starts 6 pixels below the button's top.
    painter.Text(out, r.x + (r.w - labelWidth) / 2, r.y + (r.h - lineHeight + 2) / 2,
                 buttons[i].label, kBoxText);
    x += r.w + kGap;
  }
  return true;
}

namespace {

void Show(SDL_Window* window, const BoxPicture& pic) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // The window may have come out smaller or larger than the picture; copying only the common area
  // keeps both buffers within bounds.
  SDL_ConvertPixels(std::min(pic.width, surface->w), std::min(pic.height, surface->h),
                    SDL_PIXELFORMAT_RGB888, pic.pixels.data(), pic.width * 4,
                    surface->format->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

}  // namespace

// Returns the id of the chosen button, or -1 when the box could not be shown, on which ShowBox
// turns to SDL's box. Button ids must therefore not be negative; the loop would also keep waiting
// on such an id.
int RunBox(const std::string& captionUtf8, const std::string& textCp932,
           const std::vector<BoxButton>& buttons, int defaultId, int dismissId) {
  if (buttons.empty() || !platform::HasDisplay()) return -1;
  int focus = 0;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].id == defaultId) focus = static_cast<int>(i);
  BoxPicture pic;
  if (!PaintBox(textCp932, buttons, focus, &pic)) return -1;
  SDL_Window* window =
      SDL_CreateWindow(captionUtf8.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       pic.width, pic.height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!window) return -1;
  const Uint32 id = SDL_GetWindowID(window);
  SDL_RaiseWindow(window);
  Show(window, pic);

  // Events of other windows wait in the queue for the program's own loop, as they would behind
  // a modal box.
  std::vector<SDL_Event> others;
  int chosen = -1;
  auto refocus = [&](int to) {
    // Adding the count first keeps the remainder from going negative: with two buttons, Left from
    // index 0 gives (-1 + 2) % 2 = 1.
    focus = (to + static_cast<int>(buttons.size())) % static_cast<int>(buttons.size());
    if (PaintBox(textCp932, buttons, focus, &pic)) Show(window, pic);
  };
  while (chosen < 0) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, 100)) continue;
    // In the cases below, continue drops an event that belonged to this box, while break falls
    // through to others.push_back and keeps it for the program.
    switch (e.type) {
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID != id) break;
        // The release chooses the button, wherever the press took place.
        if (e.button.button == SDL_BUTTON_LEFT)
          for (size_t i = 0; i < pic.buttons.size(); ++i)
            if (pic.buttons[i].Contains(e.button.x, e.button.y)) chosen = buttons[i].id;
        continue;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEMOTION:
        if (e.type == SDL_MOUSEMOTION ? e.motion.windowID == id : e.button.windowID == id) continue;
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID != id) break;
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_SPACE: chosen = buttons[focus].id; break;
          case SDLK_ESCAPE:
            // With a dismissId of 0, as for a Yes/No box, Escape does nothing and a button must be
            // chosen.
            if (dismissId != 0) chosen = dismissId;
            break;
          case SDLK_TAB:
          case SDLK_RIGHT: refocus(focus + 1); break;
          case SDLK_LEFT: refocus(focus - 1); break;
          default: break;
        }
        continue;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        if ((e.type == SDL_KEYUP ? e.key.windowID : e.text.windowID) == id) continue;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && dismissId != 0) chosen = dismissId;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Show(window, pic);
        continue;
      // Events not tied to this box, such as SDL_QUIT, are kept as well and do not end it.
      default: break;
    }
    others.push_back(e);
  }
  SDL_DestroyWindow(window);
  // Put back only after the loop, which would otherwise fetch the same events again and again.
  // They keep their order among themselves but go behind whatever is queued by now.
  for (SDL_Event& e : others) SDL_PushEvent(&e);
  return chosen;
}

}  // namespace platform::dialog
