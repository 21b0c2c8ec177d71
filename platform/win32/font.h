// Fonts behind GDI's HFONT: an installed face found through fontconfig, sized and rasterised
// with FreeType. Internal to platform/win32. Not thread-safe: the GDI layer calls all of this
// with its lock held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32_gdi.h"

namespace platform::gdi {

struct FontRequest {
  int height = 0;  // > 0 cell height, < 0 character height, 0 default
  int weight = 0;
  bool italic = false;
  BYTE charSet = SHIFTJIS_CHARSET;
  BYTE pitchAndFamily = 0;
  std::string faceUtf8;
};

// Where a face lives on disk.
struct FontFile {
  std::string path;
  int index = 0;
  bool fixedPitch = false;  // fontconfig spacing mono or dual (full-width = two half-widths)
};

// The installed font fontconfig picks for the name (with Japanese preferred); false when no
// installed scalable font covers Japanese text.
bool FindFontFile(const std::string& faceUtf8, bool fixedPitch, int weight, bool italic,
                  FontFile* out);

// Starts reading the system's font configuration on a thread of its own, so that the first font
// made does not wait for all of it; the system face's file is then opened there too.
void PrepareFontsInBackground();

// Opens the file's face for the first font made of it, in place of a face of another file opened
// so before (callable from any thread).
void OpenFaceAhead(const FontFile& file);

// Test control: look fonts up only in this folder (empty: the system's configuration).
void UseFontDirectory(const std::string& dir);

enum class GlyphMode { kMono, kGray };

// One rasterised glyph. pixels holds width x height bytes, rows top-down: 0/1 for kMono,
// 0-16 for kGray. A glyph without ink is 1x1 with a 0 pixel and origin (0, 0).
struct GlyphImage {
  int width = 1;
  int height = 1;
  int originX = 0;  // black box left, from the pen
  int originY = 0;  // black box top, above the baseline
  int advanceX = 0;
  int advanceY = 0;
  std::vector<uint8_t> pixels;
};

// 16.16 fixed-point transformation applied to the outline (identity when null).
struct GlyphTransform {
  long xx = 0x10000, xy = 0, yx = 0, yy = 0x10000;
};

class Font {
 public:
  // Null when no usable font is installed; the reason is written to stderr once.
  static std::unique_ptr<Font> Create(const FontRequest& request);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const TEXTMETRICA& Metrics() const { return metrics_; }
  // Rasterises a character code (single byte, or lead * 256 + trail); a code that is no
  // character of code page 932, or that the face lacks, draws the face's missing-glyph box.
  bool Render(unsigned code, GlyphMode mode, const GlyphTransform* transform, GlyphImage* out);

 private:
  bool RenderUncached(unsigned code, GlyphMode mode, const GlyphTransform* transform,
                      GlyphImage* out);
  Font() = default;
  bool Open(const FontRequest& request, const FontFile& file);
  int AdvancePixels(long units) const;

  struct FaceRec;
  std::unique_ptr<FaceRec> face_;
  TEXTMETRICA metrics_{};
  double scale_ = 0;  // pixels per font unit
  bool fixedPitch_ = false;
  long halfUnits_ = 0;  // advance of a half-width character in font units
  int halfPixels_ = 0;
  int emboldenPixels_ = 0;
  bool italic_ = false;
  // Untransformed glyphs already rasterised, by code and mode: text is drawn again and again
  // with the same few characters.
  std::unordered_map<unsigned, GlyphImage> cache_;
};

}  // namespace platform::gdi
