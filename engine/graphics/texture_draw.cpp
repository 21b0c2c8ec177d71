// Texture drawing: one quad of two triangles a call, as a triangle fan of four pre-transformed
// vertices. Source rectangles are picture pixels (scaled by the inverse image size, so that a
// texture that was shrunk to fit or rounded up by the device still maps the whole picture);
// destinations are screen pixels.
#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/texture.h"

namespace {

// Inset in source pixels, applied to all four source edges before scaling. With 0.5, a source span
// of 0 to 64 on a picture 64 wide gives u from 0.5/64 to 63.5/64, which keeps filtering from
// reaching past the edge texels.
float texelOffset = 0.0f;
// Direct3D 8 puts pixel centres at whole coordinates, so a quad must move back half a pixel for
// texels to land on pixels one to one. A destination of 10 to 20 is sent as 9.5 to 19.5.
float screenOffset = -0.5f;

}  // namespace

void VornTexture::SetTexelOffset(float offset) { texelOffset = offset; }
void VornTexture::SetScreenOffset(float offset) { screenOffset = offset; }
float VornTexture::GetTexelOffset() { return texelOffset; }
float VornTexture::GetScreenOffset() { return screenOffset; }

void VornTexture::ResetOffsets() {
  texelOffset = 0.0f;
  screenOffset = -0.5f;
}

// Fills depth, rhw and u, v only; the callers must set x, y and diffuse before drawing. The
// corners run top left, top right, bottom right, bottom left, and each position array has to use
// that same order or the picture is twisted.
void VornTexture::SourceCoordinates(float left, float top, float right, float bottom, float z,
                                    VornTextureVertex v[4]) {
  const float t = texelOffset;
  const float u0 = (left + t) * invWidth_, u1 = (right - t) * invWidth_;
  const float v0 = (top + t) * invHeight_, v1 = (bottom - t) * invHeight_;
  // Maps a z of 0 to 65536 onto the 0.0 to 1.0 depth range, so 32768 becomes 0.5. Nothing is
  // clamped here.
  const float depth = z / 65536.0f;
  const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  for (int i = 0; i < 4; ++i) {
    v[i].z = depth;
    // Pre-transformed vertices carry their own reciprocal w; the same 1.0 at every corner makes u
    // and v run linearly across the quad, without perspective.
    v[i].rhw = 1.0f;
    v[i].u = uv[i][0];
    v[i].v = uv[i][1];
  }
}

// Sub is drawn between the two inversions of the blend pass; the picture is bound again after
// the first one, which unbinds every stage, so that the picture (and not only the quad's
// colour) is what gets subtracted.
void VornTexture::DrawVertices(VornTextureVertex v[4], VornBlendType blend) {
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  if (!device) return;
  VornGraphics::SetTexture(this, 0);
  // Adding onto an inverted target and inverting back subtracts: with a target of 0.8 and a
  // full-alpha source of 0.3, 0.2 + 0.3 = 0.5, which inverts to 0.5. A source larger than the
  // target saturates at 1 and ends as 0.
  if (blend == kVornBlendSub) {
    VornEffect::BeginBlend(kVornBlendSub);
    VornGraphics::SetTexture(this, 0);
    // Direct3D 8 takes a fixed vertex format through SetVertexShader. It is set after BeginBlend
    // so that no format chosen by that pass stays in force for this quad.
    device->SetVertexShader(kFvf);
    VornGraphics::SetBlendingType(kVornBlendAdd);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(VornTextureVertex));
    VornEffect::EndBlend();
  } else {
    device->SetVertexShader(kFvf);
    VornGraphics::SetBlendingType(blend);
    // The vertices are read from user memory during the call, so v may be a stack array of the
    // caller. The stride must stay the size of VornTextureVertex and match kFvf.
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(VornTextureVertex));
  }
  VornApp::AddPolygonCount(2);
}

// Shared path of the four rectangle entry points. The texel inset goes into u, v and the screen
// shift into x, y; the angle is read only when rotate is set.
void VornTexture::DrawRectangle(float l, float t, float r, float b, float z, float sl, float st,
                                float sr, float sb, uint32_t colour, VornBlendType blend,
                                bool rotate, uint32_t angle) {
  if (!valid_) return;
  VornTextureVertex v[4];
  SourceCoordinates(sl, st, sr, sb, z, v);
  const float s = screenOffset;
  const float xy[4][2] = {{l + s, t + s}, {r + s, t + s}, {r + s, b + s}, {l + s, b + s}};
  // The pivot is the middle of the destination as passed in, before screenOffset is added: 10 to
  // 30 gives 20.
  const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f;
  for (int i = 0; i < 4; ++i) {
    v[i].x = xy[i][0];
    v[i].y = xy[i][1];
    v[i].diffuse = colour;
    if (rotate) {
      // Corners are made relative to the pivot for the turn and moved back afterwards; without
      // this the quad would also swing around the screen origin.
      float x = v[i].x - cx, y = v[i].y - cy;
      VornMath::Rotate(&x, &y, static_cast<VornAngle>(angle));
      v[i].x = x + cx;
      v[i].y = y + cy;
    }
  }
  DrawVertices(v, blend);
}

// Takes free corners instead of a rectangle, so the quad may be skewed or turned by the caller.
// Only the screen shift is added to them.
void VornTexture::DrawCorners(const float xy[4][2], float z, float sl, float st, float sr, float sb,
                              uint32_t colour, VornBlendType blend) {
  if (!valid_) return;
  VornTextureVertex v[4];
  SourceCoordinates(sl, st, sr, sb, z, v);
  for (int i = 0; i < 4; ++i) {
    v[i].x = xy[i][0] + screenOffset;
    v[i].y = xy[i][1] + screenOffset;
    v[i].diffuse = colour;
  }
  DrawVertices(v, blend);
}

namespace {

// Whole numbers are exact in a float up to 16777216, far beyond usual screen and picture
// coordinates.
float F(LONG v) { return static_cast<float>(v); }

}  // namespace

void VornTexture::Draw(const RECT* d, float z, const RECT* s, uint32_t colour,
                       VornBlendType blend) {
  if (!d || !s) return;
  DrawRectangle(F(d->left), F(d->top), F(d->right), F(d->bottom), z, F(s->left), F(s->top),
                F(s->right), F(s->bottom), colour, blend, false, 0);
}

void VornTexture::DrawF(const VornRectF& d, float z, const VornRectF& s, uint32_t colour,
                        VornBlendType blend) {
  DrawRectangle(d.GetLeft(), d.GetTop(), d.GetRight(), d.GetBottom(), z, s.GetLeft(), s.GetTop(),
                s.GetRight(), s.GetBottom(), colour, blend, false, 0);
}

void VornTexture::DrawRotate(const RECT* d, float z, const RECT* s, uint32_t angle, uint32_t colour,
                             VornBlendType blend) {
  if (!d || !s) return;
  DrawRectangle(F(d->left), F(d->top), F(d->right), F(d->bottom), z, F(s->left), F(s->top),
                F(s->right), F(s->bottom), colour, blend, true, angle);
}

void VornTexture::DrawRotateF(const VornRectF& d, float z, const VornRectF& s, uint32_t angle,
                              uint32_t colour, VornBlendType blend) {
  DrawRectangle(d.GetLeft(), d.GetTop(), d.GetRight(), d.GetBottom(), z, s.GetLeft(), s.GetTop(),
                s.GetRight(), s.GetBottom(), colour, blend, true, angle);
}

// Corners go round the quad, starting with the one that shows the top left of the source: top
// left, top right, bottom right, bottom left. Row by row order would fold the fan over itself.
void VornTexture::DrawQuad(const int32_t corners[4][2], float z, const RECT* s, uint32_t colour,
                           VornBlendType blend) {
  if (!corners || !s) return;
  float xy[4][2];
  for (int i = 0; i < 4; ++i) {
    xy[i][0] = static_cast<float>(corners[i][0]);
    xy[i][1] = static_cast<float>(corners[i][1]);
  }
  DrawCorners(xy, z, F(s->left), F(s->top), F(s->right), F(s->bottom), colour, blend);
}

void VornTexture::DrawQuadF(const VornPointF corners[4], float z, const VornRectF& s,
                            uint32_t colour, VornBlendType blend) {
  if (!corners) return;
  float xy[4][2];
  for (int i = 0; i < 4; ++i) {
    xy[i][0] = corners[i].GetX();
    xy[i][1] = corners[i].GetY();
  }
  DrawCorners(xy, z, s.GetLeft(), s.GetTop(), s.GetRight(), s.GetBottom(), colour, blend);
}
