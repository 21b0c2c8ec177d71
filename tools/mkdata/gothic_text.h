// Japanese words on the generated pictures, drawn with the platform's GDI text and the gothic
// face the game itself draws with ("ＭＳ ゴシック", which the platform matches to the installed
// Japanese gothic font), bold. Text is Shift-JIS (this folder's literals are compiled to CP932);
// '\n' starts a new line. Glyphs are anti-aliased and outlined so they read on any ground.
#pragma once

#include <string>

#include "tools/mkdata/paint.h"

namespace mkdata {

// Width and height in pixels of the text's widest line and of all its lines at a cell height of
// `height` pixels; 0, 0 when no font can be made.
void GothicTextSize(const std::string& sjis, int height, int* width, int* lines);

// Draws the text centred on (cx, cy) of the canvas, each line centred, with a one-pixel outline
// (outline alpha 0: none).
void DrawGothicText(Canvas* canvas, int cx, int cy, const std::string& sjis, int height, Rgba ink,
                    Rgba outline);

// The largest cell height from `largest` down whose text fits inside w x h (at least 10).
int GothicHeightToFit(const std::string& sjis, int w, int h, int largest);

// A framed plate (PaintPlate) with the words centred on it, as large as fits.
void PaintWordPlate(Canvas* c, const std::string& sjis, Rgba fill, Rgba border, Rgba ink);

// True once some text could not be drawn because no Japanese font could be made; the archive
// writer then fails rather than write pictures without their words.
bool GothicTextFailed();

}  // namespace mkdata
