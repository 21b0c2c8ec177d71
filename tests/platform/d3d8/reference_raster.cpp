/*
 * Colours travel through the code as floats on the 0 to 255 scale. DrawFan feeds DrawTriangle,
 * which for each covered pixel interpolates the vertices, samples the texture, runs the colour and
 * alpha operations, tests alpha and blends. Each step rounds or clamps its own result, because the
 * final packing does neither. Nothing is kept between calls except the picture, and blending reads
 * it back, so the order of draws matters.
 */
#include "reference_raster.h"

#include <algorithm>
#include <cmath>

namespace reference {
namespace {

struct Rgba {
  float r, g, b, a;
};

Rgba FromArgb(uint32_t c) {
  return Rgba{float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255), float(c >> 24)};
}

// The casts drop fractions and nothing is masked, so each channel must already be a whole number
// from 0 to 255; a blue of 256 would spill into green.
uint32_t ToArgb(Rgba c) {
  return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
}

float Round(float v) { return std::floor(v + 0.5f); }
float Clamp(float v) { return std::min(255.0f, std::max(0.0f, v)); }

int WrapOrClamp(int i, int n, bool clamp) {
  if (clamp) return std::min(n - 1, std::max(0, i));
  // The remainder of a negative number is negative in C++, hence the second step: i = -1 with n =
  // 4 gives -1, then 3.
  return ((i % n) + n) % n;
}

Rgba Texel(const Texture& t, int x, int y) {
  x = WrapOrClamp(x, t.width, t.clamp);
  y = WrapOrClamp(y, t.height, t.clamp);
  return FromArgb(t.argb[static_cast<size_t>(y) * t.width + x]);
}

Rgba Sample(const Texture& t, float u, float v) {
  if (t.argb.empty()) return Rgba{255, 255, 255, 255};
  float x = u * t.width, y = v * t.height;
  if (!t.linear) return Texel(t, int(std::floor(x)), int(std::floor(y)));
  // Texel centres lie at halves. With width 4, u = 0 becomes x = -0.5, an even mix of texels -1
  // and 0, and Texel then wraps or clamps the -1.
  x -= 0.5f;
  y -= 0.5f;
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float fx = x - x0, fy = y - y0;
  Rgba a = Texel(t, x0, y0), b = Texel(t, x0 + 1, y0), c = Texel(t, x0, y0 + 1),
       d = Texel(t, x0 + 1, y0 + 1);
  auto mix = [&](float pa, float pb, float pc, float pd) {
    return Round((pa * (1 - fx) + pb * fx) * (1 - fy) + (pc * (1 - fx) + pd * fx) * fy);
  };
  return Rgba{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g), mix(a.b, b.b, c.b, d.b),
              mix(a.a, b.a, c.a, d.a)};
}

Rgba Argument(uint32_t arg, Rgba diffuse, Rgba texture, Rgba tfactor) {
  // Only the low four bits choose the source; modifier flags above them are dropped.
  switch (arg & 15) {
    case 2: return texture;
    case 3: return tfactor;
    default:  // DIFFUSE, and CURRENT, which is the diffuse colour on the first stage
      return diffuse;
  }
}

float Operation(uint32_t op, float x1, float x2) {
  switch (op) {
    case 2:  // SELECTARG1
      return x1;
    case 3:  // SELECTARG2
      return x2;
    case 4:  // MODULATE
      return Round(x1 * x2 / 255.0f);
    case 5:  // MODULATE2X
      // Doubling can pass 255: 200 and 200 give 314, clamped to 255. Plain MODULATE cannot, so it
      // needs no clamp.
      return Clamp(Round(2.0f * x1 * x2 / 255.0f));
    case 7:  // ADD
      return Clamp(x1 + x2);
    case 10:  // SUBTRACT
      return Clamp(x1 - x2);
    default: return x1;
  }
}

float Factor(uint32_t f, float sc, float dc, const Rgba& s, const Rgba& d, bool alphaChannel) {
  switch (f) {
    case 1: return 0.0f;
    case 2: return 255.0f;
    case 3: return sc;
    case 4: return 255.0f - sc;
    case 5: return s.a;
    case 6: return 255.0f - s.a;
    case 7: return d.a;
    case 8: return 255.0f - d.a;
    case 9: return dc;
    case 10: return 255.0f - dc;
    // The saturating factor applies to colour only: source alpha 200 over destination alpha 100
    // gives min(200, 155) = 155, while the alpha channel gets 255.
    case 11: return alphaChannel ? 255.0f : std::min(s.a, 255.0f - d.a);
    default: return 255.0f;
  }
}

float BlendChannel(const State& st, float sc, float dc, const Rgba& s, const Rgba& d, bool alpha) {
  float fs = Factor(st.srcBlend, sc, dc, s, d, alpha),
        fd = Factor(st.destBlend, sc, dc, s, d, alpha);
  float v;
  switch (st.blendOp) {
    case 2: v = sc * fs - dc * fd; break;
    case 3: v = dc * fd - sc * fs; break;
    // Minimum and maximum ignore both blend factors.
    case 4: return std::min(sc, dc);
    case 5: return std::max(sc, dc);
    default: v = sc * fs + dc * fd; break;
  }
  // Values and factors both run to 255, so one division restores the scale: 200 * 128 + 100 * 127
  // = 38300 becomes 150.
  return Clamp(Round(v / 255.0f));
}

bool AlphaPasses(uint32_t func, float a, float ref) {
  switch (func) {
    case 1: return false;
    case 2: return a < ref;
    case 3: return a == ref;
    case 4: return a <= ref;
    case 5: return a > ref;
    case 6: return a != ref;
    case 7: return a >= ref;
    default: return true;
  }
}

// Edge function of p against the edge a -> b; positive on the interior side of a triangle whose
// vertices run clockwise on screen. Double precision keeps it exact for positions on a 1/256 grid.
double Edge(double ax, double ay, double bx, double by, double px, double py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

bool TopLeft(double ax, double ay, double bx, double by) {
  // With y pointing down, a left edge runs upwards and a top edge runs to the right. Two triangles
  // sharing an edge walk it in opposite directions, so a pixel exactly on it is drawn by one of
  // them, not both or neither.
  return (by < ay) || (by == ay && bx > ax);
}

}  // namespace

void DrawTriangle(Picture* pic, const State& st, const Texture& tex, const Vertex& a0,
                  const Vertex& b0, const Vertex& c0) {
  Vertex a = a0, b = b0, c = c0;
  double area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
  if (area == 0.0) return;
  // Both windings are filled. Swapping b and c makes the edge functions positive inside and leaves
  // a, the flat-shading vertex, in place.
  if (area < 0.0) {
    std::swap(b, c);
    area = -area;
  }
  for (int y = 0; y < pic->height; ++y) {
    for (int x = 0; x < pic->width; ++x) {
      // Pixel centres sit on whole coordinates, so no half is added.
      double px = x, py = y;
      double e0 = Edge(b.x, b.y, c.x, c.y, px, py);  // weight of a
      double e1 = Edge(c.x, c.y, a.x, a.y, px, py);  // weight of b
      double e2 = Edge(a.x, a.y, b.x, b.y, px, py);  // weight of c
      bool in0 = e0 > 0 || (e0 == 0 && TopLeft(b.x, b.y, c.x, c.y));
      bool in1 = e1 > 0 || (e1 == 0 && TopLeft(c.x, c.y, a.x, a.y));
      bool in2 = e2 > 0 || (e2 == 0 && TopLeft(a.x, a.y, b.x, b.y));
      if (!(in0 && in1 && in2)) continue;

      // Halfway between a with rhw 1 and b with rhw 0.5, the weights are 0.5 and 0.25; divided by
      // their sum, a counts for two thirds.
      double w0 = e0 / area * a.rhw, w1 = e1 / area * b.rhw, w2 = e2 / area * c.rhw;
      double sum = w0 + w1 + w2;
      auto interp = [&](float fa, float fb, float fc) {
        return float((w0 * fa + w1 * fb + w2 * fc) / sum);
      };
      Rgba ca = FromArgb(a0.diffuse), cb = FromArgb(b.diffuse), cc = FromArgb(c.diffuse);
      Rgba diffuse = st.flat
                         ? ca
                         : Rgba{Round(interp(ca.r, cb.r, cc.r)), Round(interp(ca.g, cb.g, cc.g)),
                                Round(interp(ca.b, cb.b, cc.b)), Round(interp(ca.a, cb.a, cc.a))};
      float u = interp(a.u, b.u, c.u), v = interp(a.v, b.v, c.v);
      Rgba texel = Sample(tex, u, v);
      Rgba tf = FromArgb(st.tfactor);

      Rgba src = diffuse;
      // A colour operation of 1 disables the whole stage, so the alpha operation is skipped as
      // well.
      if (st.colorOp != 1) {
        Rgba x1 = Argument(st.colorArg1, diffuse, texel, tf),
             x2 = Argument(st.colorArg2, diffuse, texel, tf);
        src.r = Operation(st.colorOp, x1.r, x2.r);
        src.g = Operation(st.colorOp, x1.g, x2.g);
        src.b = Operation(st.colorOp, x1.b, x2.b);
        if (st.alphaOp != 1) {
          Rgba y1 = Argument(st.alphaArg1, diffuse, texel, tf),
               y2 = Argument(st.alphaArg2, diffuse, texel, tf);
          src.a = Operation(st.alphaOp, y1.a, y2.a);
        }
      }
      if (st.alphaTest && !AlphaPasses(st.alphaFunc, src.a, float(st.alphaRef & 255))) continue;

      uint32_t& out = pic->argb[static_cast<size_t>(y) * pic->width + x];
      if (st.blend) {
        Rgba d = FromArgb(out);
        // All four channels are computed from the unblended src before it is replaced, so the
        // alpha factors see the original alpha.
        src = Rgba{BlendChannel(st, src.r, d.r, src, d, false),
                   BlendChannel(st, src.g, d.g, src, d, false),
                   BlendChannel(st, src.b, d.b, src, d, false),
                   BlendChannel(st, src.a, d.a, src, d, true)};
      }
      out = ToArgb(src);
    }
  }
}

// Four vertices give (v1, v2, v0) and (v2, v3, v0); fewer than three draw nothing.
void DrawFan(Picture* pic, const State& st, const Texture& tex, const Vertex* v, int count) {
  // Triangle i of a fan is (i + 1, i + 2, 0): flat shading takes vertex i + 1's colour.
  for (int i = 1; i + 1 < count; ++i) DrawTriangle(pic, st, tex, v[i], v[i + 1], v[0]);
}

}  // namespace reference
