// VornFont: a GDI font that draws Shift-JIS text straight into the pixels of the back buffer, a
// VornTexture or a VornSurface. GDI only rasterises and measures each glyph (GetGlyphOutlineA
// into the font's glyph buffer); the font locks the destination and copies the glyph itself,
// with one blitter per destination format. One-bit glyphs write only their set pixels, in the
// opaque text colour. Grey glyphs (17 levels) overwrite the whole glyph box of an ARGB texture
// or surface with the text colour and the coverage as alpha; other destinations get one-bit
// glyphs instead.
//
// Drawing happens between Begin (the main window's device context, the font selected, the text
// metrics read) and End. Nothing is cached: every character is rasterised on every call.
//
// Main thread only. The blit descriptors and the formatting buffer are module storage shared by
// every font, so the drawing operations are not re-entrant. Files: font.cpp (module, creator,
// lifecycle, GDI calls), font_target.cpp (destinations), font_blit.cpp (clipping, blitters),
// font_draw.cpp (characters and formatted text).
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"
#include "platform/d3d8.h"
#include "platform/win32.h"

// A rectangle of pixels handed to the blitters: right and bottom exclusive; pitch in bytes;
// bits points at the first byte of the whole picture (pixel (x, y) lies at bits + y * pitch +
// x * bytes a pixel).
struct VornBlitRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
  int32_t pitch;
  uint8_t* bits;
};

// Alpha of the grey levels 0-16: level * 15.9375, truncated. Built by VornFont::Initialize.
extern uint8_t VornFontAlphaTable[17];

// Destination kinds of VornFont::SetDestination.
enum : uint32_t {
  kVornFontBackBuffer = 0,
  kVornFontTexture = 1,
  kVornFontSurface = 2,
};

class VornFont : public VornObject {
 public:
  // Size of the formatting buffer: formatted text keeps at most 255 bytes.
  static constexpr int kTextSize = 256;

  // Module start (empties the list, builds the alpha table, and says clearly when no font that
  // can show Japanese text is installed) and stop (releases every listed font).
  static void Initialize();
  static void Finalize();
  static VornObjectList& List();

  // ReleaseFont: frees the glyph buffer, releases the destination, deletes the GDI font.
  ~VornFont() override;

  // Rasterises one character into the glyph buffer (grey: 0-16 a byte, else one bit a pixel),
  // fills the metrics and points *buffer at the glyph. Returns the glyph's byte size, or 0 when
  // there is nothing to draw (no context or font, a GDI error, a glyph larger than the buffer).
  virtual uint32_t GetGlyph(uint32_t code, GLYPHMETRICS* metrics, uint8_t** buffer, int32_t grey);
  // Locks / unlocks the destination. Lock: 1 with the first pixel and the pitch.
  virtual uint32_t LockTarget(void** bits, int32_t* pitch);
  virtual void UnlockTarget();

  // Glyph blitters: a one-bit source (bit 7 - c % 8 of byte c / 8 of a row) writes its set
  // pixels; a grey source (one byte a pixel, 0-16) writes every pixel of the box.
  virtual void BlitMono1555(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src);
  virtual void BlitMono565(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src);
  virtual void BlitMono4444(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src);
  virtual void BlitMono8888(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src);
  virtual void BlitAlpha4444(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src);
  virtual void BlitAlpha8888(uint32_t colour, const VornBlitRect& dst, const VornBlitRect& src);
  // Clips dst against (0, 0, width, height), moving src's edges by as much. 1 unless nothing
  // is left (an empty rectangle of zero width or height still gives 1).
  virtual uint32_t ClipRect(VornBlitRect* dst, VornBlitRect* src, int32_t width, int32_t height);

  // kind 0 back buffer, 1 texture, 2 surface (any other kind, or a null or mismatched object,
  // means the back buffer). Takes the destination's format and size and holds a reference to
  // the object; the alpha flag is set for ARGB textures and surfaces (A8R8G8B8, X8R8G8B8,
  // A4R4G4B4, X4R4G4B4).
  virtual void SetDestination(uint32_t kind, VornObject* object);
  // 1 when the main window's device context is taken and the font selected into it; 0 when
  // the font could not be created or no context is available (nothing can be drawn then).
  virtual uint32_t Begin();
  virtual void End();

  // One character with its glyph box's left edge at x and the text's top at y. Line feed,
  // tab, backspace, space and the full-width space draw nothing.
  virtual void DrawChar(int32_t x, int32_t y, uint32_t colour, uint32_t code);
  // The same with the grey glyph; one-bit when the alpha flag is clear.
  virtual void DrawCharAlpha(int32_t x, int32_t y, uint32_t colour, uint32_t code);

  // printf-style text with its top left at (x, y): returns the width of the last line (0 when
  // the destination cannot be locked). Characters advance by A + B + C; line feed starts a new
  // line tmHeight lower, tab advances 4 * tmHeight, backspace goes back tmHeight, a space
  // advances tmHeight / 2 and a full-width space tmHeight. Formatted text is cut to 255 bytes
  // on a character boundary; a lead byte before the end of the text ends it.
  static int32_t DrawTextFormat(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                const char* format, ...) __attribute__((format(printf, 5, 6)));
  // Grey glyphs; with the alpha flag clear the same text as DrawTextFormat.
  static int32_t DrawTextFormatAlpha(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                     const char* format, ...) __attribute__((format(printf, 5, 6)));
  // As the two above with characters advancing by B alone (A is not added).
  static int32_t DrawTextFormatPlain(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                     const char* format, ...) __attribute__((format(printf, 5, 6)));
  // With the alpha flag clear this draws as DrawTextFormat (A + B + C advances).
  static int32_t DrawTextFormatPlainAlpha(VornFont* font, int32_t x, int32_t y, uint32_t colour,
                                          const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  // The character's A, B and C widths, B raised to the black-box width when smaller. Returns
  // the black-box width (0, with all widths 0, when it cannot be measured).
  virtual uint32_t GetCharWidths(uint32_t code, ABC* abc);

  // The metrics Begin read (zero before the first Begin).
  const TEXTMETRICA& GetTextMetrics() const { return metrics_; }
  HFONT GetFontHandle() const { return font_; }
  uint32_t GetGlyphBufferSize() const { return bufferSize_; }
  uint32_t GetDestinationKind() const { return kind_; }
  VornObject* GetDestination() const { return destination_; }
  D3DFORMAT GetDestinationFormat() const { return format_; }
  int32_t GetDestinationWidth() const { return width_; }
  int32_t GetDestinationHeight() const { return height_; }
  uint32_t IsAlpha() const { return alpha_; }

 private:
  friend VornFont* CreateFont(const char* face, int32_t size, int32_t italic, int32_t bold,
                              VornProgressCallback callback);
  VornFont();

  // How each formatted operation draws: grey glyphs and B-only advances, or not.
  enum class FormatStyle { kNormal, kAlpha, kPlain, kPlainAlpha };
  // The body shared by the four formatted operations: formats the text and draws it in the
  // style; 0 for a null font.
  static int32_t DrawFormatted(VornFont* font, FormatStyle style, int32_t x, int32_t y,
                               uint32_t colour, const char* format, va_list args);
  // The walk shared by the formatted operations over already formatted text.
  int32_t DrawText(int32_t x, int32_t y, uint32_t colour, const char* text, bool grey, bool plain);
  // The body shared by DrawChar and DrawCharAlpha: locks, measures and draws one character.
  void DrawOneChar(int32_t x, int32_t y, uint32_t colour, uint32_t code, bool grey);
  // Rasterises and places one glyph at the pen, clips it and blits it by format.
  void DrawGlyph(int32_t x, int32_t y, uint32_t colour, uint32_t code, bool grey, uint8_t* bits,
                 int32_t pitch);

  HDC dc_ = nullptr;
  HWND window_ = nullptr;  // whose context dc_ is (the main window may go before End)
  HFONT font_ = nullptr;
  HGDIOBJ previousFont_ = nullptr;
  TEXTMETRICA metrics_{};
  uint8_t* buffer_ = nullptr;
  uint32_t bufferSize_ = 0;
  VornObject* destination_ = nullptr;
  D3DFORMAT format_ = D3DFMT_UNKNOWN;
  uint32_t kind_ = kVornFontBackBuffer;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t alpha_ = 0;
};

// A font of the face (code page 932) with a cell height of size pixels, weight 1000 when bold,
// Shift-JIS, fixed pitch and modern family, drawing into the back buffer; linked at the end of
// the font list. Always returns the font: when the GDI font or the glyph buffer cannot be made
// the font draws nothing. The callback (may be null) runs once, after the glyph buffer.
VornFont* CreateFont(const char* face, int32_t size, int32_t italic, int32_t bold,
                     VornProgressCallback callback);
