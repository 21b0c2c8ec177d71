// Laying a tagged text out into characters.
#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/core/sjis.h"
#include "engine/sprite/font_fx.h"
#include "engine/sprite/font_sprite.h"

namespace {

// The longest text between a tag's brackets.
constexpr size_t kMaxTag = 63;

}  // namespace

VornFontFxChar* VornFontFx::Append() {
  auto* c = new VornFontFxChar();
  chars_.InsertEnd(c);
  return c;
}

int32_t VornFontFx::InitChar(VornFontFxChar* c, const char* ch, int32_t x, int32_t y,
                             int32_t size) {
  c->x = x;
  c->y = y;
  c->height = size;
  c->state = 0;
  c->stateStart = 0.0f;
  c->image = -1;
  int32_t a = 0, cWidth = 0;
  uint32_t b = 0;
  const bool known = font_->GetCharInfo(ch, &a, &b, &cWidth) != 0;
  // A character the font has no glyph for shows nothing and advances by the font size.
  c->a = known ? a : 0;
  c->b = known ? static_cast<int32_t>(b) : 0;
  c->c = known ? cWidth : 0;
  c->kind = 0;
  std::memset(&c->param, 0, sizeof c->param);
  c->param.colour = 0xFFFFFFFFu;
  c->param.character[0] = ch[0];
  c->param.character[1] = ch[0] ? ch[1] : 0;
  return known ? c->a + c->b + c->c : size;
}

int32_t VornFontFx::InitImageChar(VornFontFxChar* c, int32_t n, int32_t x, int32_t y,
                                  int32_t size) {
  const RECT& r = imageRects_[n];
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  c->image = n;
  c->state = 0;
  c->stateStart = 0.0f;
  c->x = x;
  c->height = h;
  c->y = y + (size - h) / 2;
  c->b = w;
  c->a = 0;
  c->c = 0;
  c->kind = 1;
  std::memset(&c->param, 0, sizeof c->param);
  c->param.colour = 0xFFFFFFFFu;
  return w;
}

void VornFontFx::ApplyTag(const char* tag, const RECT& rect, int32_t size, int32_t* penX,
                          int32_t* penY) {
  int32_t number = 0;
  // The number starts after the tag's letter and its separator.
  if (std::strlen(tag) >= 2) VornText::ParseHex(tag + 2, &number);
  switch (tag[0]) {
    case 'n':
      *penX = rect.left;
      *penY += size + 2;
      break;
    case 't': {
      if (number < 0 || number >= kImageRects) break;
      VornFontFxChar* c = Append();
      *penX += InitImageChar(c, number, *penX, *penY, size) + spacing_;
      if (*penX < rect.right) break;
      *penX = rect.left;
      *penY += lineSpacing_ + size;
      // Below the bottom the image keeps its place and the text goes on from the new pen.
      if (*penY < rect.bottom) *penX += InitImageChar(c, number, *penX, *penY, size) + spacing_;
      break;
    }
    case 'x': *penX += number; break;
    case 'y': *penY += number; break;
    default: break;
  }
}

void VornFontFx::Layout(const char* text, const RECT* rect) {
  if (!text) return;
  RECT r{};
  if (rect) {
    r = *rect;
  } else {
    int32_t w = 0, h = 0;
    VornApp::GetScreenSize(&w, &h);
    r = RECT{0, 0, w, h};
  }
  int32_t size = 0;
  font_->GetFontSize(&size);
  int32_t penX = r.left, penY = r.top;
  // One glyph at the pen, wrapped to the next line when it reaches the right edge; false when
  // the wrap falls below the bottom (the glyph then stays where it was first put).
  auto place = [&](const char* ch) {
    VornFontFxChar* c = Append();
    penX += InitChar(c, ch, penX, penY, size) + spacing_;
    if (penX < r.right) return true;
    penX = r.left;
    penY += lineSpacing_ + size;
    if (penY >= r.bottom) return false;
    penX += InitChar(c, ch, penX, penY, size) + spacing_;
    return true;
  };
  const char* p = text;
  while (*p) {
    const auto b = static_cast<uint8_t>(*p);
    if (VornText::IsLeadByte(b)) {
      // A lead byte before the terminator pairs with it and ends the text.
      const bool last = p[1] == 0;
      if (!place(p) || last) return;
      p += 2;
      continue;
    }
    if (b == '[') {
      // The closing bracket is searched character by character: a trail byte never closes.
      const char* q = p + 1;
      while (*q && *q != ']') q += (VornText::IsLeadByte(static_cast<uint8_t>(*q)) && q[1]) ? 2 : 1;
      if (!*q) return;
      const size_t length = static_cast<size_t>(q - (p + 1));
      if (length <= kMaxTag) {
        char tag[kMaxTag + 1];
        std::memcpy(tag, p + 1, length);
        tag[length] = '\0';
        ApplyTag(tag, r, size, &penX, &penY);
      }
      p = q + 1;
      continue;
    }
    char full[3];
    const uint32_t used = VornText::HalfToFullWidth(p, full);
    if (!place(full)) return;
    p += used;
  }
}
