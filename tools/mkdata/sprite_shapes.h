// Shapes the sprite sheets are painted with. Each fills one canvas (a cell of a sheet) and
// leaves the cell's corners clear where the shape is round; u and v below run from -1 to 1
// across the cell.
#pragma once

#include <string>

#include "tools/mkdata/paint.h"

namespace mkdata {

// A shaded ball: rim colour at the edge, core colour at a highlight up and to the left.
void PaintOrb(Canvas* c, Rgba rim, Rgba core, float radius);
// A ring between two radii, with n dark notches (0: none) turned by phase turns.
void PaintRing(Canvas* c, Rgba colour, float inner, float outer, int notches, float phase);
// A star of n points between an inner and an outer radius, turned by phase turns, filled with
// colour and a lighter centre.
void PaintStar(Canvas* c, Rgba colour, Rgba centre, int points, float inner, float outer,
               float phase);
// A soft glow over an ellipse filling the cell: alpha falls as (1 - d) to the power
// `sharpness` from the centre, never below a faint rim inside the ellipse.
void PaintGlow(Canvas* c, Rgba colour, int sharpness);
// A diamond with a bright edge.
void PaintDiamond(Canvas* c, Rgba body, Rgba edge);
// A craft seen from above, nose down: body, swept wings, a cockpit light. `lights` picks the
// colour of the lights, so a second frame can blink.
void PaintCraft(Canvas* c, Rgba body, Rgba wing, Rgba lights);
// A turret: a square base with a ring and a barrel pointing down.
void PaintTurret(Canvas* c, Rgba base, Rgba ring, Rgba barrel);
// A beam along the longer side of the cell, brightest on its axis, with ripples at `phase`.
void PaintBeam(Canvas* c, Rgba colour, float phase);
// A framed plate: a filled rounded rectangle with a border.
void PaintPlate(Canvas* c, Rgba fill, Rgba border, int borderWidth);
// A framed plate with a line of text centred on it in the built-in font, as large as fits.
void PaintLabelPlate(Canvas* c, const std::string& text, Rgba fill, Rgba border, Rgba ink);

}  // namespace mkdata
