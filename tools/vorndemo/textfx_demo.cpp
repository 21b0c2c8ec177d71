// "textfx": a tagged line typed in by a text effect with the demo data's font
// ("demo\\fonts\\gothic24.zfd"): each character grows to full size over 8 time units, one
// character every 4 units, the time running 8 units a frame; an inline image (a red diamond)
// stands between the words and "[n]" starts the second line. The checks lay the line out again
// from the font's widths and, at the last frame, find ink in the box of every character that has
// grown to full size and none in the boxes of those that have not started.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/font_fx.h"
#include "engine/sprite/font_sprite.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF201828u;
constexpr const char* kText = "ひとつずつ[t:0]あらわれる[n]モジとABC123";
constexpr RECT kRect{40, 60, 600, 400};
constexpr int32_t kSpacing = 2;
constexpr float kDelay = 4.0f, kGrow = 8.0f, kTimePerFrame = 8.0f;
constexpr int32_t kImage = 24;  // the inline image's side
constexpr int32_t kBareX = 630, kBareY = 475;

VornFontSprite* font = nullptr;
VornFontFx* fx = nullptr;
VornTexture* diamond = nullptr;
int lastFrame = 0;

// State 0: grows to full size over kGrow, then ends. State 1: holds.
int Grow(VornFontFxParam* p) {
  const float s = std::min(1.0f, p->time / kGrow);
  p->scaleX = p->scaleY = s;
  return p->time >= kGrow;
}
int Hold(VornFontFxParam* p) {
  p->scaleX = p->scaleY = 1.0f;
  return 0;
}

bool MakeDiamond(std::string* error) {
  diamond = CreateTexture(32, 32, 1, nullptr);
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!diamond || diamond->GetFormat() != D3DFMT_A8R8G8B8 || !diamond->Lock(&bits, &pitch)) {
    *error = "no 32-bit texture for the image";
    return false;
  }
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const bool inside = std::abs(x - 12) + std::abs(y - 12) <= 11 && x < kImage && y < kImage;
      const uint32_t c = inside ? 0xFFE02020u : 0u;
      std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
    }
  diamond->Unlock();
  diamond->Update();
  return true;
}

bool Setup(std::string* error) {
  const std::string zfd = DataFile("demo\\fonts\\gothic24.zfd");
  const std::string archive = DataFile("demo\\fonts\\gothic24.dat");
  font = CreateFontSprite(zfd.c_str(), archive.c_str(), TRUE, 256, nullptr);
  if (!font || font->GetSheetCount() == 0) {
    *error = "no font from " + zfd + " (run mkdata into the data folder)";
    return false;
  }
  if (!MakeDiamond(error)) return false;
  fx = CreateFontFx(font, Grow, Hold, Hold);
  fx->SetTexture(diamond);
  const RECT image{0, 0, kImage, kImage};
  fx->SetImageRect(0, &image);
  fx->SetSpacing(kSpacing);
  fx->SetLineSpacing(6);
  fx->SetDelay(kDelay);
  fx->SetString(kText, &kRect);
  return true;
}

void Frame(int frame) {
  lastFrame = frame;
  fx->SetTime(kTimePerFrame * static_cast<float>(frame));
  fx->Update();
  fx->Draw();
  fx->Rendering();
}

bool Inked(const RECT& r) {
  for (int32_t y = r.top; y < r.bottom; ++y)
    for (int32_t x = r.left; x < r.right; ++x)
      if (BackBufferPixel(x, y) != (kClear & 0xFFFFFFu)) return true;
  return false;
}

// The boxes of the characters in layout order, from the font's widths: a glyph B wide at the pen
// + A, the image centred on the line, the pen moving by the advance + spacing; "[n]" goes down
// by the size + 2.
std::vector<RECT> Boxes() {
  int32_t size = 0;
  font->GetFontSize(&size);
  std::vector<RECT> boxes;
  int32_t x = kRect.left, y = kRect.top;
  for (const char* p = kText; *p;) {
    if (std::strncmp(p, "[t:0]", 5) == 0) {
      const int32_t top = y + (size - kImage) / 2;
      boxes.push_back({x, top, x + kImage, top + kImage});
      x += kImage + kSpacing;
      p += 5;
      continue;
    }
    if (std::strncmp(p, "[n]", 3) == 0) {
      x = kRect.left;
      y += size + 2;
      p += 3;
      continue;
    }
    char full[3] = {p[0], p[1], 0};
    int32_t step = 2;
    if (static_cast<uint8_t>(*p) < 0x80) {
      // Letters and digits are laid out in their full-width forms.
      const uint16_t code =
          static_cast<uint16_t>(*p >= 'A' && *p <= 'Z' ? 0x8260 + (*p - 'A') : 0x824F + (*p - '0'));
      full[0] = static_cast<char>(code >> 8);
      full[1] = static_cast<char>(code);
      step = 1;
    }
    int32_t a = 0, c = 0;
    uint32_t b = 0;
    font->GetCharInfo(full, &a, &b, &c);
    boxes.push_back({x, y, x + static_cast<int32_t>(b), y + size});
    x += a + static_cast<int32_t>(b) + c + kSpacing;
    p += step;
  }
  return boxes;
}

void Check(Problems* problems) {
  const std::vector<RECT> boxes = Boxes();
  if (boxes.size() != fx->Chars().GetCount())
    problems->push_back("the effect laid out " + std::to_string(fx->Chars().GetCount()) +
                        " characters, not " + std::to_string(boxes.size()));
  const float time = kTimePerFrame * static_cast<float>(lastFrame);
  int shown = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Character i started at time 4i; it is whole once it has grown for 8.
    const float own = time - kDelay * static_cast<float>(i);
    const std::string name = "character " + std::to_string(i);
    if (own >= kGrow + kTimePerFrame) {
      ++shown;
      if (!Inked(boxes[i])) problems->push_back(name + " has not appeared in its box");
    } else if (own < 0.0f && Inked(boxes[i])) {
      problems->push_back(name + " shows before its time");
    }
  }
  if (shown == 0) problems->push_back("no character has appeared yet");
  // Nothing left of the line or above it.
  if (Inked(RECT{kRect.left - 10, kRect.top, kRect.left - 1, kRect.top + 60}) ||
      Inked(RECT{kRect.left, kRect.top - 10, 400, kRect.top - 1}))
    problems->push_back("ink outside the text's rectangle");
  ExpectPixel(problems, "bare background", kBareX, kBareY, kClear & 0xFFFFFFu);
}

void Teardown() {
  if (fx) fx->Release();
  fx = nullptr;
  if (font) font->Release();
  font = nullptr;
  if (diamond) diamond->Release();
  diamond = nullptr;
}

}  // namespace

Demo TextFxDemo() { return {"textfx", kClear, Setup, Frame, Check, Teardown}; }

}  // namespace vorndemo
