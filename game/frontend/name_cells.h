// Names and formation parts as the front end's screens draw them: name-grid cells and the
// part-name cells of "form".
#pragma once

#include <cstdint>

#include "platform/win32_types.h"

class VornTexture;

// ---- Names: six cells of the 40-cell name grid of "name" / "name2"; a number outside the
// grid is drawn as the blank (cell 38).
constexpr int kNameLength = 6;
RECT NameGlyphSource(int32_t cell);
// Draws `count` cells left to right from (left, top), each into a `width` x `height` place.
void DrawNameCells(VornTexture* grid, const uint8_t* cells, int count, int32_t left, int32_t top,
                   int32_t width, int32_t height, uint32_t colour);

// ---- Formation parts: the 200 x 40 name cell of part p in "form", at ((p mod 2) 200,
// (p div 2) 40); parts outside 0-29 have none (an empty rectangle).
RECT PartNameSource(int32_t part);
