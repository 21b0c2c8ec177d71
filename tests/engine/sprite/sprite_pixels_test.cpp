// Batches down to the picture, with point filtering: exact coverage of a sprite, perspective-
// correct texturing of a tilted one, the Sub blend, and a frame redrawn after device loss.
#include <cmath>

#include "engine/sprite/sprite_fixture.h"

namespace {

// Draws batches to the back buffer and compares the pixels read back with colours worked out by
// hand. Picture builds a texture from a function of the texel position, Frame clears, renders the
// batches in the order given and presents, and BackPixel then supplies the result without its
// alpha. The device states set up here make a pixel one unfiltered texel times the vertex colour,
// so a white vertex colour shows the texture unchanged. For the tilted sprite, At repeats the
// rasterizer's interpolation on the recorded vertices to find the texel each pixel should show.
class SpritePixelsTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // Picture writes four bytes a texel, so the format has to be settled before the first texture
    // is created.
    VornGraphics::SetUse32BitTexture();
    StartSprites();
    for (uint32_t type : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER})
      VornGraphics::SetTextureStageState(0, type, D3DTEXF_POINT);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  }

  // A texture of w x h whose texel (x, y) is colour(x, y).
  template <typename F>
  VornTexture* Picture(int32_t w, int32_t h, F colour) {
    VornTexture* texture = CreateTexture(w, h, 1, nullptr);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_A8R8G8B8);
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(texture->Lock(&bits, &pitch), 1u);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t c = colour(x, y);
        // Rows are stepped by the pitch the lock returned, which may be larger than w * 4.
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
      }
    texture->Unlock();
    texture->Update();
    // The caller owns the returned texture and releases it at the end of the test.
    return texture;
  }

  // Does not reset the batches. An unsorted one can therefore be drawn again by the next Frame,
  // while a sorted one has to be queued anew.
  void Frame(uint32_t background, std::initializer_list<VornSprite*> sprites) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(background);
    for (VornSprite* s : sprites) s->Rendering();
    VornGraphics::EndScene();
    VornGraphics::Present();
  }
};

TEST_F(SpritePixelsTest, ASpriteCoversExactlyItsRectangleTexelForTexel) {
  VornTexture* texture =
      Picture(32, 32, [](int32_t x, int32_t y) { return 0xFF000000u | (x * 8) << 16 | (y * 8); });
  VornSprite* sprite = CreateSprite(1, 1, kVornBlendNone, nullptr);
  sprite->SetTexture(texture, 0);
  // 32 texels on 32 pixels. The screen offset puts the left edge at 9.5, so the centre of pixel 10
  // falls 0.5 texels into the source, the middle of texel 0.
  const RECT dest{10, 20, 42, 52}, source{0, 0, 32, 32};
  sprite->DrawSquare(&dest, 0, &source, 0xFFFFFFFFu, 1);
  Frame(0xFF000000u, {sprite});
  // Runs one pixel past each side, so a sprite that is a row or column too large fails as well.
  // The right and bottom edges, 42 and 52, are not covered.
  for (int32_t y = 19; y <= 52; ++y)
    for (int32_t x = 9; x <= 42; ++x) {
      const bool inside = x >= 10 && x < 42 && y >= 20 && y < 52;
      const uint32_t expected =
          inside ? static_cast<uint32_t>((x - 10) * 8) << 16 | ((y - 20) * 8) : 0u;
      ASSERT_EQ(BackPixel(x, y), expected) << x << ", " << y;
    }
  sprite->Release();
  texture->Release();
}

// The texture coordinate of a screen point inside triangle (a, b, c) as the rasterizer must find
// it: barycentric weights in screen space, each vertex's coordinate weighted by its rhw.
struct Sample {
  // False also for points close to an edge, not just for those outside the triangle.
  bool inside;
  float u, v;  // perspective-correct
  float affineU, affineV;
};

Sample At(const VornSpriteVertex& a, const VornSpriteVertex& b, const VornSpriteVertex& c, float x,
          float y) {
  // Twice the signed area. The weights below are divided by it, so either winding gives positive
  // weights inside; a triangle without area must not be passed.
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  const float wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
  const float wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
  const float wc = 1.0f - wa - wb;
  Sample s{};
  // The margin keeps out points near an edge, where the fill rule or the neighbouring triangle
  // decides the pixel.
  s.inside = wa > 0.02f && wb > 0.02f && wc > 0.02f;
  // The interpolated rhw, which undoes the weighting in the next two sums. Halfway between u = 0
  // with rhw 1 and u = 1 with rhw 0.5 this is 0.75 and u is 0.25 / 0.75 = 1/3, where affine
  // interpolation gives 0.5.
  const float q = wa * a.rhw + wb * b.rhw + wc * c.rhw;
  s.u = (wa * a.rhw * a.tex[0][0] + wb * b.rhw * b.tex[0][0] + wc * c.rhw * c.tex[0][0]) / q;
  s.v = (wa * a.rhw * a.tex[0][1] + wb * b.rhw * b.tex[0][1] + wc * c.rhw * c.tex[0][1]) / q;
  s.affineU = wa * a.tex[0][0] + wb * b.tex[0][0] + wc * c.tex[0][0];
  s.affineV = wa * a.tex[0][1] + wb * b.tex[0][1] + wc * c.tex[0][1];
  return s;
}

TEST_F(SpritePixelsTest, ATiltedCheckerboardIsTexturedInPerspective) {
  // 64 x 64 texels in cells of 8: white and dark blue.
  auto cell = [](float tx, float ty) {
    // 0 or 1, changing at each multiple of 8 in either direction: (7, 0) gives 0, (8, 0) gives 1
    // and (8, 8) gives 0 again.
    return (static_cast<int>(tx) / 8 + static_cast<int>(ty) / 8) % 2;
  };
  VornTexture* texture = Picture(64, 64, [&](int32_t x, int32_t y) {
    return cell(static_cast<float>(x), static_cast<float>(y)) ? 0xFFFFFFFFu : 0xFF000040u;
  });
  VornSprite* sprite = CreateSprite(1, 1, kVornBlendNone, nullptr);
  sprite->SetTexture(texture, 0);
  const RECT dest{200, 100, 328, 228}, source{0, 0, 64, 64};
  sprite->DrawSquareRotateXYZ(&dest, 0, &source, 0xFFFFFFFFu, 8192, 0, 0, 1);
  // Recording wraps Frame here instead of using Render, because the vertices and the pixels have
  // to come from the same draw.
  platform::testing::RecordDraws(true);
  Frame(0xFF000000u, {sprite});
  const auto draws = platform::testing::RecordedDraws();
  platform::testing::RecordDraws(false);
  ASSERT_EQ(draws.size(), 1u);
  const auto v = Vertices(draws[0]);
  ASSERT_EQ(v.size(), 6u);
  int checked = 0, unlikeAffine = 0;
  // The scan reaches beyond the rectangle on all sides, since the tilted sprite's near edge is
  // drawn longer than the rectangle is wide.
  for (int32_t y = 80; y < 250; y += 3)
    for (int32_t x = 180; x < 350; x += 3) {
      for (int t = 0; t < 2; ++t) {
        const Sample s =
            At(v[3 * t], v[3 * t + 1], v[3 * t + 2], static_cast<float>(x), static_cast<float>(y));
        if (!s.inside) continue;
        const float tx = s.u * 64, ty = s.v * 64;
        // Only points well inside a cell: the rounding of the last bit must not decide.
        const float fx = std::fmod(tx, 8.0f), fy = std::fmod(ty, 8.0f);
        // For example tx = 15.8 leaves 7.8 and is skipped: a tiny difference in the division could
        // move it into the next cell.
        if (fx < 0.5f || fx > 7.5f || fy < 0.5f || fy > 7.5f) continue;
        const uint32_t expected = cell(tx, ty) ? 0xFFFFFFu : 0x000040u;
        EXPECT_EQ(BackPixel(x, y), expected) << x << ", " << y << " texel " << tx << ", " << ty;
        ++checked;
        // Counts the points where affine interpolation would land in a cell of the other colour.
        if (cell(s.affineU * 64, s.affineV * 64) != cell(tx, ty)) ++unlikeAffine;
      }
    }
  // Without this the test would pass even if no point had been compared.
  EXPECT_GT(checked, 300);
  EXPECT_GT(unlikeAffine, 10) << "the tilt is strong enough to tell perspective from affine";
  sprite->Release();
  texture->Release();
}

TEST_F(SpritePixelsTest, EachStageReadsItsOwnCoordinateSet) {
  // Stage 0 white; stage 1 red on its left half, blue on its right, and only its left half is
  // the stage's source: wherever stage 1 read stage 0's coordinates, blue would show.
  VornTexture* white = Picture(16, 16, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
  VornTexture* halves =
      Picture(16, 16, [](int32_t x, int32_t) { return x < 8 ? 0xFFFF0000u : 0xFF0000FFu; });
  for (uint32_t type : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER})
    VornGraphics::SetTextureStageState(1, type, D3DTEXF_POINT);
  VornGraphics::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  VornGraphics::SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Stage 1 multiplies its texel with the result of stage 0. That result is white, so the pixel
  // shows the colour of stage 1 alone.
  VornGraphics::SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  VornSprite* sprite = CreateSprite(1, 2, kVornBlendNone, nullptr);
  sprite->SetTexture(white, 0);
  sprite->SetTexture(halves, 1);
  const RECT dest{10, 10, 42, 42}, sources[2] = {{0, 0, 16, 16}, {0, 0, 8, 16}};
  sprite->DrawSquare(&dest, 0, sources, 0xFFFFFFFFu, 2);
  Frame(0xFF000000u, {sprite});
  // Pixel 41 tells the sets apart: 31.5 / 32 of the way across, stage 1's own u is about 0.49,
  // texel 7 and red, while stage 0's u of about 0.98 would be texel 15 and blue.
  for (int32_t x : {10, 25, 41}) EXPECT_EQ(BackPixel(x, 20), 0xFF0000u) << x;
  // Turns off again the second stage that this test switched on.
  VornGraphics::SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  sprite->Release();
  white->Release();
  halves->Release();
}

TEST_F(SpritePixelsTest, SubTakesTheColourAwayFromTheTarget) {
  VornSprite* sprite = CreateSprite(1, 0, kVornBlendSub, nullptr);
  const RECT dest{10, 10, 20, 20}, source{0, 0, 1, 1};
  sprite->DrawSquare(&dest, 0, &source, 0xFF203040u, 0);
  struct Case {
    uint32_t background, inside;
  };
  // The target is inverted, the colour added and the target inverted back. For red, 0x80 becomes
  // 0x7F, plus 0x20 is 0x9F, and inverted 0x60. From 0x10 the sum 0xEF + 0x20 saturates at 0xFF,
  // which inverts to 0, so the result stops at black.
  for (const Case& c : {Case{0xFF808080u, 0x605040u}, Case{0xFF101010u, 0x000000u}}) {
    Frame(c.background, {sprite});
    EXPECT_EQ(BackPixel(12, 12), c.inside) << std::hex << c.background;
    EXPECT_EQ(BackPixel(25, 12), c.background & 0xFFFFFFu) << "outside the sprite, inverted twice";
  }
  sprite->Release();
}

TEST_F(SpritePixelsTest, AFrameIsRedrawnTheSameAfterTheDeviceComesBack) {
  VornTexture* texture =
      Picture(16, 16, [](int32_t x, int32_t y) { return 0xFF000000u | (x * 16) << 8 | (y * 16); });
  VornSprite* kept = CreateSprite(4, 1, kVornBlendNone, nullptr);
  VornSprite* sorted = CreateSprite(4, 1, kVornBlendAdd, nullptr);
  kept->SetTexture(texture, 0);
  sorted->SetTexture(texture, 0);
  sorted->SetSortMode(1);
  const RECT source{0, 0, 16, 16};
  const RECT a{5, 5, 37, 37};
  // The pivot (16, 16) is the middle of the 32 by 32 rectangle; 3000 of 65536 units is about 16.5
  // degrees. This batch is queued once and drawn in all three frames.
  kept->DrawSquareRotate(&a, 0, &source, 0xFFFFFFFFu, 3000, 16, 16, 1);
  auto queueSorted = [&] {
    // A sorted flush uses up its queue, so this runs before each Frame; the reset starts it from
    // an empty batch.
    sorted->ResetBuffer();
    const RECT b{20, 20, 60, 44}, c{30, 10, 50, 60};
    sorted->DrawSquare(&b, 100, &source, 0x80FFFFFFu, 1);
    sorted->DrawSquare(&c, 5, &source, 0x80FF0000u, 1);
  };
  auto picture = [&] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) pixels.push_back(BackPixel(x, y));
    return pixels;
  };
  queueSorted();
  Frame(0xFF000000u, {kept, sorted});
  const auto before = picture();

  platform::testing::LoseDevices(false);
  // This frame meets the lost device. Its picture is not compared; only the one after it is.
  queueSorted();
  Frame(0xFF000000u, {kept, sorted});
  // The reset goes through only because both batches let go of their default-pool buffers.
  EXPECT_EQ(platform::testing::ResetCalls(), 1u);
  EXPECT_EQ(VornGraphics::GetDevice()->TestCooperativeLevel(), D3D_OK);
  queueSorted();
  Frame(0xFF000000u, {kept, sorted});
  // Covers both ways back: the unsorted batch redraws vertices queued before the loss, the sorted
  // one vertices queued after it.
  EXPECT_EQ(picture(), before);
  kept->Release();
  sorted->Release();
  texture->Release();
}

}  // namespace
