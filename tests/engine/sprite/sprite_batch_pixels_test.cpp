// The batch's own picture: one-colour rectangles (texture coordinates on texel edges, so that
// each pixel takes one texel whole under the engine's filtered sampling) queued by the hundred
// and flushed in one draw give every pixel the integers of the stage and the blend, the texel
// times the sprite's colour laid over the target in order, wherever the batch is drawn from.
#include <random>
#include <vector>

#include "engine/sprite/sprite_fixture.h"

namespace {

int Mul(int x, int y) { return (x * y + 127) / 255; }

class SpriteBatchPixelsTest : public SpriteTest {
 protected:
  static constexpr int kTexW = 128, kTexH = 64;
  std::vector<uint32_t> texels_;

  VornTexture* RandomPicture(std::mt19937& rng) {
    VornTexture* texture = CreateTexture(kTexW, kTexH, 1, nullptr);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_A8R8G8B8);
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(texture->Lock(&bits, &pitch), 1u);
    texels_.resize(kTexW * kTexH);
    for (int y = 0; y < kTexH; ++y)
      for (int x = 0; x < kTexW; ++x) {
        const uint32_t c = static_cast<uint32_t>(rng());
        texels_[static_cast<size_t>(y * kTexW + x)] = c;
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
      }
    texture->Unlock();
    texture->Update();
    return texture;
  }

  std::vector<uint32_t> Back(int w, int h) {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    std::vector<uint32_t> out(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p = 0;
        std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * 4, 4);
        out[static_cast<size_t>(y * w + x)] = p & 0xFFFFFFu;
      }
    VornGraphics::UnlockBackBuffer();
    return out;
  }
};

struct Queued {
  RECT dest, source;
  uint32_t colour;
};

TEST_F(SpriteBatchPixelsTest, BlendedSpritesGiveTheirTexelsTimesTheirColourOverTheTarget) {
  VornGraphics::SetUse32BitTexture();
  StartSprites();
  std::mt19937 rng(17);
  VornTexture* texture = RandomPicture(rng);
  constexpr int kW = 200, kH = 120, kBackground = 0x306090;
  for (uint32_t blend : {kVornBlendNormal, kVornBlendAdd, kVornBlendOneOne}) {
    VornSprite* batch = CreateSprite(400, 1, blend, nullptr);
    batch->SetTexture(texture, 0);
    std::vector<Queued> sprites;
    for (int i = 0; i < 400; ++i) {
      // Mostly 16 x 16 sprites of a few kinds, some 80 pixels wide (rows long enough to be
      // filtered across once), some across the screen's left and top edges.
      const bool wide = i % 7 == 0;
      const LONG w = wide ? 80 : 16, h = wide ? 6 : 16;
      const LONG sx = wide ? 40 : static_cast<LONG>(16 * (rng() % 4));
      const LONG sy = static_cast<LONG>(16 * (rng() % 3));
      const LONG x = static_cast<LONG>(rng() % kW) - 12, y = static_cast<LONG>(rng() % kH) - 10;
      sprites.push_back(
          {{x, y, x + w, y + h}, {sx, sy, sx + w, sy + h}, static_cast<uint32_t>(rng())});
      ASSERT_EQ(batch->DrawSquare(&sprites.back().dest, 0.0f, &sprites.back().source,
                                  sprites.back().colour, 1),
                1u);
    }
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF000000u | kBackground);
    batch->Rendering();
    VornGraphics::EndScene();

    std::vector<uint32_t> expected(static_cast<size_t>(kW * kH), kBackground);
    for (const Queued& s : sprites)
      for (LONG y = std::max<LONG>(s.dest.top, 0); y < std::min<LONG>(s.dest.bottom, kH); ++y)
        for (LONG x = std::max<LONG>(s.dest.left, 0); x < std::min<LONG>(s.dest.right, kW); ++x) {
          const uint32_t t = texels_[static_cast<size_t>((s.source.top + y - s.dest.top) * kTexW +
                                                         s.source.left + x - s.dest.left)];
          uint32_t& d = expected[static_cast<size_t>(y * kW + x)];
          const int a = Mul(static_cast<int>(t >> 24), static_cast<int>(s.colour >> 24));
          uint32_t out = 0;
          for (int shift = 0; shift < 24; shift += 8) {
            const int src = Mul(static_cast<int>((t >> shift) & 255),
                                static_cast<int>((s.colour >> shift) & 255));
            const int dst = static_cast<int>((d >> shift) & 255);
            // Normal: source alpha over inverse source alpha; Add: source alpha over one;
            // OneOne: one over one.
            const int v = blend == kVornBlendNormal ? (src * a + dst * (255 - a) + 127) / 255
                          : blend == kVornBlendAdd  ? std::min(255, dst + Mul(src, a))
                                                    : std::min(255, src + dst);
            out |= static_cast<uint32_t>(v) << shift;
          }
          d = out;
        }
    const std::vector<uint32_t> back = Back(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_EQ(back[static_cast<size_t>(y * kW + x)], expected[static_cast<size_t>(y * kW + x)])
            << "blend " << blend << ", pixel " << x << ", " << y;
    batch->Release();
  }
  texture->Release();
}

}  // namespace
