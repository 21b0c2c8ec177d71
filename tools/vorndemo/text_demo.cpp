// "text": Japanese lines drawn with glyph-sheet fonts. A font rendered from the installed gothic
// face for a buffer of kana, letters and digits; the same sheets and records written out as a
// ZFD file with its ZAG archive and loaded back; one line under a striped pattern texture and
// characters turned in the plane and in perspective. The checks take the screen rectangles of
// chosen characters from the layout rules: a fixed-pitch glyph lies at pen x + A, B + 2 wide and
// size + 2 high, and the pen advances by the size.
#include <cstring>
#include <string>

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/font_buffer.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/sprite.h"
#include "platform/win32_file.h"
#include "tools/vorndemo/demo.h"
#include "tools/zag/zag_writer.h"
#include "tools/zag/zfd_writer.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF102030u;
constexpr int32_t kSize = 24;
constexpr const char* kFace = "ＭＳ ゴシック";
constexpr const char* kZfdLine = "ゾーンのフォント ZFD 0123";
constexpr const char* kGdiLine = "ゴシックから作ったフォント";
constexpr const char* kPatternLine = "パターンつきの文字";
constexpr int32_t kLineX = 40;
constexpr int32_t kZfdY = 40, kGdiY = 100, kPatternY = 160;
constexpr int32_t kBareX = 620, kBareY = 460;

VornFontSprite* gdiFont = nullptr;
VornFontSprite* zfdFont = nullptr;
VornTexture* stripes = nullptr;

// Writes the GDI-built font's sheets into a ZAG archive and its records into a ZFD file.
bool WriteZfd(const std::string& zfd, const std::string& archive, std::string* error) {
  zagwriter::Archive pictures;
  zfdwriter::Font font(kSize, static_cast<uint32_t>(gdiFont->GetSheetWidth()),
                       static_cast<uint32_t>(gdiFont->GetSheetHeight()));
  for (int32_t s = 0; s < gdiFont->GetSheetCount(); ++s) {
    VornTexture* sheet = gdiFont->GetSheetSprite(s)->GetTexture(0);
    void* bits = nullptr;
    int32_t pitch = 0;
    if (!sheet || sheet->GetFormat() != D3DFMT_A8R8G8B8 || !sheet->Lock(&bits, &pitch)) {
      *error = "the rendered sheet cannot be read";
      return false;
    }
    zagwriter::Picture picture{
        static_cast<uint32_t>(sheet->GetWidth()), static_cast<uint32_t>(sheet->GetHeight()), {}};
    for (uint32_t y = 0; y < picture.height; ++y) {
      const uint8_t* row = static_cast<uint8_t*>(bits) + y * static_cast<uint32_t>(pitch);
      picture.bgra.insert(picture.bgra.end(), row, row + 4 * picture.width);
    }
    sheet->Unlock();
    const std::string name = "sheet" + std::to_string(s);
    pictures.AddPicture(name, picture, 1);
    font.AddSheet(name);
  }
  for (int32_t i = 0; i < VornFontSprite::kGlyphCount; ++i) {
    const VornFontGlyph& g = gdiFont->GetGlyph(i);
    font.SetGlyph(i, zfdwriter::Glyph{g.sheet, g.left, g.top, g.right, g.bottom, g.a, g.b, g.c});
  }
  if (!pictures.WriteFile(archive) || !font.WriteFile(zfd)) {
    *error = "the ZFD font cannot be written to " + zfd;
    return false;
  }
  return true;
}

bool Setup(std::string* error) {
  VornFontBuffer* buffer = CreateFontBuffer(static_cast<const char*>(nullptr));
  buffer->AddKanaSet();
  buffer->AddAlphabetSet();
  buffer->AddNumberSet();
  buffer->AddBuffer("ーのフォント作文字回",
                    static_cast<uint32_t>(std::strlen("ーのフォント作文字回")));
  buffer->Compact();
  gdiFont = CreateFontSprite(buffer, 256, TRUE, kFace, kSize, FALSE, nullptr);
  buffer->Release();
  if (gdiFont->GetSheetCount() == 0) {
    *error = "no sheets were rendered";
    return false;
  }
  // The files go beside the executable: the engine's spelling for loading, the disk's for writing.
  const std::string folder = VornApp::GetExeDirectory();
  const std::string zfd = folder + "\\vorndemo_text.zfd", archive = folder + "\\vorndemo_text.dat";
  std::string zfdOnDisk, archiveOnDisk;
  if (!platform::NativePath(zfd.c_str(), false, &zfdOnDisk) ||
      !platform::NativePath(archive.c_str(), false, &archiveOnDisk)) {
    *error = "no folder for the ZFD font";
    return false;
  }
  if (!WriteZfd(zfdOnDisk, archiveOnDisk, error)) return false;
  zfdFont = CreateFontSprite(zfd.c_str(), archive.c_str(), TRUE, 256, nullptr);
  if (zfdFont->GetSheetCount() != gdiFont->GetSheetCount()) {
    *error = "the ZFD font did not load its sheets";
    return false;
  }
  stripes = CreateTexture(16, 16, 1, nullptr);
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!stripes || !stripes->Lock(&bits, &pitch)) {
    *error = "no pattern texture";
    return false;
  }
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) {
      const uint32_t c = (y / 4) % 2 ? 0xFFFF8040u : 0xFF40C0FFu;
      std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
    }
  stripes->Unlock();
  stripes->Update();
  return true;
}

void Frame(int frame) {
  for (VornFontSprite* f : {zfdFont, gdiFont}) f->ResetBuffer();
  zfdFont->SetPatternTexture(nullptr);
  zfdFont->DrawString(kZfdLine, kLineX, kZfdY, 0.0f, 0xFFFFFFFF);
  gdiFont->DrawString(kGdiLine, kLineX, kGdiY, 0.0f, 0xFFFFE080);
  zfdFont->Rendering();
  gdiFont->Rendering();

  zfdFont->ResetBuffer();
  gdiFont->ResetBuffer();
  // The pattern's colour times the glyph's through stage 1, for this line only.
  VornGraphics::SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  VornGraphics::SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  VornGraphics::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  gdiFont->SetPatternTexture(stripes);
  gdiFont->DrawStringProportional(kPatternLine, kLineX, kPatternY, 0.0f, 0xFFFFFFFF);
  gdiFont->Rendering();
  gdiFont->ResetBuffer();
  gdiFont->SetPatternTexture(nullptr);
  VornGraphics::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  const RECT turned{100, 260, 148, 308};
  gdiFont->DrawCharRotate("回", &turned, 0.0f, 0xFF80FF80u, frame * 400, 24, 24);
  const RECT tilted{200, 260, 248, 308};
  gdiFont->DrawCharRotateXYZ("字", &tilted, 0.0f, 0xFFFF80FFu, frame * 300, 2000, 0);
  zfdFont->DrawChar("あ", &tilted, 0.0f, 0xFFFFFFFF);
  gdiFont->Rendering();
  zfdFont->Rendering();
}

// Whether any pixel of the rectangle differs from the background.
bool Inked(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x)
      if (BackBufferPixel(x, y) != (kClear & 0xFFFFFF)) return true;
  return false;
}

// The fixed-pitch rectangle of character k (all two-byte, none a space) of a line.
void CheckCharacter(Problems* problems, VornFontSprite* font, const char* line, int k, int32_t y,
                    const char* what) {
  const char* ch = line + 2 * k;
  int32_t a = 0;
  uint32_t b = 0;
  font->GetCharInfo(ch, &a, &b, nullptr);
  const int32_t left = kLineX + k * kSize + a;
  if (!Inked(left, y, left + static_cast<int32_t>(b) + 2, y + kSize + 2))
    problems->push_back(std::string("no ink in the rectangle of ") + what);
}

void Check(Problems* problems) {
  CheckCharacter(problems, zfdFont, kZfdLine, 0, kZfdY, "the first ZFD character");
  CheckCharacter(problems, zfdFont, kZfdLine, 3, kZfdY, "the fourth ZFD character");
  CheckCharacter(problems, gdiFont, kGdiLine, 5, kGdiY, "the sixth GDI character");
  // Nothing above the first line or left of the lines.
  if (Inked(kLineX - 8, kZfdY, kLineX - 1, kPatternY + kSize))
    problems->push_back("ink left of the lines");
  if (Inked(kLineX, kZfdY - 10, 600, kZfdY - 1)) problems->push_back("ink above the first line");
  // The ZFD line ends at its last advance: the pen stops at x + width.
  const int32_t end = kLineX + zfdFont->GetStringWidth(kZfdLine);
  if (Inked(end + 2, kZfdY, end + 40, kZfdY + kSize))
    problems->push_back("ink after the end of the ZFD line");
  // The patterned line shows both stripe colours (0xFF8040 and 0x40C0FF times white ink).
  bool orange = false, blue = false;
  for (int32_t y = kPatternY; y < kPatternY + kSize + 2; ++y)
    for (int32_t x = kLineX; x < kLineX + 200; ++x) {
      orange = orange || BackBufferPixel(x, y) == 0xFF8040u;
      blue = blue || BackBufferPixel(x, y) == 0x40C0FFu;
    }
  if (!orange || !blue) problems->push_back("the patterned line lacks a stripe colour");
  if (!Inked(96, 256, 152, 312)) problems->push_back("no turned character");
  ExpectPixel(problems, "bare background", kBareX, kBareY, kClear & 0xFFFFFF);
}

void Teardown() {
  for (VornFontSprite** f : {&gdiFont, &zfdFont})
    if (*f) (*f)->Release(), *f = nullptr;
  if (stripes) stripes->Release();
  stripes = nullptr;
}

}  // namespace

Demo TextDemo() { return Demo{"text", kClear, Setup, Frame, Check, Teardown}; }

}  // namespace vorndemo
