// What formation select and the shop share for showing formation parts: the part picture (and
// window) reloaded from "stg6.dat" when the part under the cursor changes, and quads taken from
// the sheet rectangles of the front end's pictures.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/graphics/graphics.h"
#include "game/data/sheet_layout.h"
#include "platform/win32_types.h"

class VornTexture;

// Releases `*picture` and creates it again from entry `entry` of "stg6.dat".
void ReloadPartPicture(VornTexture** picture, const char* entry);

// Draws `source` of `picture` into `destination` at depth 0; nothing without a picture.
void DrawSheetQuad(VornTexture* picture, const SheetRect& source, const RECT& destination,
                   uint32_t colour, VornBlendType blend = kVornBlendNormal);

// The name cell of formation part `part` from "form" (`names`) into `destination`.
void DrawPartNameCell(VornTexture* names, int32_t part, const RECT& destination, uint32_t colour);

// Releases each picture that is there and clears its pointer.
void ReleasePictures(std::initializer_list<VornTexture**> pictures);

// White at `alpha` (0-255).
constexpr uint32_t WhiteAt(int32_t alpha) {
  return (static_cast<uint32_t>(alpha) << 24) | 0x00FFFFFFu;
}
