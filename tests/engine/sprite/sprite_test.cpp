// The sprite batch: capacity, order (sorted and not), the transforms and clipping of
// AddTriangle, stage formats, textures, device loss, the Sub blend, log lines and failures.
#include <cmath>

#include "engine/sprite/sprite_fixture.h"
#include "platform/testing/kernel.h"

namespace {

using platform::testing::RecordedDraw;

// The diffuse colours of a draw's triangles, one per triangle (from its first vertex).
std::vector<uint32_t> TriangleColours(const RecordedDraw& draw) {
  std::vector<uint32_t> out;
  const auto v = Vertices(draw);
  // Written as i + 2 < size rather than i < size - 2, because the unsigned subtraction would wrap
  // round for an empty draw.
  for (size_t i = 0; i + 2 < v.size(); i += 3) out.push_back(v[i].diffuse);
  return out;
}

TEST_F(SpriteTest, CapacityIsTwoTrianglesASpriteAndTheClippedPathKeepsTheLastSlot) {
  StartSprites();
  for (uint32_t sorted : {0u, 1u}) {
    // Room for 3 sprites, so 3 * 2 = 6 triangles; the seventh has to be refused whether the batch
    // is sorted or not.
    VornSprite* sprite = CreateSprite(3, 1, kVornBlendNormal, nullptr);
    sprite->SetSortMode(sorted);
    VornSpriteVertex v[3];
    for (int i = 0; i < 6; ++i) {
      Triangle(v, 10, 10, 0xFF000000u + i);
      EXPECT_EQ(sprite->AddTriangle(v, 5.0f), 1u) << "sorted " << sorted << ", triangle " << i;
    }
    Triangle(v, 10, 10, 0xFFFFFFFF);
    EXPECT_EQ(sprite->AddTriangle(v, 5.0f), 0u) << "sorted " << sorted;
    EXPECT_EQ(sprite->GetTriangleCount(), 6u);
    sprite->Release();
  }
  // With clipping on and sorting off, a piece that would fill the batch is refused.
  VornSprite* sprite = CreateSprite(3, 0, kVornBlendNormal, nullptr);
  // The triangle from (10, 10) to (14, 14) lies wholly inside, so clipping changes nothing about
  // it and only the capacity rule of that path shows.
  const RECT clip{0, 0, 100, 100};
  sprite->SetClipRect(&clip);
  VornSpriteVertex v[3];
  for (int i = 0; i < 5; ++i) {
    Triangle(v, 10, 10, 0xFF000000u);
    EXPECT_EQ(sprite->AddTriangle(v, 5.0f), 1u) << i;
  }
  Triangle(v, 10, 10, 0xFF000000u);
  // The sixth triangle would fill the last of 6 slots, so the clipped path refuses it and the
  // count stays at 5.
  EXPECT_EQ(sprite->AddTriangle(v, 5.0f), 0u);
  EXPECT_EQ(sprite->GetTriangleCount(), 5u);
  sprite->Release();
}

TEST_F(SpriteTest, OrderOfTheDraw) {
  StartSprites();
  struct Case {
    const char* what;
    uint32_t sorted;
    std::vector<float> depths;  // triangle i has colour i + 1
    std::vector<uint32_t> drawn;
  };
  // clang-format off
  const Case cases[] = {
      {"deepest first", 1, {10, 300, 10}, {2, 1, 3}},
      {"one bucket: the first, then from the newest back", 1, {7, 7, 7}, {1, 3, 2}},
      {"one bucket of four", 1, {7, 7, 7, 7}, {1, 4, 3, 2}},
      {"unsorted: as added", 0, {10, 300, 10}, {1, 2, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Within a bucket the expected order is the one that results when each newcomer goes in
    // directly behind the first record: 1, then 1 2, then 1 3 2, then 1 4 3 2. Depths 10, 300, 10
    // give colour 2 first, then 1 and 3 from the shared bucket.
    VornSprite* sprite = CreateSprite(4, 0, kVornBlendNormal, nullptr);
    sprite->SetSortMode(c.sorted);
    for (size_t i = 0; i < c.depths.size(); ++i) {
      VornSpriteVertex v[3];
      Triangle(v, 10, 10, static_cast<uint32_t>(i + 1));
      sprite->AddTriangle(v, c.depths[i]);
    }
    const auto draws = Render(sprite);
    // A single draw, so the order of its vertices is the whole drawing order.
    ASSERT_EQ(draws.size(), 1u) << c.what;
    EXPECT_EQ(TriangleColours(draws[0]), c.drawn) << c.what;
    sprite->Release();
  }
}

TEST_F(SpriteTest, ASortedFlushDrawsOnlyWhatWasAddedSinceTheLastResetOrFlush) {
  StartSprites();
  VornSprite* sprite = CreateSprite(8, 0, kVornBlendNormal, nullptr);
  sprite->SetSortMode(1);
  VornSpriteVertex v[3];
  for (uint32_t c : {1u, 2u, 3u}) {
    Triangle(v, 10, 10, c);
    // Depths 100, 200 and 300, one bucket for each colour.
    sprite->AddTriangle(v, 100.0f * c);
  }
  // Reset without a flush: those records must not come back through their bucket heads.
  sprite->ResetBuffer();
  Triangle(v, 10, 10, 9);
  // Depth 200 is where colour 2 was queued before the reset. If that bucket still pointed at its
  // old record, colour 2 would be drawn along with colour 9.
  sprite->AddTriangle(v, 200.0f);
  auto draws = Render(sprite);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(TriangleColours(draws[0]), std::vector<uint32_t>{9});
  EXPECT_TRUE(Render(sprite).empty()) << "a second flush has nothing new to draw";
  Triangle(v, 10, 10, 7);
  // Depth 50 is a bucket not used before, while 200 was used by the flush above. Only colour 7 may
  // appear, so the flush must have cleared what it drew.
  sprite->AddTriangle(v, 50.0f);
  draws = Render(sprite);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(TriangleColours(draws[0]), std::vector<uint32_t>{7});
  // Sorted depths outside [0, 65536) have no bucket.
  for (float z : {-1.0f, 65536.0f, NAN}) {
    Triangle(v, 10, 10, 1);
    // NaN is refused too; turned into a bucket index it would have no defined value.
    EXPECT_EQ(sprite->AddTriangle(v, z), 0u) << z;
  }
  sprite->Release();
}

TEST_F(SpriteTest, AnEmptyBatchTouchesNothing) {
  StartSprites();
  // Sub normally surrounds the batch with two draws that invert the target, so the check for an
  // empty queue has to come before those as well.
  VornSprite* sprite = CreateSprite(4, 2, kVornBlendSub, nullptr);
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  // A marker: it is none of the vertex formats the batches use, so finding it unchanged afterwards
  // shows that the flush did not set its own.
  device->SetVertexShader(0x104);
  const int32_t polygons = Polygons();
  EXPECT_TRUE(Render(sprite).empty());
  DWORD shader = 0;
  device->GetVertexShader(&shader);
  EXPECT_EQ(shader, 0x104u);
  IDirect3DVertexBuffer8* stream = nullptr;
  UINT stride = 0;
  device->GetStreamSource(0, &stream, &stride);
  EXPECT_EQ(stream, nullptr);
  // Compared with the count taken before the flush, so earlier drawing does not matter.
  EXPECT_EQ(Polygons(), polygons);
  sprite->Release();
}

TEST_F(SpriteTest, FormatAndStridePerStageCount) {
  StartSprites();
  VornTexture* texture = CreateTexture(16, 16, 1, nullptr);
  ASSERT_TRUE(texture->IsValid());
  // Position with rhw is 0x4 and diffuse 0x40; each texture coordinate set adds 0x100 to the count
  // field.
  const DWORD fvfs[5] = {0x44, 0x144, 0x244, 0x344, 0x444};
  for (uint32_t stages = 0; stages <= 4; ++stages) {
    VornSprite* sprite = CreateSprite(1, stages, kVornBlendNormal, nullptr);
    for (uint32_t s = 0; s < stages; ++s) sprite->SetTexture(texture, s);
    VornSpriteVertex v[3];
    Triangle(v, 10, 10, 0xFF102030);
    // The last float of the working vertex, which is within the stored bytes only when all four
    // stages are in use.
    v[0].tex[3][1] = 0.75f;
    sprite->AddTriangle(v, 0.0f);
    const auto draws = Render(sprite);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].fvf, fvfs[stages]) << stages;
    // 16 bytes of position and rhw plus 4 of colour, then 8 for each coordinate pair: 52 bytes
    // with four stages.
    EXPECT_EQ(draws[0].stride, 20u + 8u * stages) << stages;
    EXPECT_TRUE(draws[0].buffered);
    for (uint32_t s = 0; s < 4; ++s)
      EXPECT_EQ(draws[0].textures[s] != nullptr, s < stages) << stages << " stages, stage " << s;
    EXPECT_EQ(Vertices(draws[0])[0].tex[3][1], stages == 4 ? 0.75f : 0.0f)
        << "only the stored bytes";
    sprite->Release();
  }
  // A stage count out of range gives no object at all, unlike a failed allocation, which still
  // returns a batch that refuses work.
  EXPECT_EQ(CreateSprite(1, 5, kVornBlendNormal, nullptr), nullptr);
  texture->Release();
}

TEST_F(SpriteTest, DepthScalingThenZoomThenScreenOffset) {
  StartSprites();
  VornSprite* sprite = CreateSprite(4, 0, kVornBlendNormal, nullptr);
  struct Case {
    const char* what;
    bool scale, zoom;
    float z;
    float x, y;  // of the vertex queued at (200, 300)
  };
  // Scaling about (100, 100), reference 0, strength 2; zoom about (0, 0) by 3.
  // clang-format off
  const Case cases[] = {
      {"scaling halves the distance at 32768", true, false, 32768, 150 - 0.5f, 200 - 0.5f},
      {"nothing moves at the reference depth", true, false, 0, 200 - 0.5f, 300 - 0.5f},
      {"zoom alone", false, true, 32768, 600 - 0.5f, 900 - 0.5f},
      {"scaling first, then zoom", true, true, 32768, 450 - 0.5f, 600 - 0.5f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The unsorted queue outlives the flush, and out[0] below has to be the vertex of this case.
    sprite->ResetBuffer();
    // Scaling and zoom stay set on the batch from case to case, so each case sets or resets both.
    if (c.scale)
      sprite->SetScaling(100, 100, 0, 2);
    else
      sprite->ResetScaling();
    if (c.zoom)
      sprite->SetZoom(0, 0, 3);
    else
      sprite->ResetZoom();
    VornSpriteVertex v[3];
    Triangle(v, 200, 300, 0xFFFFFFFF);
    sprite->AddTriangle(v, c.z);
    const auto draws = Render(sprite);
    ASSERT_EQ(draws.size(), 1u);
    const auto out = Vertices(draws[0]);
    // The vertex is (100, 200) away from the scaling centre; halved, it lands on (150, 200), and
    // the zoom then gives (450, 600). Zooming first would end at (350, 500). The screen offset
    // comes last and is not multiplied: 449.5, not 448.5.
    EXPECT_FLOAT_EQ(out[0].x, c.x) << c.what;
    EXPECT_FLOAT_EQ(out[0].y, c.y) << c.what;
  }
  sprite->Release();
}

TEST_F(SpriteTest, ClippingCutsInterpolatesAndTruncates) {
  StartSprites();
  VornSprite* sprite = CreateSprite(8, 1, kVornBlendNormal, nullptr);
  // After the screen offset the triangle is (0, 0) red 0, (100, 0) red 255, (0, 100) blue 255.
  auto queue = [&] {
    VornSpriteVertex v[3] = {};
    // Half a pixel is added up front so that the screen offset leaves whole coordinates for the
    // clip rectangle to cut.
    const float xy[3][2] = {{0.5f, 0.5f}, {100.5f, 0.5f}, {0.5f, 100.5f}};
    const uint32_t colours[3] = {0xFF000000, 0xFFFF0000, 0xFF0000FF};
    for (int i = 0; i < 3; ++i) {
      v[i].x = xy[i][0];
      v[i].y = xy[i][1];
      v[i].rhw = 1;
      v[i].diffuse = colours[i];
      // Taken from x before the offset, so u runs from 0.005 to 1.005 across the triangle.
      v[i].tex[0][0] = xy[i][0] / 100.0f;
    }
    return sprite->AddTriangle(v, 0.0f);
  };
  // Only the left side cuts; the other three lie outside the triangle. What remains is (10, 0),
  // (100, 0) and (10, 90).
  const RECT left{10, -10, 200, 200};
  sprite->SetClipRect(&left);
  ASSERT_EQ(queue(), 1u);
  auto draws = Render(sprite);
  ASSERT_EQ(draws.size(), 1u);
  auto v = Vertices(draws[0]);
  ASSERT_EQ(v.size(), 3u) << "the left cut leaves one triangle";
  bool onTop = false, onSlope = false;
  for (const auto& p : v) {
    EXPECT_GE(p.x, 10.0f);
    if (p.x == 10.0f && p.y == 0.0f) {
      onTop = true;
      EXPECT_EQ(p.diffuse, 0xFF190000u) << "red 25.5 truncated";
      // A tenth of the way from 0.005 to 1.005.
      EXPECT_NEAR(p.tex[0][0], 0.105f, 1e-5f);
    }
    if (p.x == 10.0f && std::fabs(p.y - 90.0f) < 1e-4f) {
      onSlope = true;
      // On the slope at x = 10, a tenth of red and nine tenths of blue: 25 is 0x19 and 229 is
      // 0xE5.
      EXPECT_EQ(p.diffuse, 0xFF1900E5u) << "red 25.5 and blue 229.5 truncated";
    }
  }
  // The colour checks run only for a vertex found at the expected place, so the flags catch a cut
  // that misses both points.
  EXPECT_TRUE(onTop);
  EXPECT_TRUE(onSlope);

  // A rectangle whose corner pokes out of the triangle: more pieces, all inside.
  sprite->ResetBuffer();
  // The corner (60, 60) lies beyond the slope x + y = 100. The overlap has five corners, (10, 10),
  // (60, 10), (60, 40), (40, 60) and (10, 60), so one triangle cannot cover it.
  const RECT corner{10, 10, 60, 60};
  sprite->SetClipRect(&corner);
  ASSERT_EQ(queue(), 1u);
  EXPECT_GT(sprite->GetTriangleCount(), 1u);
  EXPECT_LE(sprite->GetTriangleCount(), 5u);
  draws = Render(sprite);
  for (const auto& p : Vertices(draws[0])) {
    // The upper limits allow for rounding in the interpolation of the cut points.
    EXPECT_TRUE(p.x >= 10 && p.x <= 60.001f && p.y >= 10 && p.y <= 60.001f) << p.x << ", " << p.y;
    EXPECT_LE(p.x + p.y, 100.0f + 1e-3f);
  }
  // Wholly outside: nothing; without a rectangle again: queued as it is.
  const RECT away{300, 300, 400, 400};
  sprite->SetClipRect(&away);
  // There is still room in the batch, so the 0 here means that nothing was left after clipping.
  EXPECT_EQ(queue(), 0u);
  sprite->SetClipRect(nullptr);
  EXPECT_EQ(queue(), 1u);
  sprite->Release();
}

TEST_F(SpriteTest, TexturesAreHeldOncePerStage) {
  StartSprites();
  VornSprite* sprite = CreateSprite(1, 4, kVornBlendNormal, nullptr);
  VornTexture* texture = CreateTexture(16, 16, 1, nullptr);
  VornTexture* invalid = CreateTexture(-1, 16, 1, nullptr);
  ASSERT_FALSE(invalid->IsValid());
  sprite->SetTexture(texture, 0);
  // Set again while the batch holds the only reference besides ours: it must survive.
  texture->AddRef();
  texture->Release();
  // Setting the texture a stage already holds must leave the count as it was: one reference for
  // the test and one for the batch.
  sprite->SetTexture(texture, 0);
  EXPECT_EQ(texture->GetRefCount(), 2u);
  sprite->SetTexture(texture, 4);
  EXPECT_EQ(texture->GetRefCount(), 2u) << "stage 4 does not exist";
  // An invalid texture empties the stage instead of being ignored: the old texture is let go and
  // the new one gains no reference.
  sprite->SetTexture(invalid, 0);
  EXPECT_EQ(sprite->GetTexture(0), nullptr);
  EXPECT_EQ(invalid->GetRefCount(), 1u);
  EXPECT_EQ(texture->GetRefCount(), 1u);
  // Stage 3 is the last of the four, so the release that follows has to reach the end of the stage
  // list.
  sprite->SetTexture(texture, 3);
  sprite->Release();
  EXPECT_EQ(texture->GetRefCount(), 1u) << "the batch let go of its stages";
  texture->Release();
  invalid->Release();
}

TEST_F(SpriteTest, SubInvertsTheTargetAroundAnAddDraw) {
  StartSprites();
  VornSprite* sprite = CreateSprite(1, 1, kVornBlendSub, nullptr);
  VornTexture* texture = CreateTexture(16, 16, 1, nullptr);
  sprite->SetTexture(texture, 0);
  VornSpriteVertex v[3];
  Triangle(v, 10, 10, 0xFF202020);
  sprite->AddTriangle(v, 0.0f);
  const auto draws = Render(sprite);
  // Invert the target, add the batch, invert back.
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].srcBlend, static_cast<DWORD>(D3DBLEND_INVDESTCOLOR));
  EXPECT_EQ(draws[1].srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(draws[1].destBlend, static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_TRUE(draws[1].buffered);
  EXPECT_EQ(draws[1].fvf, 0x44u) << "the blend pass's format and empty stages";
  EXPECT_EQ(draws[1].textures[0], nullptr);
  EXPECT_EQ(draws[2].srcBlend, static_cast<DWORD>(D3DBLEND_INVDESTCOLOR));
  // One triangle from the batch and two for each of the inverting draws.
  EXPECT_EQ(Polygons(), 5);
  sprite->Release();
  texture->Release();
}

TEST_F(SpriteTest, AnUnsortedQueueIsDrawnAgainAfterDeviceLoss) {
  StartSprites();
  VornSprite* sprite = CreateSprite(2, 0, kVornBlendNormal, nullptr);
  VornSpriteVertex v[3];
  Triangle(v, 10, 10, 0xFF00FF00);
  sprite->AddTriangle(v, 0.0f);
  const auto before = Render(sprite);
  sprite->OnLostDevice();
  EXPECT_TRUE(Render(sprite).empty()) << "no buffer, no draw";
  // Still the one polygon of the first flush; a flush without a buffer adds none.
  EXPECT_EQ(Polygons(), 1);
  sprite->OnResetDevice();
  const auto after = Render(sprite);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  // The queued vertices are kept apart from the device's buffer, so they can be copied into the
  // new one byte for byte.
  EXPECT_EQ(before[0].vertices, after[0].vertices);
  sprite->Release();
}

// KByteUse as this build lays the batch out.
uint32_t KBytes(uint32_t sprites, uint32_t stages) {
  // Computed in 64 bits so that large batches do not overflow before the division. Each triangle
  // takes three stored vertices and one sort record. The sizes come from sizeof because they
  // differ between builds, and the division drops the remainder, as whole kilobytes are logged.
  const uint64_t triangles = 2ull * sprites;
  return static_cast<uint32_t>(
      (sizeof(VornSprite) + triangles * (3 * (20 + 8 * stages) + sizeof(VornSpriteSortRecord))) /
      1024);
}

std::string Id(const void* p) {
  char text[16];
  // Keeps the low 32 bits of the address, so the text is 10 characters also where pointers are
  // wider.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

TEST_F(SpriteTest, LogLinesInHardwareVertexProcessing) {
  StartSprites(false);
  ASSERT_EQ(VornGraphics::GetCapsValue(), 0u);
  const int32_t vram = VornGraphics::GetVideoMemoryUse();
  VornSprite* sprite = CreateSprite(100, 2, kVornBlendAdd, nullptr);
  // 200 triangles of 3 vertices, each 20 + 2 * 8 = 36 bytes: 21600 bytes.
  const int32_t bytes = 200 * 3 * 36;
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), vram + bytes);
  char expected[256];
  std::snprintf(
      expected, sizeof expected,
      "○ CreateSprite  / ID [%s] / Add Blend / MaxPolygon 200 / MaxVertex 600 / %u KByteUse / "
      "Complete! [VRAM %.3lfMB]\n",
      Id(sprite).c_str(), KBytes(100, 2), (vram + bytes) / 1048576.0);
  EXPECT_EQ(Log(), expected);
  // The text is made before the release, since the batch may not be used afterwards but its line
  // still has to be matched.
  const std::string id = Id(sprite);
  sprite->Release();
  std::snprintf(expected, sizeof expected, "● ReleaseSprite  / ID [%s] / [VRAM %.3lfMB]\n",
                id.c_str(), vram / 1048576.0);
  // Log returns only what was written since its last call, so this is the release line alone, with
  // the video memory figure back at its starting value.
  EXPECT_EQ(Log(), expected);
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), vram);
}

TEST_F(SpriteTest, LogLinesInSoftwareVertexProcessing) {
  StartSprites(true);
  ASSERT_EQ(VornGraphics::GetCapsValue(), 1u);
  const int32_t vram = VornGraphics::GetVideoMemoryUse();
  // Room for 7 sprites gives 14 triangles and 42 vertices. Blend 9 is accepted, and its part of
  // the log line is simply left out.
  VornSprite* sprite = CreateSprite(7, 0, 9, nullptr);
  char expected[256];
  std::snprintf(
      expected, sizeof expected,
      "○ CreateSprite  / ID [%s] / MaxPolygon 14 / MaxVertex 42 / %u KByteUse / Complete!\n",
      Id(sprite).c_str(), KBytes(7, 0));
  EXPECT_EQ(Log(), expected) << "blend 9 has no name";
  // With software vertex processing the batch's buffer is not counted as video memory, which is
  // also why neither log line has a VRAM part.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), vram);
  const std::string id = Id(sprite);
  sprite->Release();
  EXPECT_EQ(Log(), "● ReleaseSprite  / ID [" + id + "]\n");
}

TEST_F(SpriteTest, FailuresAtCreationAndFlushRefuseTheWork) {
  StartSprites();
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
  // Counted before the first batch exists, so that each case can show that its pages were given
  // back even when creation stopped halfway.
  const size_t pages = platform::testing::LiveVirtualAllocations();
  for (const Case& c : cases) {
    // Set directly before CreateSprite, so that the batch's own allocation is the next one and
    // meets the failure.
    c.inject();
    VornSprite* sprite = CreateSprite(4, 1, kVornBlendNormal, nullptr);
    ASSERT_NE(sprite, nullptr) << c.what;
    EXPECT_EQ(Log(), "○ CreateSprite  / ID [" + Id(sprite) + "] / " + c.error) << c.what;
    VornSpriteVertex v[3];
    Triangle(v, 10, 10, 0xFFFFFFFF);
    EXPECT_EQ(sprite->AddTriangle(v, 0.0f), 0u) << c.what;
    EXPECT_TRUE(Render(sprite).empty()) << c.what;
    sprite->Release();
    // Reads past the release line, so that the next case compares its creation line alone.
    Log();
    EXPECT_EQ(platform::testing::LiveVirtualAllocations(), pages) << c.what;
  }
  EXPECT_EQ(Polygons(), 0);
  // A failed lock at the flush: no draw, no polygons; the next flush draws.
  VornSprite* sprite = CreateSprite(4, 1, kVornBlendNormal, nullptr);
  VornSpriteVertex v[3];
  Triangle(v, 10, 10, 0xFFFFFFFF);
  sprite->AddTriangle(v, 0.0f);
  platform::testing::FailNextBufferLock();
  EXPECT_TRUE(Render(sprite).empty());
  EXPECT_EQ(Polygons(), 0);
  // The failed flush kept the unsorted queue, so the same triangle is drawn without being added
  // again.
  EXPECT_EQ(Render(sprite).size(), 1u);
  EXPECT_EQ(Polygons(), 1);
  sprite->Release();
}

}  // namespace
