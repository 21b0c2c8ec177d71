// VornFontSprite: a bitmap font drawn as sprites. Its glyphs lie in up to 256 sheet textures,
// each sheet with its own two-stage sprite batch (stage 0 the sheet, stage 1 an optional
// pattern texture), and a table of 10,754 glyph records, indexed directly by CodeToIndex, says
// where each character's cell lies and how wide it is.
//
// Fonts come from a ZFD file with its sheets in a ZAG archive, or are rendered with a GDI font
// for the characters of a VornFontBuffer. Drawing queues one quad per glyph into its sheet's
// batch; Rendering flushes every sheet and ResetBuffer empties the queues.
//
// The module list holds both font buffers and font sprites. Main thread only.
// Files: font_sprite.cpp (module, object, index), font_sprite_zfd.cpp, font_sprite_gdi.cpp
// (constructions), font_sprite_draw.cpp (drawing).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "platform/win32.h"

class VornFontBuffer;
class VornSprite;
class VornTexture;

// One glyph record, the same in memory and in ZFD files (little-endian).
struct VornFontGlyph {
  int32_t sheet;  // -1: no glyph
  int32_t left;   // the cell spans left <= x < right, top <= y < bottom
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t a;   // space before the black box (may be negative)
  uint32_t b;  // black-box width
  int32_t c;   // space after the black box (may be negative)
};
static_assert(sizeof(VornFontGlyph) == 32);

class VornFontSprite : public VornObject {
 public:
  static constexpr int32_t kMaxSheets = 256;
  static constexpr int32_t kGlyphCount = 10754;
  // Glyph records a ZFD file stores: indices 223 to 10,752.
  static constexpr int32_t kZfdFirstRecord = 223;
  static constexpr int32_t kZfdRecordCount = 10530;

  // Module start and stop (with the graphics device); Finalize releases buffers and fonts.
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();

  // ReleaseFontSprite.
  ~VornFontSprite() override;

  // Glyph index of a character code: -1 for no glyph; indices above 10,753 are no glyph too.
  virtual int32_t CodeToIndex(uint16_t code);
  static int32_t IndexOfCode(uint16_t code);
  // A valid texture stretched over every glyph through stage 1; null or invalid clears it.
  virtual void SetPatternTexture(VornTexture* texture);
  // A, B and C widths of the character at ch; 0 (nothing written) without a glyph index.
  virtual uint32_t GetCharInfo(const char* ch, int32_t* a, uint32_t* b, int32_t* c);
  virtual void GetFontSize(int32_t* out);
  // Fixed pitch: every character advances by the font size, a glyph shifted by its A width.
  virtual void DrawString(const char* text, int32_t x, int32_t y, float z, uint32_t colour);
  // Proportional: a glyph advances by B + 1.
  virtual void DrawStringProportional(const char* text, int32_t x, int32_t y, float z,
                                      uint32_t colour);
  // One character into dst; 0 without a glyph index, else its byte length (queued or not).
  virtual uint32_t DrawChar(const char* ch, const RECT* dst, float z, uint32_t colour);
  virtual uint32_t DrawCharRotate(const char* ch, const RECT* dst, float z, uint32_t colour,
                                  int32_t angle, int32_t centreX, int32_t centreY);
  virtual uint32_t DrawCharRotateXYZ(const char* ch, const RECT* dst, float z, uint32_t colour,
                                     int32_t angleX, int32_t angleY, int32_t angleZ);
  virtual uint32_t DrawCharQuad(const char* ch, const int32_t corners[4][2], float z,
                                uint32_t colour);
  virtual void Rendering();
  virtual void ResetBuffer();
  // Four i32 values (left, top, right, bottom), or null to clear.
  virtual void SetClipRect(const int32_t* rect);
  virtual int32_t GetStringWidth(const char* text);
  virtual int32_t GetStringWidthProportional(const char* text);

  // Read access for tests and tools.
  const VornFontGlyph& GetGlyph(int32_t index) const { return glyphs_[index]; }
  VornSprite* GetSheetSprite(int32_t sheet) const { return sprites_[sheet]; }
  int32_t GetSheetCount() const { return sheetCount_; }
  int32_t GetSheetWidth() const { return sheetWidth_; }
  int32_t GetSheetHeight() const { return sheetHeight_; }
  int32_t GetRowsPerSheet() const { return rowsPerSheet_; }
  VornTexture* GetPatternTexture() const { return pattern_; }

 private:
  friend VornFontSprite* CreateFontSprite(const char*, const char*, BOOL, uint32_t,
                                          VornProgressCallback);
  friend VornFontSprite* CreateFontSprite(VornFontBuffer*, uint32_t, BOOL, const char*, int32_t,
                                          BOOL, VornProgressCallback);
  VornFontSprite();

  // The record of a code when it has a glyph, else null; *index gets the glyph index.
  const VornFontGlyph* Record(uint16_t code, int32_t* index);
  // The one-character operations: 0 without a glyph index, else the character's byte length;
  // a glyph with a record is handed to draw with its sheet sprite, sources and stage count.
  uint32_t OneChar(const char* ch,
                   const std::function<void(VornSprite*, const RECT*, uint32_t)>& draw);
  // Fills the stage rectangles of a record; returns the stage count.
  uint32_t Sources(const VornFontGlyph& g, RECT sources[2]) const;
  void Layout(const char* text, int32_t x, int32_t y, float z, uint32_t colour, bool proportional);
  int32_t Measure(const char* text, bool proportional);
  // Creates the sheet sprites over the sheet textures, then sums and releases the textures.
  void FinishSheets(uint32_t maxSprites, VornProgressCallback callback);
  // Sums the sheet textures' byte sizes, releases them and frees the row fill arrays.
  uint32_t ReleaseSheets(VornProgressCallback callback);
  // The closing line of a finished construction.
  void LogComplete(uint32_t textureBytes);
  // Places one glyph of the GDI font on the newest sheet, opening sheets as needed.
  void PlaceGlyph(class VornFont* font, uint16_t code, int32_t index, BOOL alphaFormat,
                  VornProgressCallback callback);
  bool OpenSheet(BOOL alphaFormat);

  VornTexture* sheets_[kMaxSheets];
  VornSprite* sprites_[kMaxSheets];
  int32_t* rowFill_[kMaxSheets];
  VornTexture* pattern_;
  int32_t sheetWidth_;
  int32_t sheetHeight_;
  int32_t sheetCount_;
  int32_t rowsPerSheet_;
  int32_t fontSize_;
  int32_t patternWidth_;
  int32_t patternHeight_;
  bool tooWideLogged_ = false;
  VornFontGlyph glyphs_[kGlyphCount];
};

// A font from a ZFD file whose sheet images are entries of a ZAG archive.
VornFontSprite* CreateFontSprite(const char* zfdFile, const char* archive, BOOL alphaFormat,
                                 uint32_t maxSprites, VornProgressCallback callback);
// A font rendered with a GDI font for every character of the buffer.
VornFontSprite* CreateFontSprite(VornFontBuffer* buffer, uint32_t maxSprites, BOOL alphaFormat,
                                 const char* faceName, int32_t size, BOOL bold,
                                 VornProgressCallback callback);
