// A small built-in 5 x 7 pixel font for the labels and digits of the generated pictures. The
// platform's text depends on the fonts a machine has; this one makes the same pixels
// everywhere. It knows the capital letters, the digits, the space and ! + - . / : ? (any other
// character draws as a blank cell).
#pragma once

#include <cstdint>
#include <string>

#include "tools/mkdata/paint.h"

namespace mkdata {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Whether the glyph of c has its pixel (column x, row y) set.
bool GlyphPixel(char c, int x, int y);

// Width in pixels of text drawn with the given cell scale: each character takes
// (5 + 1) * scaleX, less the trailing gap.
int TextWidth(const std::string& text, int scaleX);

// Draws text with its top left at (x, y) of the canvas, each font pixel a scaleX x scaleY
// block, with a one-block dark outline (outline alpha 0: none) so it reads on any ground.
void DrawText(Canvas* canvas, int x, int y, const std::string& text, int scaleX, int scaleY,
              Rgba ink, Rgba outline);

// The same, centred horizontally and vertically on (cx, cy).
void DrawTextCentred(Canvas* canvas, int cx, int cy, const std::string& text, int scaleX,
                     int scaleY, Rgba ink, Rgba outline);

}  // namespace mkdata
