/*
 * Computes simple shapes from coordinates, so the artwork needs no image files. Most painters hand
 * ShadeOver a function of u and v that measures a distance or tests regions, gives up early with
 * an empty colour outside the shape, and otherwise returns a blended colour. Colours and sizes are
 * captured by value, and nothing is kept between calls. The plate painters work in whole pixels
 * instead, and the label plate draws its frame first so that the text lands on top.
 */
#include "tools/mkdata/sprite_shapes.h"

#include <cmath>

#include "tools/mkdata/pixel_font.h"

namespace mkdata {

void PaintOrb(Canvas* c, Rgba rim, Rgba core, float radius) {
  // u and v span 2 units, so a pixel on the shorter side is 2 / size wide and this softness is
  // 1.25 pixels at any cell size.
  const float soft = 2.5f / (c->width() < c->height() ? c->width() : c->height());
  c->ShadeOver([=](float u, float v) {
    const float d = Length(u, v);
    const float inside = SoftStep(d, radius, soft);
    if (inside <= 0.0f) return Rgba{};
    // Light is 1 at the highlight and about -0.15 at the opposite rim. With the factor 1.4, Mix
    // therefore gets weights from about -0.2 to 1.4.
    const float light = 1.0f - Length(u + 0.35f * radius, v + 0.35f * radius) / (1.3f * radius);
    return Fade(Mix(rim, core, light * 1.4f), inside);
  });
}

void PaintRing(Canvas* c, Rgba colour, float inner, float outer, int notches, float phase) {
  const float soft = 2.5f / (c->width() < c->height() ? c->width() : c->height());
  c->ShadeOver([=](float u, float v) {
    const float d = Length(u, v);
    const float band = SoftStep(d, outer, soft) * (1.0f - SoftStep(d, inner + soft, soft));
    if (band <= 0.0f) return Rgba{};
    // Is 1 midway between the radii and 0 at either one: for 0.6 and 0.9, d = 0.75 gives 1 and d =
    // 0.9 gives 0. The tiny addend avoids dividing by zero when the radii are equal.
    const float middle = 1.0f - std::fabs(2.0f * d - inner - outer) / (outer - inner + 1e-6f);
    Rgba out = Mix(Shade(colour, 0.6f), Mix(colour, Opaque(255, 255, 255), 0.5f), middle);
    if (notches > 0) {
      // Phase is scaled by the notch count too, so it stays in turns of the whole ring; a phase of
      // 1 / notches looks the same as 0.
      const float a = AngleTurns(u, v) * notches + phase * notches;
      if (a - std::floor(a) < 0.18f) out = Shade(out, 0.45f);
    }
    return Fade(out, band);
  });
}

void PaintStar(Canvas* c, Rgba colour, Rgba centre, int points, float inner, float outer,
               float phase) {
  const float soft = 2.5f / (c->width() < c->height() ? c->width() : c->height());
  c->ShadeOver([=](float u, float v) {
    const float d = Length(u, v);
    float a = (AngleTurns(u, v) + phase) * points;
    a -= std::floor(a);
    const float tip = std::fabs(a - 0.5f) * 2.0f;  // 1 on a point's axis, 0 between points
    // Squaring narrows the points: halfway between axis and gap, tip is 0.5 but the reach gains
    // only a quarter of the span.
    const float reach = inner + (outer - inner) * tip * tip;
    const float inside = SoftStep(d, reach, soft);
    if (inside <= 0.0f) return Rgba{};
    return Fade(Mix(colour, centre, 1.0f - d / outer), inside);
  });
}

void PaintGlow(Canvas* c, Rgba colour, int sharpness) {
  c->ShadeOver([=](float u, float v) {
    const float d = Length(u, v);
    if (d >= 1.0f) return Rgba{};
    const float linear = 1.0f - d;
    float k = 1.0f;
    for (int i = 0; i < sharpness; ++i) k *= linear;
    // White enters only where k exceeds 0.7. With sharpness 2, d = 0.5 gives k = 0.25: pure colour
    // at alpha 0.34.
    const float bright = k > 0.7f ? (k - 0.7f) / 0.3f : 0.0f;
    return Fade(Mix(colour, Opaque(255, 255, 255), bright), 0.12f + 0.88f * k);
  });
}

void PaintDiamond(Canvas* c, Rgba body, Rgba edge) {
  const float soft = 2.5f / (c->width() < c->height() ? c->width() : c->height());
  c->ShadeOver([=](float u, float v) {
    // The sum of the absolute coordinates is constant along a diamond's outline, so one threshold
    // cuts all four sides.
    const float d = std::fabs(u) + std::fabs(v);
    const float inside = SoftStep(d, 0.95f, soft);
    if (inside <= 0.0f) return Rgba{};
    const float toEdge = d > 0.75f ? (d - 0.75f) / 0.2f : 0.0f;
    return Fade(Mix(Mix(body, Opaque(255, 255, 255), 0.4f - 0.4f * d), edge, toEdge), inside);
  });
}

void PaintCraft(Canvas* c, Rgba body, Rgba wing, Rgba lights) {
  c->ShadeOver([=](float u, float v) {
    const float au = std::fabs(u);
    // Body: a long drop along the vertical axis, nose at the bottom.
    const float bodyHalf = 0.28f * (1.0f - (v + 1.0f) * 0.45f) + 0.06f;
    // The half-width shrinks from about 0.33 at the tail to 0.10 at the nose, which keeps the 0.35
    // - au weight below positive.
    const bool inBody = au < bodyHalf && v > -0.92f && v < 0.92f;
    // Wings: swept back (upwards), from the middle to the sides.
    const bool inWing = au < 0.95f && v > -0.55f - 0.2f * au && v < 0.25f - 0.7f * au;
    const bool cockpit = Length(u, v - 0.35f) < 0.13f;
    const bool tipLight = au > 0.72f && au < 0.92f && v > -0.62f && v < -0.42f;
    // Order decides what covers what: lights, then body, then wings.
    if (cockpit || (tipLight && inWing)) return lights;
    if (inBody) return Mix(body, Opaque(255, 255, 255), 0.35f - au);
    if (inWing) return Mix(wing, Shade(wing, 0.55f), au);
    return Rgba{};
  });
}

void PaintTurret(Canvas* c, Rgba base, Rgba ring, Rgba barrel) {
  c->ShadeOver([=](float u, float v) {
    const float au = std::fabs(u), av = std::fabs(v);
    const float d = Length(u, v);
    // Tested first so that the barrel overlays the ring and base.
    if (au < 0.12f && v > 0.0f && v < 0.95f) return barrel;
    if (d < 0.55f && d > 0.38f) return ring;
    if (d <= 0.38f) return Mix(ring, Opaque(255, 255, 255), 0.5f - d);
    if (au < 0.85f && av < 0.85f && au + av < 1.4f) {
      // Folding both axes with fabs makes this one test draw four rivets. They fit inside the cut
      // corners: their farthest au + av is about 1.35, under 1.4.
      const bool rivet = Length(au - 0.62f, av - 0.62f) < 0.08f;
      return rivet ? Shade(base, 0.5f) : Mix(base, Shade(base, 0.7f), (au + av) * 0.5f);
    }
    return Rgba{};
  });
}

void PaintBeam(Canvas* c, Rgba colour, float phase) {
  const bool horizontal = c->width() >= c->height();
  const float length = static_cast<float>(horizontal ? c->width() : c->height());
  c->ShadeOver([=](float u, float v) {
    const float across = std::fabs(horizontal ? v : u);
    const float along = horizontal ? u : v;
    // The half-width swings between 0.7 and 1. Along spans 2 units over the length, so a ripple
    // repeats every 24 pixels, and a whole-number phase changes nothing.
    const float ripple = 0.85f + 0.15f * SineTurns(along * length / 48.0f + phase);
    const float k = 1.0f - across / ripple;
    if (k <= 0.0f) return Rgba{};
    const float core = k > 0.6f ? (k - 0.6f) / 0.4f : 0.0f;
    return Fade(Mix(colour, Opaque(255, 255, 255), core), 0.25f + 0.75f * k);
  });
}

void PaintPlate(Canvas* c, Rgba fill, Rgba border, int borderWidth) {
  const int w = c->width(), h = c->height();
  const int corner = borderWidth * 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Distance past the corner circle's centre, 0 along the straight part. With a border of 3
      // and w = 32, corner is 6, and both x = 0 and x = 31 give 6.
      const int dx = x < corner ? corner - x : (x >= w - corner ? x - (w - 1 - corner) : 0);
      const int dy = y < corner ? corner - y : (y >= h - corner ? y - (h - 1 - corner) : 0);
      // Only corner pixels can fail this, since elsewhere dx or dy is 0. They are skipped, so they
      // keep what the canvas held.
      if (dx * dx + dy * dy > corner * corner) continue;
      const bool edge = x < borderWidth || y < borderWidth || x >= w - borderWidth ||
                        y >= h - borderWidth ||
                        dx * dx + dy * dy > (corner - borderWidth) * (corner - borderWidth);
      c->Put(x, y, edge ? border : fill);
    }
  }
}

void PaintLabelPlate(Canvas* c, const std::string& text, Rgba fill, Rgba border, Rgba ink) {
  const int borderWidth = c->height() >= 40 ? 3 : 2;
  PaintPlate(c, fill, border, borderWidth);
  // The glyphs, their outline and a margin inside the border.
  const int roomX = c->width() - 4 * borderWidth;
  const int roomY = c->height() - 4 * borderWidth;
  int scale = 1;
  // Tries the next size before taking it, counting one scaled pixel of outline on each side. Scale
  // 1 is never tested, so text too long for the plate is still drawn at that size.
  while (TextWidth(text, scale + 1) + 2 * (scale + 1) <= roomX &&
         (kGlyphHeight + 2) * (scale + 1) <= roomY)
    ++scale;
  DrawTextCentred(c, c->width() / 2, c->height() / 2, text, scale, scale, ink,
                  Rgba{16, 12, 32, 255});
}

}  // namespace mkdata
