// The font module: its list, the creator, the object's lifecycle and the GDI calls that measure
// and rasterise glyphs.
#include "engine/graphics/font.h"

#include <cstdint>
#include <new>

#include "engine/core/app.h"

namespace {

VornObjectList g_fonts;

// The face the engine's text is set in; only used to see whether any usable font exists.
constexpr const char* kSystemFace = "ＭＳ ゴシック";
constexpr uint32_t kPage = 4096;
// A glyph buffer side beyond this (64 MB of buffer) is a size no screen shows; it is refused
// like a failed allocation.
constexpr int64_t kLargestSide = 8192;

const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

unsigned IdOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

// ((size * 3) / 2)^2 bytes in whole pages, at least one page.
uint32_t GlyphBufferBytes(int32_t size) {
  const int64_t side = static_cast<int64_t>(size) * 3 / 2;
  if (side > kLargestSide || side < -kLargestSide) return 0;
  const uint64_t bytes = static_cast<uint64_t>(side * side);
  const uint64_t pages = bytes == 0 ? 1 : (bytes + kPage - 1) / kPage;
  return static_cast<uint32_t>(pages * kPage);
}

}  // namespace

uint8_t VornFontAlphaTable[17];

VornObjectList& VornFont::List() { return g_fonts; }

void VornFont::Initialize() {
  g_fonts.Init();
  for (int i = 0; i < 17; ++i) VornFontAlphaTable[i] = static_cast<uint8_t>(i * 15.9375);

  // Every menu and message of a program is text: without a font that covers Japanese it would
  // run with blank screens and no word of why.
  HFONT probe =
      CreateFontA(16, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, FIXED_PITCH | FF_MODERN, kSystemFace);
  if (probe) {
    DeleteObject(probe);
    return;
  }
  VornApp::Log("  エラー : 日本語を表示できるフォントがありません\n");
  VornApp::MessageBox(MB_ICONERROR, "Error",
                      "日本語を表示できるフォントが見つかりません。文字は表示されません。\n"
                      "日本語のゴシック体フォント (fonts-ipafont-gothic など) を"
                      "インストールしてください。");
}

void VornFont::Finalize() {
  VornApp::Log("\n============================================== Destroy Font\n");
  g_fonts.ReleaseAll();
}

VornFont::VornFont() = default;

VornFont::~VornFont() {
  VornApp::Log("● ReleaseFont  / ID [0x%08X]\n", IdOf(this));
  End();
  delete[] buffer_;
  buffer_ = nullptr;
  if (destination_) destination_->Release();
  destination_ = nullptr;
  if (font_) DeleteObject(font_);
  font_ = nullptr;
}

VornFont* CreateFont(const char* face, int32_t size, int32_t italic, int32_t bold,
                     VornProgressCallback callback) {
  auto* font = new (std::nothrow) VornFont();
  if (!font) return nullptr;
  VornApp::Log("○ CreateFont    / ID [0x%08X] / ", IdOf(font));
  font->SetDestination(kVornFontBackBuffer, nullptr);
  g_fonts.InsertEnd(font);

  const uint32_t bytes = GlyphBufferBytes(size);
  if (bytes) font->buffer_ = new (std::nothrow) uint8_t[bytes]();
  if (font->buffer_) font->bufferSize_ = bytes;
  if (callback) callback(0);

  font->font_ =
      CreateFontA(size, 0, 0, 0, bold ? 1000 : 0, italic ? 1 : 0, 0, 0, SHIFTJIS_CHARSET,
                  OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, face);
  if (!font->font_ || !font->buffer_) {
    VornApp::Log("エラー : フォントの生成に失敗\n");
    return font;
  }
  VornApp::Log("%u ByteUse / Complete!\n", static_cast<unsigned>(sizeof(VornFont)));
  return font;
}

uint32_t VornFont::Begin() {
  if (dc_) return 1;
  if (!font_ || !buffer_) return 0;
  HWND window = VornApp::GetWindowHandle();
  HDC dc = GetDC(window);
  if (!dc) return 0;
  HGDIOBJ previous = SelectObject(dc, font_);
  if (!previous) {
    ReleaseDC(window, dc);
    return 0;
  }
  dc_ = dc;
  window_ = window;
  previousFont_ = previous;
  GetTextMetricsA(dc_, &metrics_);
  return 1;
}

void VornFont::End() {
  if (!dc_) return;
  SelectObject(dc_, previousFont_);
  ReleaseDC(window_, dc_);
  dc_ = nullptr;
  window_ = nullptr;
  previousFont_ = nullptr;
}

uint32_t VornFont::GetGlyph(uint32_t code, GLYPHMETRICS* metrics, uint8_t** buffer, int32_t grey) {
  if (!dc_ || !buffer_ || !metrics) return 0;
  const UINT format = grey ? GGO_GRAY4_BITMAP : GGO_BITMAP;
  const DWORD size = GetGlyphOutlineA(dc_, code, format, metrics, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR || size == 0 || size > bufferSize_) return 0;
  if (GetGlyphOutlineA(dc_, code, format, metrics, bufferSize_, buffer_, &kIdentity) != size)
    return 0;
  if (buffer) *buffer = buffer_;
  return size;
}

uint32_t VornFont::GetCharWidths(uint32_t code, ABC* abc) {
  ABC widths{};
  GLYPHMETRICS metrics{};
  uint32_t blackBox = 0;
  if (dc_ && GetCharABCWidthsA(dc_, code, code, &widths) &&
      GetGlyphOutlineA(dc_, code, GGO_GRAY4_BITMAP, &metrics, 0, nullptr, &kIdentity) !=
          GDI_ERROR) {
    blackBox = metrics.gmBlackBoxX;
    if (widths.abcB < blackBox) widths.abcB = blackBox;
  } else {
    widths = ABC{};
  }
  if (abc) *abc = widths;
  return blackBox;
}
