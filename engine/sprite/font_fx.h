// VornFontFx: text animated character by character. A tagged Shift-JIS string is laid out into
// one VornFontFxChar per character or inline image; each carries a parameter block (offset,
// scale, angle, colour, work area) that three caller-supplied state functions animate. Every
// character runs through states 0, 1 and 2 and ends in state 3; each one starts `delay` later
// than the one before it. Glyphs are drawn through a VornFontSprite, images through a one-stage
// sprite batch of the effect's own (made by SetTexture).
//
// Tags: "[n]" line break, "[t:N]" image rectangle N (0 to 15), "[x:N]" / "[y:N]" move the pen;
// N is decimal with an optional minus or hexadecimal after 0x. A tag of more than 63 bytes does
// nothing; a "[" without its "]" ends the layout. One-byte characters become their full-width
// forms (a half-width kana joined with a following sound mark).
//
// Main thread only; the state functions are called synchronously. Files: font_fx.cpp (module,
// object, setters, states), font_fx_layout.cpp (layout), font_fx_draw.cpp (drawing).
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "platform/win32.h"

class VornFontSprite;
class VornSprite;
class VornTexture;

struct VornFontFxParam {
  float time;  // time spent in the current state
  float offsetX;
  float offsetY;
  float scaleX;  // about the character's centre; 1 = natural size
  float scaleY;
  int32_t angle;  // engine angle
  uint32_t colour;
  char character[4];  // the two Shift-JIS bytes and two zeros; four zeros for an image
  uint8_t work[64];   // free for the state functions
};

// A state function: nonzero ends the current state.
typedef int (*VornFontFxCallback)(VornFontFxParam* param);

class VornFontFxChar : public VornObject {
 public:
  int32_t kind = 0;  // 0 glyph, 1 image
  VornFontFxParam param{};
  int32_t state = 0;  // 0 to 3
  float stateStart = 0.0f;
  int32_t x = 0, y = 0;  // top-left corner from the layout
  int32_t image = -1;    // image rectangle number, -1 for a glyph
  int32_t height = 0;
  int32_t a = 0, b = 0, c = 0;
};

class VornFontFx : public VornObject {
 public:
  static constexpr int32_t kImageRects = 16;
  static constexpr int32_t kFinished = 3;

  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();

  // ReleaseFontFx.
  ~VornFontFx() override;

  // The table's one slot without an operation: takes three values and answers 0.
  virtual uint32_t Unused(uint32_t, uint32_t, uint32_t) { return 0; }
  // Frees the text copy and releases every character.
  virtual void ClearString();
  // Lays the text out in rect (null: the screen), appending characters.
  virtual void Layout(const char* text, const RECT* rect);
  // Sets a glyph character up at (x, y); returns its advance (A + B + C; the font size for a
  // character the font has no glyph for).
  virtual int32_t InitChar(VornFontFxChar* c, const char* ch, int32_t x, int32_t y, int32_t size);
  // Sets image n up, centred on a line of the size; returns its width.
  virtual int32_t InitImageChar(VornFontFxChar* c, int32_t n, int32_t x, int32_t y, int32_t size);
  virtual void SetDelay(float delay);
  virtual void SetTime(float time);
  // ClearString, then copies and lays out the text.
  virtual void SetString(const char* text, const RECT* rect);
  // A new image sprite (256 quads, one stage, blend 1) with the texture on its stage 0.
  virtual void SetTexture(VornTexture* texture);
  // Image rectangle n (0 to 15; others are ignored).
  virtual void SetImageRect(uint32_t n, const RECT* rect);
  // Runs at most one state function per character.
  virtual void Update();
  // Resets the font's and the image sprite's queues and queues every unfinished character.
  virtual void Draw();
  virtual void Rendering();
  // 1 when every character (of none) is in the state.
  virtual BOOL IsAllInState(int32_t state);
  // Every character in the state (0 to 2) goes to the next; no function is called.
  virtual void NextState(int32_t state);
  virtual void SetSpacing(int32_t spacing);
  virtual void SetLineSpacing(int32_t spacing);
  // Calls f on every character in state 0 and moves it to state 1.
  virtual void FinishFirstState(VornFontFxCallback f);
  // Every character back to state 0; colour and character stay. Returns 1.
  virtual uint32_t Reset();
  // Four i32 values (left, top, right, bottom), or null.
  virtual void SetClipRect(const int32_t* rect);

  VornObjectList& Chars() { return chars_; }
  VornSprite* GetImageSprite() const { return imageSprite_; }
  VornFontSprite* GetFont() const { return font_; }

 private:
  friend VornFontFx* CreateFontFx(VornFontSprite*, VornFontFxCallback, VornFontFxCallback,
                                  VornFontFxCallback);
  VornFontFx();
  VornFontFxChar* Append();
  // Applies the text between one tag's brackets: pen moves, line break or image.
  void ApplyTag(const char* tag, const RECT& rect, int32_t size, int32_t* penX, int32_t* penY);

  VornFontFxCallback functions_[3];
  VornFontSprite* font_;
  VornSprite* imageSprite_;
  RECT imageRects_[kImageRects];
  char* text_;
  float time_;
  float delay_;
  int32_t spacing_;
  int32_t lineSpacing_;
  VornObjectList chars_;
};

// An effect drawing with the font (one reference taken) and animated by the three state
// functions; null for a null font or when the object cannot be allocated.
VornFontFx* CreateFontFx(VornFontSprite* font, VornFontFxCallback state0, VornFontFxCallback state1,
                         VornFontFxCallback state2);
