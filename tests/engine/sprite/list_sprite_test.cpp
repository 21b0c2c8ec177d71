// List sprites: band geometry and texture coordinates, strips, partial locks that keep earlier
// bands, capacity, textures, device reset, log lines and failures at creation.
#include "engine/sprite/batch2d_fixture.h"

namespace {

// Queues bands of sections in list sprites and checks what Rendering submits for them. Band builds
// a straight strip and hands it to Set, whose return value of 1 or 0 tells whether the band was
// accepted. Record then captures the draws, and PrimitiveVertices reads back the corners written
// to the buffer. SetUp must run the base fixture first and StartBatches after it, before a test
// creates a batch.
class ListSpriteTest : public Batch2DTest {
 protected:
  void SetUp() override {
    Batch2DTest::SetUp();
    StartBatches();
  }

  // A straight band of n sections along x from (x0, y), half width 10, angle 0.
  static uint32_t Band(VornListSprite* batch, uint32_t n, float x0, float y, uint32_t colour,
                       const int32_t source[4]) {
    // Set is given pointers but no count, so n has to equal the section count the batch was
    // created with. Only x differs between sections: 8 of them from 100 end at 170.
    std::vector<float> x(n), ys(n, y), z(n, 0.0f), hw(n, 10.0f);
    std::vector<uint32_t> angle(n, 0), colours(n, colour);
    for (uint32_t k = 0; k < n; ++k) x[k] = x0 + 10.0f * k;
    return batch->Set(x.data(), ys.data(), z.data(), hw.data(), angle.data(), colours.data(),
                      source);
  }
};

TEST_F(ListSpriteTest, ASectionBecomesAPairAcrossTheBandWithUAcrossAndVAlong) {
  // The offset moves texture coordinates half a texel inside the source, so a width of 64 runs
  // from 0.5 to 63.5.
  VornTexture::SetTexelOffset(0.5f);
  VornTexture* texture = CreateTexture(256, 256, 1, nullptr);
  VornListSprite* batch = CreateListSprite(2, 8, kVornBlendNormal, nullptr);
  batch->SetTexture(texture);
  const int32_t source[4] = {0, 0, 64, 128};
  // Section 0 at (100, 50); the others further along x.
  ASSERT_EQ(Band(batch, 8, 100, 50, 0xFF102030u, source), 1u);
  const auto draws = Record([&] { batch->Rendering(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLESTRIP);
  // Each section adds two vertices and a strip of n vertices holds n - 2 triangles: 8 sections
  // give 16 vertices and 14 triangles.
  EXPECT_EQ(draws[0].primitiveCount, 14u);
  // Direct3D's flags for a transformed position (0x004), a diffuse colour (0x040) and one texture
  // coordinate pair (0x100).
  EXPECT_EQ(draws[0].fvf, 0x144u);
  EXPECT_EQ(draws[0].texture0, texture->GetTexture());
  const auto v = PrimitiveVertices(draws[0]);
  ASSERT_EQ(v.size(), 16u);
  // At angle 0 the pair stands at y 50 - 10 and 50 + 10 with the same x; half a pixel then comes
  // off both axes, giving 99.5, 39.5 and 59.5.
  EXPECT_FLOAT_EQ(v[0].x, 99.5f);
  EXPECT_FLOAT_EQ(v[0].y, 39.5f);
  EXPECT_FLOAT_EQ(v[1].x, 99.5f);
  EXPECT_FLOAT_EQ(v[1].y, 59.5f);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f / 256.0f);
  EXPECT_FLOAT_EQ(v[1].u, 63.5f / 256.0f);
  EXPECT_FLOAT_EQ(v[0].v, 0.5f / 256.0f);
  EXPECT_FLOAT_EQ(v[15].v, 127.5f / 256.0f);
  EXPECT_EQ(v[14].colour, 0xFF102030u);
  EXPECT_EQ(v[0].rhw, 1.0f);
  // A quarter turn lays the pair along x.
  batch->ResetBuffer();
  float x[8] = {}, y[8] = {}, z[8] = {}, hw[8] = {10, 10, 10, 10, 10, 10, 10, 10};
  // A full turn is 65,536, so 16384 is a quarter: the first corner goes from (0, -10) to (10, 0),
  // then to (9.5, -0.5) after the half pixel.
  uint32_t angle[8] = {16384, 0, 0, 0, 0, 0, 0, 0}, colours[8] = {};
  batch->Set(x, y, z, hw, angle, colours, source);
  // Index 0 is the new band only because of the reset; without it the first band would still lead.
  const auto turned = PrimitiveVertices(Record([&] { batch->Rendering(); })[0]);
  EXPECT_NEAR(turned[0].x, 9.5f, 1e-4);
  EXPECT_NEAR(turned[0].y, -0.5f, 1e-4);
  texture->Release();
}

TEST_F(ListSpriteTest, LaterBandsLockOnlyTheirOwnRangeAndEarlierOnesSurvive) {
  platform::testing::PoisonBuffers(true);
  VornListSprite* batch = CreateListSprite(3, 2, kVornBlendNormal, nullptr);
  const int32_t source[4] = {0, 0, 1, 1};
  // Each band gets its own y and colour, so one overwritten by a later lock would be recognised.
  for (uint32_t i = 0; i < 3; ++i)
    ASSERT_EQ(Band(batch, 2, 0, 20.0f * i, 0xFF000001u + i, source), 1u);
  EXPECT_EQ(Band(batch, 2, 0, 0, 0, source), 0u) << "full";
  const auto draws = Record([&] { batch->Rendering(); });
  platform::testing::PoisonBuffers(false);
  ASSERT_EQ(draws.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    const auto v = PrimitiveVertices(draws[i]);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(draws[i].primitiveCount, 2u);
    for (const auto& vertex : v) EXPECT_EQ(vertex.colour, 0xFF000001u + i) << "band " << i;
    // Band 2 gives 40 - 10 - 0.5 = 29.5; the half pixel comes off although this test sets no texel
    // offset.
    EXPECT_FLOAT_EQ(v[0].y, 20.0f * i - 10.5f);
  }
  // Drawing keeps the bands; a reset starts over at the buffer's start.
  EXPECT_EQ(Record([&] { batch->Rendering(); }).size(), 3u);
  batch->ResetBuffer();
  EXPECT_TRUE(Record([&] { batch->Rendering(); }).empty());
}

TEST_F(ListSpriteTest, TexturesComeAndGoAndTheSameTextureIsKept) {
  VornTexture* texture = CreateTexture(32, 32, 1, nullptr);
  VornListSprite* batch = CreateListSprite(1, 2, kVornBlendNormal, nullptr);
  batch->SetTexture(texture);
  // Setting the held texture again must leave the count unchanged, so that after the test's own
  // release the batch's single reference remains.
  batch->SetTexture(texture);
  texture->Release();
  ASSERT_EQ(batch->GetTexture(), texture);
  EXPECT_EQ(texture->GetRefCount(), 1u);
  // The batch held the last reference, so the texture must not be used after this.
  batch->SetTexture(nullptr);
  EXPECT_EQ(batch->GetTexture(), nullptr);
  const int32_t source[4] = {0, 0, 32, 32};
  Band(batch, 2, 10, 10, 0xFFFFFFFFu, source);
  const auto draws = Record([&] { batch->Rendering(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].texture0, nullptr);
  // Vertex 1 takes the source's right edge, so with a texture its u would be near 1; without one
  // there is no size to divide by.
  EXPECT_EQ(PrimitiveVertices(draws[0])[1].u, 0.0f);
}

TEST_F(ListSpriteTest, AfterADeviceResetTheBatchStartsEmpty) {
  VornListSprite* batch = CreateListSprite(2, 2, kVornBlendNormal, nullptr);
  const int32_t source[4] = {0, 0, 1, 1};
  Band(batch, 2, 10, 10, 1, source);
  VornListSprite::OnLostDeviceAll();
  EXPECT_EQ(Band(batch, 2, 10, 10, 1, source), 0u) << "no buffer while lost";
  VornListSprite::OnResetDeviceAll();
  EXPECT_EQ(batch->GetCount(), 0u);
  EXPECT_TRUE(Record([&] { batch->Rendering(); }).empty());
  // Colour 2 tells this band from the lost one, which had colour 1.
  EXPECT_EQ(Band(batch, 2, 10, 10, 2, source), 1u);
  const auto draws = Record([] { VornListSprite::RenderingAll(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(PrimitiveVertices(draws[0])[0].colour, 2u);
}

TEST_F(ListSpriteTest, LogLinesAndFailuresAtCreation) {
  std::vector<uint32_t> progress;
  static std::vector<uint32_t>* calls;
  // The callback captures nothing and reaches the vector through this static pointer, which
  // outlives the vector and so is set on each run.
  calls = &progress;
  VornListSprite* batch = CreateListSprite(5, 8, kVornBlendSub, [](uint32_t v) -> uint32_t {
    calls->push_back(v);
    return 0;
  });
  EXPECT_EQ(progress, (std::vector<uint32_t>{0, 0}));
  // 5 bands of 14 triangles make 70 and 5 of 16 vertices make 80; at 28 bytes a vertex that is
  // 2,240.
  EXPECT_EQ(Log(), "○ CreateListSprite / ID [" + Id(batch) +
                       "] / Sub Blend / MaxPolygon 70 / MaxVertex 80 / 2240 ByteUse / Complete!\n");
  // The ID is taken while the batch still exists, for the line its release writes.
  const std::string id = Id(batch);
  batch->Release();
  EXPECT_EQ(Log(), "● ReleaseSprite  / ID [" + id + "]\n");

  struct Case {
    const char* what;
    uint32_t sections;
    bool failBuffer;
    const char* error;
  } cases[] = {
      {"vertex buffer", 4, true, "ERROR : 頂点バッファの生成に失敗\n"},
      {"one section", 1, false, "ERROR : セクション数は最低でも2つ必要です\n"},
      {"no section", 0, false, "ERROR : セクション数は最低でも2つ必要です\n"},
  };
  const int32_t source[4] = {0, 0, 1, 1};
  for (const Case& c : cases) {
    if (c.failBuffer) platform::testing::FailNextVertexBufferCreation();
    // A failed creation still returns an object, which refuses work and has to be released.
    VornListSprite* broken = CreateListSprite(4, c.sections, kVornBlendNormal, nullptr);
    ASSERT_NE(broken, nullptr) << c.what;
    EXPECT_EQ(Log(), "○ CreateListSprite / ID [" + Id(broken) + "] / " + c.error) << c.what;
    EXPECT_EQ(Band(broken, c.sections, 0, 0, 1, source), 0u) << c.what;
    EXPECT_TRUE(Record([&] { broken->Rendering(); }).empty()) << c.what;
    broken->Release();
    // Reading the log empties it, so the release line does not run into the next case.
    Log();
  }
  // A failed lock refuses the band.
  VornListSprite* fine = CreateListSprite(2, 2, kVornBlendNormal, nullptr);
  platform::testing::FailNextBufferLock();
  EXPECT_EQ(Band(fine, 2, 0, 0, 1, source), 0u);
  EXPECT_EQ(fine->GetCount(), 0u);
  EXPECT_EQ(Polygons(), 0);
}

}  // namespace
