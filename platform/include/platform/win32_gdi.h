// GDI text: fonts, device contexts, text metrics, glyph bitmaps and text output.
//
// Fonts are TrueType/OpenType faces found through fontconfig and rasterised with FreeType. A
// face name arrives as code-page 932 bytes and is matched with the Japanese language preference,
// so every name ends on an installed Japanese font; when no installed font covers Japanese text,
// CreateFontA fails (null). Character codes are single bytes (< 0x100) or double-byte codes
// lead * 256 + trail of code page 932.
//
// Device contexts: GetDC(window) draws into the window's client area, GetDC(NULL) is the screen,
// which measures and rasterises like any other context but shows nothing it is given to draw.
// All functions may be called from any thread; the main thread is the intended caller.
#pragma once

#include "platform/win32_types.h"

// Font weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// Character sets.
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128

// Output and clipping precision, quality.
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4

// Pitch (low two bits) and family (high nibble) of CreateFontA.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means the font is NOT fixed pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// GetGlyphOutlineA formats.
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
#define GDI_ERROR 0xFFFFFFFFu

#define CLR_INVALID 0xFFFFFFFFu

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;

typedef struct _FIXED {
  WORD fract;
  SHORT value;
} FIXED;

// Transformation of the glyph outline: (x', y') = (eM11 x + eM21 y, eM12 x + eM22 y).
typedef struct _MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
} MAT2, *LPMAT2;

typedef struct _GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;  // black box's top left, from the pen on the baseline; y grows upwards
  SHORT gmCellIncX;
  SHORT gmCellIncY;
} GLYPHMETRICS, *LPGLYPHMETRICS;

typedef struct _ABC {
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *LPABC;

// cHeight > 0: cell height in pixels (tmHeight); < 0: character height (tmHeight minus
// tmInternalLeading); 0: a default size. Heights beyond 32767 either way give null. A weight of
// FW_SEMIBOLD or more on a face without a bold style emboldens the outlines; italic shears them.
// Width, escapement, orientation, underline, strike-out, precisions and quality are accepted and
// not used.
HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight,
                  DWORD bItalic, DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                  DWORD iOutPrecision, DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily,
                  LPCSTR pszFaceName);

// Selects a font into the context; returns the font selected before (a new context holds the
// system font), or null when either handle is not live.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
// Deletes a font. A font still selected into a context stays usable there until it is
// replaced; it is freed then.
BOOL DeleteObject(HGDIOBJ ho);

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm);

// GGO_METRICS fills only the metrics (returns 0). GGO_BITMAP: rows top-down, one bit a pixel
// (most significant first), each row padded to a DWORD: ((w + 31) / 32 * 4) * h bytes.
// GGO_GRAY4_BITMAP: one byte a pixel, levels 0-16, rows padded to a DWORD: ((w + 3) & ~3) * h.
// A glyph without ink has a 1x1 black box. With a null buffer or cjBuffer 0 the size is
// returned; a smaller buffer, an unknown format, a null MAT2 or metrics pointer give GDI_ERROR.
DWORD GetGlyphOutlineA(HDC hdc, UINT uChar, UINT fuFormat, LPGLYPHMETRICS lpgm, DWORD cjBuffer,
                       LPVOID pvBuffer, const MAT2* lpmat2);

// A + B + C = the advance; B is the black-box width (1 for a glyph without ink).
BOOL GetCharABCWidthsA(HDC hdc, UINT wFirst, UINT wLast, LPABC lpABC);

// Return the previous value (0 / CLR_INVALID for a handle that is not a live context).
int SetBkMode(HDC hdc, int mode);
COLORREF SetTextColor(HDC hdc, COLORREF color);

// Draws with the reference point at the top left of the text's first cell: the baseline lies
// tmAscent below y. Glyphs are anti-aliased. c is the length in bytes; a lead byte without its
// trail ends the text.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
