// Texture drawing: vertex placement with the texel and screen offsets, pixel-exact 1:1 and
// rotated quads, free quads, every blend type on known colours (Sub included), the polygon
// count and the blend passes around them.
#include <cmath>

#include "engine/graphics/texture_fixture.h"

namespace {

// Draws known pictures through a started device and checks two kinds of result: the recorded draw
// calls with their vertices, blend factors and counts, and the pixels left in the back buffer.
// Load turns a colour function into an archive entry and that entry into a texture, which a test
// then draws. Recording has to be switched on before the draws under test, and pixels are read
// after EndScene. The tests don't release their textures, because the base fixture's TearDown
// empties the texture list, resets the offsets and stops the recording.
class TextureDraw : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    StartModules();
    // Full 32-bit textures keep all eight bits of each channel, and point filtering takes one
    // texel per pixel. With 16-bit formats or blended neighbours the exact pixel comparisons below
    // would fail.
    VornGraphics::SetUse32BitTexture();
    VornGraphics::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    VornGraphics::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  }

  // A texture of the picture from an archive entry.
  VornTexture* Load(uint32_t w, uint32_t h,
                    const std::function<uint32_t(uint32_t, uint32_t)>& argb) {
    VornTexture* t = CreateTexture(Archive("pic", Picture(w, h, argb)).c_str(), "pic", 1, nullptr);
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_EQ(t->IsValid(), 1u);
    return t;
  }

  // The colour tells which texel was sampled: x sits in red, y in green and blue stays constant,
  // so texel (16, 8) is 0xFF10085A. Coordinates have to stay below 256 to be told apart.
  static uint32_t Pattern(uint32_t x, uint32_t y) { return 0xFF000000u | x << 16 | y << 8 | 0x5A; }
};

TEST_F(TextureDraw, VerticesCarryTheTexelAndScreenOffsets) {
  VornTexture* t = Load(128, 64, Pattern);
  platform::testing::RecordDraws(true);
  RECT dest{100, 100, 164, 164}, source{0, 0, 64, 64};
  t->Draw(&dest, 65536.0f, &source, 0x80FFFFFFu, kVornBlendNormal);
  // The texel offset is shared by all textures, so it changes the next draw only because it is set
  // between the two; TearDown puts it back.
  VornTexture::SetTexelOffset(0.0f);
  t->Draw(&dest, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNormal);
  const auto draws = platform::testing::RecordedDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLEFAN);
  EXPECT_EQ(draws[0].primitiveCount, 2u);
  // Transformed position (0x004), diffuse colour (0x040) and one texture coordinate set (0x100).
  // That is four floats, a DWORD and two floats, hence the stride of 28 bytes.
  EXPECT_EQ(draws[0].fvf, 0x144u);
  EXPECT_EQ(draws[0].stride, 28u);
  EXPECT_EQ(draws[0].texture0, t->GetTexture());
  EXPECT_EQ(draws[0].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  const auto v = TexturedVertices(draws[0]);
  ASSERT_EQ(v.size(), 4u);
  // Corners run clockwise from the top left as x, y and then the source position in texels. The
  // screen offset moves every corner by -0.5, so 100 becomes 99.5, while the texel offset pulls
  // the source edges inwards, 0 to 0.5 and 64 to 63.5. The loop divides by the texture size to get
  // u and v.
  const float expected[4][4] = {{99.5f, 99.5f, 0.5f, 0.5f},
                                {163.5f, 99.5f, 63.5f, 0.5f},
                                {163.5f, 163.5f, 63.5f, 63.5f},
                                {99.5f, 163.5f, 0.5f, 63.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].u, expected[i][2] / 128) << i;
    EXPECT_FLOAT_EQ(v[i].v, expected[i][3] / 64) << i;
    // The depth argument 65536 arrives as z 1.0.
    EXPECT_FLOAT_EQ(v[i].z, 1.0f);
    EXPECT_FLOAT_EQ(v[i].rhw, 1.0f);
    EXPECT_EQ(v[i].diffuse, 0x80FFFFFFu);
  }
  const auto w = TexturedVertices(draws[1]);
  EXPECT_FLOAT_EQ(w[0].u, 0.0f);
  EXPECT_FLOAT_EQ(w[2].u, 64.0f / 128);
  EXPECT_FLOAT_EQ(w[2].v, 1.0f);
}

TEST_F(TextureDraw, AOneToOneDrawReproducesTheSourceTexels) {
  VornTexture* t = Load(64, 48, Pattern);
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  RECT dest{100, 50, 132, 82}, source{16, 8, 48, 40};
  // The inset source spans 31 texels over 32 pixels, yet each pixel still hits its own texel:
  // pixel 100 samples 16.5 + 0.5 * 31 / 32 = 16.98, texel 16, and pixel 131 samples 47.02, texel
  // 47.
  t->Draw(&dest, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::EndScene();
  // The loop reaches one pixel beyond the quad on each side, so a quad that is shifted or too
  // large fails as well. Inside, pixel (100, 50) maps to texel (100 - 84, 50 - 42) = (16, 8), the
  // source's corner.
  for (int32_t y = 49; y <= 82; ++y)
    for (int32_t x = 99; x <= 132; ++x) {
      const bool inside = x >= 100 && x < 132 && y >= 50 && y < 82;
      const uint32_t want =
          inside ? Pattern(static_cast<uint32_t>(x - 84), static_cast<uint32_t>(y - 42)) & 0xFFFFFF
                 : 0;
      ASSERT_EQ(BackPixel(x, y), want) << x << "," << y;
    }
}

TEST_F(TextureDraw, AQuarterTurnLandsAroundTheDestinationCentre) {
  // Left half red, right half blue.
  VornTexture* t =
      Load(64, 32, [](uint32_t x, uint32_t) { return x < 32 ? 0xFFFF0000u : 0xFF0000FFu; });
  platform::testing::RecordDraws(true);
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  RECT dest{200, 200, 264, 232}, source{0, 0, 64, 32};
  // A full turn is 65536 units, so 16384 is a quarter. The 64 x 32 quad then covers 32 x 64 pixels
  // about the same centre, (232, 216).
  t->DrawRotate(&dest, 0.0f, &source, 16384, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::EndScene();
  const auto v = TexturedVertices(platform::testing::RecordedDraws().at(0));
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const auto& p : v) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  EXPECT_NEAR(maxX - minX, 32.0f, 1e-3f);
  EXPECT_NEAR(maxY - minY, 64.0f, 1e-3f);
  // The tolerance leaves room for the half-pixel screen offset, which puts the centre at 231.5.
  EXPECT_NEAR((minX + maxX) * 0.5f, 232.0f, 0.51f);
  EXPECT_NEAR((minY + maxY) * 0.5f, 216.0f, 0.51f);
  // The quad's right (blue) half turned a quarter towards +y: it is now the lower half.
  EXPECT_EQ(BackPixel(232, 230), 0x0000FFu);
  EXPECT_EQ(BackPixel(232, 200), 0xFF0000u);
  // This pixel lies in the unrotated rectangle (x from 200 to 264) but outside the turned one (x
  // from 216 to 248), so it keeps the clear colour.
  EXPECT_EQ(BackPixel(210, 216), 0u);
}

TEST_F(TextureDraw, FreeQuadsAndFloatVariantsPlaceTheirCorners) {
  VornTexture* t = Load(32, 32, Pattern);
  platform::testing::RecordDraws(true);
  const int32_t corners[4][2] = {{10, 20}, {50, 25}, {45, 70}, {5, 60}};
  RECT source{0, 0, 32, 32};
  t->DrawQuad(corners, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNone);
  const VornPointF points[4] = {{10, 20}, {50, 25}, {45, 70}, {5, 60}};
  t->DrawQuadF(points, 0.0f, VornRectF(0, 0, 32, 32), 0xFFFFFFFFu, kVornBlendNone);
  RECT dest{1, 2, 3, 4};
  t->Draw(&dest, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNone);
  t->DrawF(VornRectF(1, 2, 3, 4), 0.0f, VornRectF(0, 0, 32, 32), 0xFFFFFFFFu, kVornBlendNone);
  t->DrawRotate(&dest, 0.0f, &source, 5000, 0xFFFFFFFFu, kVornBlendNone);
  t->DrawRotateF(VornRectF(1, 2, 3, 4), 0.0f, VornRectF(0, 0, 32, 32), 5000, 0xFFFFFFFFu,
                 kVornBlendNone);
  const auto draws = platform::testing::RecordedDraws();
  ASSERT_EQ(draws.size(), 6u);
  const auto q = TexturedVertices(draws[0]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[i].x, corners[i][0] - 0.5f);
    EXPECT_FLOAT_EQ(q[i].y, corners[i][1] - 0.5f);
  }
  EXPECT_FLOAT_EQ(q[1].u, 31.5f / 32);
  EXPECT_FLOAT_EQ(q[3].v, 31.5f / 32);
  // The draws were issued in pairs, integer version first and float version second, so 0 and 1, 2
  // and 3, 4 and 5 must carry identical vertices.
  for (size_t i = 0; i < 6; i += 2) EXPECT_EQ(draws[i].vertices, draws[i + 1].vertices) << i;
}

TEST_F(TextureDraw, EveryDrawCountsTwoPolygonsAndDegenerateQuadsAreStillDrawn) {
  VornTexture* t = Load(8, 8, Pattern);
  platform::testing::RecordDraws(true);
  const int32_t before = Polygons();
  RECT empty{40, 40, 40, 40}, source{0, 0, 8, 8};
  t->Draw(&empty, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNone);
  EXPECT_EQ(Polygons() - before, 2);
  EXPECT_EQ(platform::testing::RecordedDraws().size(), 1u);
  t->Draw(&source, 0.0f, &source, 0xFFFFFFFFu, kVornBlendSub);
  // The quad and the two inversions.
  EXPECT_EQ(Polygons() - before, 8);
}

TEST_F(TextureDraw, ABlendValueAboveSevenKeepsTheFactorsSet) {
  VornTexture* t = Load(8, 8, Pattern);
  platform::testing::RecordDraws(true);
  RECT r{0, 0, 8, 8};
  // Mul goes first to leave factors that can be recognised, ZERO and SRCCOLOR; the draw with type
  // 9 must then still show them.
  t->Draw(&r, 0.0f, &r, 0xFFFFFFFFu, kVornBlendMul);
  t->Draw(&r, 0.0f, &r, 0xFFFFFFFFu, 9);
  const auto draws = platform::testing::RecordedDraws();
  EXPECT_EQ(draws[1].srcBlend, static_cast<DWORD>(D3DBLEND_ZERO));
  EXPECT_EQ(draws[1].destBlend, static_cast<DWORD>(D3DBLEND_SRCCOLOR));
}

// Each blend type on a known target and a known picture: the result per channel.
TEST_F(TextureDraw, EveryBlendTypeCombinesKnownColours) {
  const double d[3] = {0x40 / 255.0, 0x80 / 255.0, 0xC0 / 255.0};  // target R, G, B
  const double s[3] = {0xFF / 255.0, 0x80 / 255.0, 0x20 / 255.0};  // picture R, G, B
  const double a = 0x80 / 255.0;                                   // picture alpha
  VornTexture* t = Load(16, 16, [](uint32_t, uint32_t) { return 0x80FF8020u; });
  struct Case {
    VornBlendType type;
    // Works on channels scaled to 0..1 and may return values outside that range; the loop clamps
    // them as the target would.
    double (*f)(double s, double d, double a);
  };
  // clang-format off
  const Case cases[] = {
      {kVornBlendNone, [](double s, double, double) { return s; }},
      {kVornBlendNormal, [](double s, double d, double a) { return s * a + d * (1 - a); }},
      {kVornBlendAdd, [](double s, double d, double a) { return s * a + d; }},
      {kVornBlendSub, [](double s, double d, double a) { return d - s * a; }},
      {kVornBlendMul, [](double s, double d, double) { return d * s; }},
      {kVornBlendOneOne, [](double s, double d, double) { return s + d; }},
      {kVornBlendBright, [](double s, double d, double) { return s * d + d; }},
      {kVornBlendReverse, [](double s, double d, double) { return (1 - d) * s; }},
  };
  // clang-format on
  for (const Case& c : cases) {
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF4080C0u);
    RECT r{10, 10, 26, 26};
    RECT source{0, 0, 16, 16};
    t->Draw(&r, 0.0f, &source, 0xFFFFFFFFu, c.type);
    VornGraphics::EndScene();
    const uint32_t inside = BackPixel(18, 18);
    for (int ch = 0; ch < 3; ++ch) {
      // Sub on red gives 64 - 255 * 128 / 255 = -64, which clamps to 0; OneOne on red gives 64 +
      // 255 = 319, which clamps to 255. Sub gets there by adding to an inverted target: 1 - ((1 -
      // d) + s * a) = d - s * a.
      const double want = std::clamp(c.f(s[ch], d[ch], a), 0.0, 1.0) * 255.0;
      const int got = static_cast<int>((inside >> (16 - 8 * ch)) & 0xFF);
      EXPECT_NEAR(got, want, 2.0) << "type " << c.type << " channel " << ch;
    }
    // Outside the quad the target is as it was, also after Sub's two inversions.
    EXPECT_EQ(BackPixel(5, 5), 0x4080C0u) << "type " << c.type;
  }
}

TEST_F(TextureDraw, BlendPassesSetTheSharedStateAndInvertOnlyForSub) {
  EXPECT_EQ(VornEffect::GetScreenQuad()[2].x, 640.0f);
  EXPECT_EQ(VornEffect::GetScreenQuad()[2].y, 480.0f);
  // Both states are set to something other than what the blend pass needs. Alpha testing is off by
  // default in Direct3D, so without this the check below would pass even if BeginBlend left it
  // alone.
  VornGraphics::SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  platform::testing::RecordDraws(true);
  const int32_t before = Polygons();
  VornEffect::BeginBlend(kVornBlendNormal);
  VornEffect::EndBlend();
  EXPECT_TRUE(platform::testing::RecordedDraws().empty());
  EXPECT_EQ(Polygons(), before);
  // Read after EndBlend: the pass leaves its factors and states in place rather than restoring the
  // earlier ones.
  EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
  EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  DWORD fvf = 0;
  // In Direct3D 8 a vertex format code serves as the shader handle, so this returns the current
  // format: position and diffuse colour, without texture coordinates.
  VornGraphics::GetDevice()->GetVertexShader(&fvf);
  EXPECT_EQ(fvf, 0x44u);

  VornEffect::BeginBlend(kVornBlendSub);
  VornEffect::EndBlend();
  const auto draws = platform::testing::RecordedDraws();
  ASSERT_EQ(draws.size(), 2u);
  for (const auto& draw : draws) {
    EXPECT_EQ(draw.fvf, 0x44u);
    EXPECT_EQ(draw.texture0, nullptr);
    // INVDESTCOLOR with ZERO yields source * (1 - target), which for a white quad is the inverted
    // target.
    EXPECT_EQ(draw.srcBlend, static_cast<DWORD>(D3DBLEND_INVDESTCOLOR));
    EXPECT_EQ(draw.destBlend, static_cast<DWORD>(D3DBLEND_ZERO));
    EXPECT_EQ(ShapeVertices(draw)[2].x, 640.0f);
  }
  EXPECT_EQ(Polygons() - before, 4);
}

TEST_F(TextureDraw, TheInversionQuadFollowsTheBackBufferAfterAModeChange) {
  VornApp::SetEventMode(1);
  VornGraphics::RestoreDevice(1);
  EXPECT_EQ(VornEffect::GetScreenQuad()[2].x,
            static_cast<float>(VornGraphics::GetBackBufferWidth()));
  // The fixed number proves that the mode really changed from the 640 pixels of the start; the
  // comparison before it would also hold without any change.
  EXPECT_EQ(VornEffect::GetScreenQuad()[2].x, 1024.0f);
}

}  // namespace
