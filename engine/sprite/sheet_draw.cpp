// Placing and drawing a sheet's tiles.
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"
#include "engine/sprite/sheet.h"

namespace {

// Four coordinate sets make a vertex of 52 bytes (16 of position, 4 of colour, 4 x 8 of
// coordinates). This must stay equal to sizeof(VornSpriteVertex), which Rendering passes as the
// stride.
constexpr DWORD kSheetFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX4;

// Scratch of one Rendering: the viewport, and one tile's clipped triangles. A quad cut by the
// rectangle at all four corners has eight corners: six triangles.
int32_t viewportRect[4];
VornSpriteVertex clipOutput[6 * 3];

}  // namespace

// Works out all four corners of each tile afresh, so whatever Transform did for an earlier draw is
// forgotten. The coordinates are drawn in by the texel offset on every side: for a 256-wide tile,
// an inverse width of 1/256 and an offset of 0.5, u runs from 0.5/256 to 255.5/256. A tile without
// a texture gets coordinates of 0.
void VornSheet::SetVertices(int32_t x, int32_t y, float depth, uint32_t colour) {
  if (!tiles_) return;
  const float t = VornTexture::GetTexelOffset();
  const float z = depth * (1.0f / 65536.0f);
  for (int32_t row = 0; row < tilesDown_; ++row)
    for (int32_t column = 0; column < tilesAcross_; ++column) {
      VornSheetTile& tile = tiles_[row][column];
      const float x0 = static_cast<float>(x + tile.x), y0 = static_cast<float>(y + tile.y);
      const float x1 = x0 + static_cast<float>(tile.w), y1 = y0 + static_cast<float>(tile.h);
      const float invW = tile.texture ? tile.texture->GetInvWidth() : 0.0f;
      const float invH = tile.texture ? tile.texture->GetInvHeight() : 0.0f;
      const float uL = t * invW, vT = t * invH;
      const float uR = (static_cast<float>(tile.w) - t) * invW;
      const float vB = (static_cast<float>(tile.h) - t) * invH;
      const float corners[4][4] = {
          {x0, y0, uL, vT}, {x1, y0, uR, vT}, {x1, y1, uR, vB}, {x0, y1, uL, vB}};
      for (int i = 0; i < 4; ++i) {
        VornSpriteVertex& v = tile.vertices[i];
        // Clears the coordinates of stages 1 to 3 too, which the vertex format carries although
        // only stage 0 is textured.
        std::memset(&v, 0, sizeof v);
        v.x = corners[i][0];
        v.y = corners[i][1];
        v.z = z;
        v.rhw = 1.0f;
        v.diffuse = colour;
        v.tex[0][0] = corners[i][2];
        v.tex[0][1] = corners[i][3];
      }
    }
}

// Changes the vertices in place and adds the screen offset, so it must run once after each
// SetVertices; a second run would shift the tiles again. It does not test tiles_, which its
// callers do first.
void VornSheet::Transform(float mx, float my, float scale, uint16_t angle, bool turn) {
  const float s = VornTexture::GetScreenOffset();
  for (int32_t row = 0; row < tilesDown_; ++row)
    for (int32_t column = 0; column < tilesAcross_; ++column)
      for (VornSpriteVertex& v : tiles_[row][column].vertices) {
        float dx = v.x - mx, dy = v.y - my;
        if (turn) VornMath::Rotate(&dx, &dy, angle);
        v.x = mx + scale * dx + s;
        v.y = my + scale * dy + s;
      }
}

void VornSheet::Draw(int32_t x, int32_t y, float depth, uint32_t colour, uint32_t blend) {
  if (!tiles_) return;
  SetVertices(x, y, depth, colour);
  // Scale 1 about the origin without a turn leaves just the screen offset to be added.
  Transform(0.0f, 0.0f, 1.0f, 0, false);
  Rendering(blend);
}

void VornSheet::DrawRotate(int32_t x, int32_t y, float depth, uint16_t angle, int32_t centreX,
                           int32_t centreY, uint32_t colour, uint32_t blend) {
  if (!tiles_) return;
  SetVertices(x, y, depth, colour);
  Transform(static_cast<float>(x + centreX), static_cast<float>(y + centreY), 1.0f, angle, true);
  Rendering(blend);
}

void VornSheet::DrawScale(int32_t x, int32_t y, float depth, float scale, uint32_t colour,
                          uint32_t blend) {
  if (!tiles_) return;
  SetVertices(x, y, depth, colour);
  // The half sizes are whole numbers: an image 301 wide is scaled about x + 150.
  Transform(static_cast<float>(x + width_ / 2), static_cast<float>(y + height_ / 2), scale, 0,
            false);
  Rendering(blend);
}

void VornSheet::DrawRotateScale(int32_t x, int32_t y, float depth, uint16_t angle, float scale,
                                int32_t centreX, int32_t centreY, uint32_t colour, uint32_t blend) {
  if (!tiles_) return;
  SetVertices(x, y, depth, colour);
  Transform(static_cast<float>(x + centreX), static_cast<float>(y + centreY), scale, angle, true);
  Rendering(blend);
}

void VornSheet::Rendering(uint32_t blend) {
  if (!tiles_) return;
  VornGraphics::GetViewport(viewportRect);
  // Leaves stage 0 as the only one that adds to the picture, whatever an earlier draw set for the
  // others.
  for (uint32_t type : {D3DTSS_COLOROP, D3DTSS_ALPHAOP})
    for (uint32_t stage = 1; stage < 4; ++stage)
      VornGraphics::SetTextureStageState(stage, type, D3DTOP_DISABLE);
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  vorn_sprite::DrawInBlend(blend, [&] {
    device->SetVertexShader(kSheetFvf);
    for (int32_t row = 0; row < tilesDown_; ++row)
      for (int32_t column = 0; column < tilesAcross_; ++column) {
        const VornSheetTile& tile = tiles_[row][column];
        VornGraphics::SetTexture(tile.texture, 0);
        // The clipped triangles go to clipOutput and the tile keeps its placed corners, so the
        // sheet can be rendered again with another rectangle. DrawPrimitiveUP has finished with
        // the memory when it returns, which lets the next tile reuse it.
        const int32_t n = VornGraphics::ClipPolygon(tile.vertices, clipOutput,
                                                    clipOn_ ? clipRect_ : viewportRect, 4);
        if (n <= 0) continue;
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(n), clipOutput,
                                sizeof(VornSpriteVertex));
        VornApp::AddPolygonCount(n);
      }
  });
}
