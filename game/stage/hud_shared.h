// What the passes over the field share: the HUD's dimming while the ship is high on the
// field, the swell of the waving pictures, and the digits of the "item" sheet.
#pragma once

#include <cstdint>

#include "game/data/sheet_layout.h"
#include "platform/win32_types.h"

// A sheet rectangle as a draw's source.
RECT SheetSource(const SheetRect& r);

// The HUD's alpha: 255 while the ship's y is 200 or more, 100 while it is above that line.
uint32_t HudAlpha();
// The chain count's alpha by the same rule: 160, or 64.
uint32_t ChainAlpha();

// base + sin(degrees) * base / 6: a size that swells and shrinks by a sixth as the angle turns.
float Swell(float base, int32_t degrees);

// The "item" digit picture of d; a negative digit shows 0.
RECT HudDigitSource(int32_t d);

// One 25-wide digit whose height swells with `degrees` about 50, centred on row `centreY`,
// its left edge at x.
void DrawWavingDigit(int32_t digit, int32_t x, int32_t centreY, int32_t degrees, uint32_t alpha);
