// The 2D primitive batch: draw order sorted and not, depth and kind refusals, capacity, the
// transforms, textures, pixels, log lines and failures at creation.
#include "engine/sprite/batch2d_fixture.h"
#include "platform/testing/kernel.h"

namespace {

using platform::testing::RecordedDraw;

// The colour of every primitive of a draw (from its first vertex).
std::vector<uint32_t> Colours(const RecordedDraw& draw, uint32_t perPrimitive) {
  std::vector<uint32_t> out;
  const auto v = PrimitiveVertices(draw);
  // The step is 3 for triangles, 2 for lines and 1 for points. One colour per primitive is enough
  // because Shape gives all its corners the same one.
  for (size_t i = 0; i < v.size(); i += perPrimitive) out.push_back(v[i].colour);
  return out;
}

void Shape(VornPrimitivePoint* p, uint32_t n, float x, float y, uint32_t colour) {
  // The corners run round an 8 x 8 square from its top left, and n takes the first ones: 1 for a
  // point, 2 for the top edge, 3 for a triangle, 4 for a quad. More than 4 would read past the
  // table. Texture coordinates repeat the position.
  const float xy[4][2] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
  for (uint32_t i = 0; i < n; ++i) p[i] = {xy[i][0], xy[i][1], colour, xy[i][0], xy[i][1]};
}

// Fixture for the primitive batch: tests push shapes at chosen depths and compare the order of
// their colours in the recorded draw. Triangle always uses the same place, so depth and colour are
// all that tell its shapes apart, and it passes on the push result, 1 when queued and 0 when
// refused.
class PrimitiveTest : public Batch2DTest {
 protected:
  void SetUp() override {
    Batch2DTest::SetUp();
    StartBatches();
  }
  uint32_t Triangle(VornPrimitive* batch, float z, uint32_t colour) {
    VornPrimitivePoint p[3];
    Shape(p, 3, 10, 10, colour);
    return batch->PushTriangle(p, z);
  }
};

TEST_F(PrimitiveTest, SortedBatchesDrawDeepestFirstAndABucketKeepsItsHeadFirst) {
  VornPrimitive* batch = CreatePrimitive(16, kVornBlendNormal, kVornPrimitiveTriangles);
  batch->SetSortMode(1);
  // P1..P4 at one depth, then 10.9 and 10.2 in one bucket, 65535 and 0 at the ends.
  for (uint32_t c = 1; c <= 4; ++c) Triangle(batch, 500.0f, c);
  // Buckets go by the whole part of the depth, so 10.9 and 10.2 share bucket 10 and their
  // fractions do not order them.
  Triangle(batch, 10.9f, 0xA9);
  Triangle(batch, 10.2f, 0xA2);
  Triangle(batch, 0.0f, 0x00);
  Triangle(batch, 65535.0f, 0xFF);
  auto draws = Record([&] { batch->Rendering(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, D3DPT_TRIANGLELIST);
  EXPECT_EQ(draws[0].fvf, 0x144u);
  EXPECT_EQ(draws[0].stride, 28u);
  // Within a bucket the first push stays at the head and each later one goes in right behind it:
  // 1, then 1 2, then 1 3 2, then 1 4 3 2. In the same way 0xA9 stays ahead of 0xA2.
  EXPECT_EQ(Colours(draws[0], 3), (std::vector<uint32_t>{0xFF, 1, 4, 3, 2, 0xA9, 0xA2, 0x00}));
  // The flush consumed the chains: a second one draws nothing rather than stale records.
  EXPECT_TRUE(Record([&] { batch->Rendering(); }).empty());

  // Unsorted: queuing order whatever the depths; drawing does not empty the queue.
  batch->SetSortMode(0);
  EXPECT_EQ(batch->GetCount(), 0u) << "SetSortMode empties the queue";
  // Depths 700, 500 and 600 would sort to 7, 6, 5, so the order 7, 5, 6 can only come from
  // queuing.
  for (uint32_t c : {7u, 5u, 6u}) Triangle(batch, static_cast<float>(c) * 100.0f, c);
  for (int i = 0; i < 2; ++i) {
    draws = Record([&] { batch->Rendering(); });
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(Colours(draws[0], 3), (std::vector<uint32_t>{7, 5, 6}));
  }
}

TEST_F(PrimitiveTest, ASortedQueueResetUnflushedLeavesNoChainsBehind) {
  VornPrimitive* batch = CreatePrimitive(4, kVornBlendNormal, kVornPrimitiveTriangles);
  batch->SetSortMode(1);
  // The four triangles fill the batch and occupy buckets 1 to 4, none of which is flushed before
  // the reset.
  for (uint32_t c = 1; c <= 4; ++c) Triangle(batch, static_cast<float>(c), c);
  batch->ResetBuffer();
  // Depth 3 reuses a bucket that held a record before the reset. A chain left there, or in buckets
  // 1, 2 and 4, would add triangles to the draw.
  Triangle(batch, 3.0f, 9);
  const auto draws = Record([&] { batch->Rendering(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].primitiveCount, 1u);
  EXPECT_EQ(Colours(draws[0], 3), std::vector<uint32_t>{9});
}

TEST_F(PrimitiveTest, DepthsKindsAndCapacityDecideWhatIsQueued) {
  VornPrimitive* batch = CreatePrimitive(3, kVornBlendNormal, kVornPrimitiveTriangles);
  struct Case {
    float z;
    uint32_t result;
  } cases[] = {{-0.5f, 0}, {65535.5f, 0}, {65535.0f, 1}, {0.0f, 1}};
  // Both ends of 0 to 65535 are accepted. -0.5 and 65535.5 are refused although cutting off their
  // fractions would give a valid bucket.
  for (const Case& c : cases) EXPECT_EQ(Triangle(batch, c.z, 1), c.result) << c.z;
  // Two of the four depths were accepted, which leaves one of the three slots for the quad below.
  EXPECT_EQ(batch->GetCount(), 2u);
  // Raw pushes: the batch's vertex count and a bucket depth only.
  VornPrimitiveVertex v[3] = {};
  // A triangle batch takes three vertices per primitive, so a count of 2 is refused even at a
  // valid depth.
  EXPECT_EQ(batch->PushPrimitive(v, 1.0f, 2), 0u);
  EXPECT_EQ(batch->PushPrimitive(v, 65536.0f, 3), 0u);
  EXPECT_EQ(batch->PushPrimitive(v, -1.0f, 3), 0u);
  VornPrimitivePoint line[2];
  Shape(line, 2, 0, 0, 1);
  EXPECT_EQ(batch->PushLine(line, 1.0f), 0u) << "a line does not fit a triangle batch";
  EXPECT_EQ(batch->GetCount(), 2u);
  // One free slot: the quad's first triangle goes in, the call still reports 1.
  VornPrimitivePoint quad[4];
  Shape(quad, 4, 20, 20, 0xC0);
  EXPECT_EQ(batch->PushQuad(quad, 1.0f), 1u);
  EXPECT_EQ(batch->GetCount(), 3u);
  EXPECT_EQ(batch->PushPrimitive(v, 1.0f, 3), 0u) << "full";
  const auto draws = Record([&] { batch->Rendering(); });
  ASSERT_EQ(draws.size(), 1u);
  const auto vertices = PrimitiveVertices(draws[0]);
  // Three triangles in all: two from the depth cases, then the quad's half at indices 6 to 8.
  ASSERT_EQ(vertices.size(), 9u);
  // The quad's first triangle is (p0, p1, p2); z is depth / 65,536.
  EXPECT_EQ(vertices[6].x, 20.0f);
  EXPECT_EQ(vertices[7].x, 28.0f);
  // The third corner is p2 at (28, 28); p3 would have x 20 and belongs to the half that found no
  // slot.
  EXPECT_EQ(vertices[8].y, 28.0f);
  EXPECT_EQ(vertices[6].z, 1.0f / 65536.0f);
  EXPECT_EQ(vertices[6].rhw, 1.0f);
}

TEST_F(PrimitiveTest, PointAndLineBatchesDrawSortedAndUnsorted) {
  for (uint32_t sorted : {0u, 1u}) {
    VornPrimitive* points = CreatePrimitive(4, kVornBlendNormal, kVornPrimitivePoints);
    VornPrimitive* lines = CreatePrimitive(4, kVornBlendNormal, kVornPrimitiveLines);
    points->SetSortMode(sorted);
    lines->SetSortMode(sorted);
    VornPrimitivePoint p[2];
    for (uint32_t i = 0; i < 3; ++i) {
      // The depths are 0, 100 and 200 in queuing order, so a sorted draw must reverse the colours.
      // PushPoint uses just the first of the two corners, PushLine both.
      Shape(p, 2, 10.0f * i, 5, 0x10 + i);
      EXPECT_EQ(points->PushPoint(p, 100.0f * i), 1u);
      EXPECT_EQ(lines->PushLine(p, 100.0f * i), 1u);
    }
    VornPrimitivePoint tri[3];
    Shape(tri, 3, 0, 0, 1);
    // Kinds are checked in this direction too: a point batch refuses a triangle.
    EXPECT_EQ(points->PushTriangle(tri, 1.0f), 0u);
    auto draws = Record([&] {
      points->Rendering();
      lines->Rendering();
    });
    // Each batch submits its three primitives in one draw, and the points come first because they
    // are rendered first.
    ASSERT_EQ(draws.size(), 2u) << "sorted " << sorted;
    EXPECT_EQ(draws[0].type, D3DPT_POINTLIST);
    EXPECT_EQ(draws[0].primitiveCount, 3u);
    EXPECT_EQ(draws[1].type, D3DPT_LINELIST);
    EXPECT_EQ(draws[1].primitiveCount, 3u);
    const std::vector<uint32_t> order =
        sorted ? std::vector<uint32_t>{0x12, 0x11, 0x10} : std::vector<uint32_t>{0x10, 0x11, 0x12};
    EXPECT_EQ(Colours(draws[0], 1), order) << "sorted " << sorted;
    EXPECT_EQ(Colours(draws[1], 2), order) << "sorted " << sorted;
    points->Release();
    lines->Release();
  }
}

TEST_F(PrimitiveTest, ScalingZoomAndTextureShapeTheVertices) {
  VornPrimitive* batch = CreatePrimitive(8, kVornBlendNormal, kVornPrimitiveTriangles);
  // Depth scaling at the reference depth is the identity; a zoom of 2 about (320, 240).
  batch->SetScaling(320, 240, 1000.0f, 4.0f);
  // The zoom doubles distances from (320, 240): x 330 becomes 340 and y 250 becomes 260.
  batch->SetZoom(320, 240, 2.0f);
  VornPrimitivePoint p[3] = {{330, 240, 1, 0, 0}, {330, 250, 1, 0, 0}, {320, 240, 1, 0, 0}};
  batch->PushTriangle(p, 1000.0f);
  // Transforms are applied when a shape is pushed, not when it is drawn: the first triangle stays
  // zoomed although the zoom is reset before Rendering.
  batch->ResetZoom();
  // Deeper with a positive strength: drawn closer to the centre.
  batch->PushTriangle(p, 1000.0f + 65536.0f / 4.0f / 2.0f);
  // Scaling is switched off before the textured triangle, which is pushed at depth 0 and would
  // otherwise be scaled for its distance from 1000.
  batch->ResetScaling();
  VornTexture* texture = CreateTexture(64, 32, 1, nullptr);
  batch->SetTexture(texture);
  // Unlike a list sprite, which lets its texture go on null, this batch ignores the call.
  batch->SetTexture(nullptr);
  EXPECT_EQ(batch->GetTexture(), texture) << "null keeps the texture";
  batch->SetTexture(texture);
  texture->Release();
  EXPECT_EQ(texture->GetRefCount(), 1u) << "the same texture again is not lost";
  VornPrimitivePoint t[3] = {{0, 0, 1, 16, 8}, {8, 0, 1, 64, 32}, {0, 8, 1, 0, 0}};
  batch->PushTriangle(t, 0.0f);
  const auto draws = Record([&] { batch->Rendering(); });
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].texture0, texture->GetTexture());
  const auto v = PrimitiveVertices(draws[0]);
  ASSERT_EQ(v.size(), 9u);
  EXPECT_FLOAT_EQ(v[0].x, 340.0f);
  EXPECT_FLOAT_EQ(v[0].y, 240.0f);
  EXPECT_FLOAT_EQ(v[1].y, 260.0f);
  // The second triangle lies 8,192 deeper than the reference. Times the strength 4 and over 65,536
  // that is 0.5, so distances from the centre are divided by 1.5 and x 330 lands near 326.67.
  EXPECT_FLOAT_EQ(v[3].x, 320.0f + 10.0f / 1.5f);
  // Coordinates are given in texels and divided by the texture's own width and height: 16 / 64 and
  // 8 / 32 both give 0.25. The unequal sides would reveal a swapped axis.
  EXPECT_FLOAT_EQ(v[6].u, 0.25f);
  EXPECT_FLOAT_EQ(v[6].v, 0.25f);
  EXPECT_FLOAT_EQ(v[7].u, 1.0f);
  EXPECT_FLOAT_EQ(v[7].v, 1.0f);
}

TEST_F(PrimitiveTest, AnUntexturedTriangleAndPointShowTheirVertexColour) {
  VornPrimitive* triangles = CreatePrimitive(2, kVornBlendNone, kVornPrimitiveTriangles);
  VornPrimitive* points = CreatePrimitive(1, kVornBlendNone, kVornPrimitivePoints);
  VornPrimitivePoint quad[4] = {{10, 10, 0xFF20C040, 0, 0},
                                {30, 10, 0xFF20C040, 0, 0},
                                {30, 30, 0xFF20C040, 0, 0},
                                {10, 30, 0xFF20C040, 0, 0}};
  triangles->PushQuad(quad, 0.0f);
  VornPrimitivePoint point{50.0f, 50.0f, 0xFFFF0000u, 0, 0};
  points->PushPoint(&point, 0.0f);
  Frame(0xFF000000u, [&] {
    // With no texture bound on stage 0, the vertex colour alone decides the pixels.
    VornGraphics::SetTexture(nullptr, 0);
    triangles->Rendering();
    points->Rendering();
  });
  // (20, 20) lies on the diagonal from p0 to p2 where the quad's halves meet, so a gap between
  // them would show here. The next probe is past the right edge at 30.
  EXPECT_EQ(BackPixel(20, 20), 0x20C040u);
  EXPECT_EQ(BackPixel(35, 20), 0u);
  EXPECT_EQ(BackPixel(50, 50), 0xFF0000u);
}

TEST_F(PrimitiveTest, LogLinesOnHardwareVertexProcessingCountVideoMemory) {
  // The expected line is the one for a caps value of 0, so the test stops at once under any other.
  ASSERT_EQ(VornGraphics::GetCapsValue(), 0u);
  const int32_t vram = VornGraphics::GetVideoMemoryUse();
  VornPrimitive* batch = CreatePrimitive(100, kVornBlendAdd, kVornPrimitiveTriangles);
  // Each of the 300 vertices counts a sort record and 28 bytes of buffer, and the object itself is
  // added. The shift by 10 rounds down to whole kilobytes.
  const uint32_t kbytes = static_cast<uint32_t>(
      (300 * (sizeof(VornPrimitiveSortRecord) + 28) + sizeof(VornPrimitive)) >> 10);
  char expected[256];
  // Video memory grows by the vertex buffer alone, 300 * 28 = 8,400 bytes; the sort records and
  // the object do not count towards it.
  std::snprintf(expected, sizeof expected,
                "○ CreatePrimitive  / ID [%s] / Add Blend / MaxPolygon 100 / MaxVertex 300 / %u "
                "KByteUse / Complete! [VRAM %.3lfMB]\n",
                Id(batch).c_str(), kbytes, (vram + 300 * 28) / 1048576.0);
  EXPECT_EQ(Log(), expected);
  const std::string id = Id(batch);
  batch->Release();
  std::snprintf(expected, sizeof expected, "● ReleasePrimitive  / ID [%s] / [VRAM %.3lfMB]\n",
                id.c_str(), vram / 1048576.0);
  EXPECT_EQ(Log(), expected);
  // Release has to give back exactly what creation added, or the total would drift with each
  // batch.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), vram);
}

TEST_F(PrimitiveTest, FailuresAtCreationGiveABatchThatRefusesAllWork) {
  struct Case {
    const char* what;
    void (*inject)();
    const char* error;
  };
  const Case cases[] = {
      {"vertex buffer", platform::testing::FailNextVertexBufferCreation,
       "ERROR : 頂点バッファの生成に失敗\n"},
      {"page allocation", platform::testing::FailNextVirtualAlloc, "ERROR : メモリの確保に失敗\n"},
  };
  // Taken before any failure is injected, so each case can show that a half-built batch leaves no
  // pages behind.
  const size_t pages = platform::testing::LiveVirtualAllocations();
  for (const Case& c : cases) {
    // The injection hits the next such call, so nothing that creates a buffer or allocates pages
    // may come between it and CreatePrimitive.
    c.inject();
    VornPrimitive* batch = CreatePrimitive(4, kVornBlendNormal, kVornPrimitiveTriangles);
    ASSERT_NE(batch, nullptr) << c.what;
    EXPECT_EQ(Log(), "○ CreatePrimitive  / ID [" + Id(batch) + "] / " + c.error) << c.what;
    EXPECT_EQ(batch->IsBroken(), 1u);
    EXPECT_EQ(Triangle(batch, 1.0f, 1), 0u) << c.what;
    VornPrimitiveVertex v[3] = {};
    EXPECT_EQ(batch->PushPrimitive(v, 1.0f, 3), 0u) << c.what;
    EXPECT_TRUE(Record([&] { batch->Rendering(); }).empty()) << c.what;
    // The broken batch is still an object with an owner; releasing it must also free whatever was
    // obtained before the failure.
    batch->Release();
    Log();
    EXPECT_EQ(platform::testing::LiveVirtualAllocations(), pages) << c.what;
  }
  EXPECT_EQ(Polygons(), 0);
}

TEST_F(PrimitiveTest, TheModuleDrawsNewestFirstAndSurvivesDeviceLoss) {
  VornPrimitive* older = CreatePrimitive(1, kVornBlendNormal, kVornPrimitiveTriangles);
  VornPrimitive* newer = CreatePrimitive(1, kVornBlendNormal, kVornPrimitiveTriangles);
  Triangle(older, 0.0f, 1);
  Triangle(newer, 0.0f, 2);
  // Nothing is pushed after the reset, so both triangles drawn below were queued before the loss.
  // A list sprite comes back empty instead.
  VornPrimitive::OnLostDeviceAll();
  VornPrimitive::OnResetDeviceAll();
  const auto draws = Record([] { VornPrimitive::RenderingAll(); });
  ASSERT_EQ(draws.size(), 2u);
  // The newer batch was created last and is drawn first, although the older one was filled first.
  EXPECT_EQ(Colours(draws[0], 3), std::vector<uint32_t>{2});
  EXPECT_EQ(Colours(draws[1], 3), std::vector<uint32_t>{1});
  // An empty queue submits no draw at all, not a draw of zero primitives.
  const auto empty = CreatePrimitive(1, kVornBlendNormal, kVornPrimitiveTriangles);
  EXPECT_TRUE(Record([&] { empty->Rendering(); }).empty());
}

}  // namespace
