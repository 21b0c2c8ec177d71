#include "game/harness/recorded_quads.h"

#include <cmath>
#include <cstring>

#include "engine/graphics/texture.h"

namespace {

constexpr float kTurn = 6.2831855f;

int Round(float v) { return static_cast<int>(std::lround(v)); }

int BlendOf(const platform::testing::RecordedDraw& d) {
  if (d.srcBlend == D3DBLEND_SRCALPHA && d.destBlend == D3DBLEND_INVSRCALPHA) return 1;
  if (d.srcBlend == D3DBLEND_SRCALPHA && d.destBlend == D3DBLEND_ONE) return 2;
  return 0;
}

}  // namespace

std::vector<RecordedQuad> DecodeQuads(const std::vector<platform::testing::RecordedDraw>& draws,
                                      const std::vector<VornTexture*>& pictures) {
  std::vector<RecordedQuad> quads;
  for (const auto& d : draws) {
    if (d.stride != sizeof(VornTextureVertex) || d.vertices.size() != 4 * sizeof(VornTextureVertex))
      continue;
    VornTextureVertex v[4];
    std::memcpy(v, d.vertices.data(), sizeof(v));
    RecordedQuad q;
    for (VornTexture* p : pictures)
      if (p && p->GetTexture() == d.texture0) q.texture = p;
    float a = std::atan2(v[1].y - v[0].y, v[1].x - v[0].x);
    // The engine moves the corners by its screen offset (half a pixel up and left) before it
    // turns them about the rectangle's centre, so the offset turns with the quad.
    const float o = VornTexture::GetScreenOffset();
    const float cx = (v[0].x + v[2].x) * 0.5f - (o * std::cos(a) - o * std::sin(a));
    const float cy = (v[0].y + v[2].y) * 0.5f - (o * std::sin(a) + o * std::cos(a));
    const float w = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
    const float h = std::hypot(v[3].x - v[0].x, v[3].y - v[0].y);
    q.destination = {Round(cx - w * 0.5f), Round(cy - h * 0.5f), Round(cx + w * 0.5f),
                     Round(cy + h * 0.5f)};
    if (a < 0) a += kTurn;
    q.angle = static_cast<uint32_t>(Round(a / kTurn * 65536.0f)) & 0xFFFFu;
    if (q.texture) {
      const float tw = static_cast<float>(q.texture->GetImageWidth());
      const float th = static_cast<float>(q.texture->GetImageHeight());
      // The engine moves each source edge half a texel inward (its texel offset).
      const float t = VornTexture::GetTexelOffset();
      q.source = {Round(v[0].u * tw - t), Round(v[0].v * th - t), Round(v[2].u * tw + t),
                  Round(v[2].v * th + t)};
    }
    q.colour = v[0].diffuse;
    q.blend = BlendOf(d);
    quads.push_back(q);
  }
  return quads;
}
