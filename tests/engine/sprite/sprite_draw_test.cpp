// The sprite drawing operations: texture coordinates with and without the texel offset, corner
// positions of each shape, depth limits, colours per corner and the bands.
#include <cmath>
#include <functional>

#include "engine/sprite/sprite_fixture.h"

namespace {

// Checks the vertices that the drawing operations queue for squares, turned squares, quads and
// bands. The fixture holds a 256 by 256 texture and a one-stage batch; a test calls an operation,
// takes the result back through Drawn and compares positions, texture coordinates, colours and
// rhw. Drawn flushes the batch and then empties it, so consecutive calls in one test do not mix.
// Refused and empty calls are checked through the return value and the triangle count instead,
// since they leave no vertices to compare.
class SpriteDrawTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    // The device and the sprite module have to be running before the texture and the batch below
    // can be created.
    StartSprites();
    texture_ = CreateTexture(256, 256, 1, nullptr);
    ASSERT_TRUE(texture_->IsValid());
    sprite_ = CreateSprite(16, 1, kVornBlendNormal, nullptr);
    sprite_->SetTexture(texture_, 0);
  }
  // The null checks matter because a failed assertion in SetUp returns before sprite_ is created,
  // and TearDown still runs. Both objects go before the base class takes the modules down.
  void TearDown() override {
    if (sprite_) sprite_->Release();
    if (texture_) texture_->Release();
    SpriteTest::TearDown();
  }
  // The queued vertices (six a quad) as drawn, and the queue emptied.
  std::vector<VornSpriteVertex> Drawn() {
    // An unsorted queue survives Rendering, so without the reset the next call would return these
    // vertices again in front of its own. Callers assert the size before indexing, because a flush
    // without a draw gives an empty vector.
    const auto draws = Render(sprite_);
    sprite_->ResetBuffer();
    if (draws.empty()) return {};
    return Vertices(draws[0]);
  }

  VornTexture* texture_ = nullptr;
  VornSprite* sprite_ = nullptr;
};

constexpr float kS = -0.5f;  // the screen offset every position gets

TEST_F(SpriteDrawTest, TextureCoordinatesOfTheSquareForms) {
  ASSERT_EQ(VornTexture::GetTexelOffset(), 0.5f);
  const RECT dest{0, 0, 32, 32}, source{0, 0, 32, 32};
  const TestRect destF(0, 0, 32, 32), sourceF(0, 0, 32, 32);
  const uint32_t four[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  struct Case {
    const char* what;
    std::function<uint32_t()> draw;
    float low, high;
  };
  // Half a texel in from each side of the 32-texel source: 0 + 0.5 and 32 - 0.5, over the texture
  // size of 256. Without the offset the same edges are 0 and 32 / 256 = 0.125.
  const float inset[2] = {0.5f / 256, 31.5f / 256};
  // clang-format off
  const Case cases[] = {
      {"integer, one colour: no texel offset", [&] { return sprite_->DrawSquare(&dest, 0, &source, 0xFFFFFFFFu, 1); },
       0.0f, 0.125f},
      {"integer, four colours", [&] { return sprite_->DrawSquare(&dest, 0, &source, four, 1); }, inset[0], inset[1]},
      {"float, one colour", [&] { return sprite_->DrawSquare(&destF, 0, &sourceF, 0xFFFFFFFFu, 1); }, 0.0f, 0.125f},
      {"float, four colours", [&] { return sprite_->DrawSquare(&destF, 0, &sourceF, four, 1); }, inset[0], inset[1]},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The lambda queues its quad only here, so each case finds the batch empty.
    ASSERT_EQ(c.draw(), 1u) << c.what;
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u) << c.what;
    // Corners c0, c1, c2 then c2, c3, c0.
    const float uv[6][2] = {{c.low, c.low},   {c.high, c.low}, {c.high, c.high},
                            {c.high, c.high}, {c.low, c.high}, {c.low, c.low}};
    // Clockwise from the top left. With kS added, the corner at 32 is expected at 31.5.
    const float xy[6][2] = {{0, 0}, {32, 0}, {32, 32}, {32, 32}, {0, 32}, {0, 0}};
    for (int i = 0; i < 6; ++i) {
      EXPECT_FLOAT_EQ(v[i].tex[0][0], uv[i][0]) << c.what << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].tex[0][1], uv[i][1]) << c.what << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].x, xy[i][0] + kS) << c.what << " vertex " << i;
      EXPECT_FLOAT_EQ(v[i].y, xy[i][1] + kS) << c.what << " vertex " << i;
      EXPECT_EQ(v[i].rhw, 1.0f);
    }
  }
}

TEST_F(SpriteDrawTest, CornerColoursAndDepth) {
  const RECT dest{10, 20, 30, 40}, source{0, 0, 8, 8};
  // The low byte numbers the corner, so the diffuse value of a vertex tells which corner it came
  // from.
  const uint32_t colours[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
  ASSERT_EQ(sprite_->DrawSquare(&dest, 65535.0f, &source, colours, 1), 1u);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  const uint32_t expected[6] = {1, 2, 3, 3, 4, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].diffuse, 0xFF000000u + expected[i]) << i;
    // The stored z is the depth over 65536, so the largest depth used here stays just below 1.
    EXPECT_FLOAT_EQ(v[i].z, 65535.0f / 65536.0f);
  }
  // Depth limits, and a stage count the batch cannot have: refused before anything is queued.
  const TestRect destF(10, 20, 30, 40), sourceF(0, 0, 8, 8);
  const int32_t corners[4][2] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  const float xs[2] = {0, 10}, ys[2] = {0, 0}, halves[2] = {2, 2};
  const uint32_t angles[2] = {0, 0};
  // 65535.5 lies just above the accepted 65535. NaN compares false with both limits, so it is
  // refused only if the check asks for a depth inside the range, not for one outside it.
  for (float z : {65535.5f, -1.0f, NAN}) {
    EXPECT_EQ(sprite_->DrawSquare(&dest, z, &source, colours, 1), 0u) << z;
    EXPECT_EQ(sprite_->DrawSquareRotate(&destF, z, &sourceF, 0xFFFFFFFFu, 100, 0.0f, 0.0f, 1), 0u)
        << z;
    EXPECT_EQ(sprite_->DrawSquareRotateXYZ(&dest, z, &source, colours, 0, 0, 0, 1), 0u) << z;
    EXPECT_EQ(sprite_->DrawQuad(corners, z, &source, 0xFFFFFFFFu, 1), 0u) << z;
    EXPECT_EQ(sprite_->DrawBand(xs, ys, z, halves, angles, colours, &source, 2), 0u) << z;
  }
  // Only one source rectangle is passed, so the refusal has to come before five of them are read.
  EXPECT_EQ(sprite_->DrawSquare(&dest, 0, &source, colours, 5), 0u);
  // Drawn emptied the batch earlier, so a count above 0 could only come from one of the refused
  // calls.
  EXPECT_EQ(sprite_->GetTriangleCount(), 0u);
  // A full batch still answers 1.
  for (int i = 0; i < 16; ++i) sprite_->DrawSquare(&dest, 0, &source, colours, 1);
  // The 16 calls before this filled the batch with 16 * 2 = 32 triangles. The answer 1 therefore
  // says that the arguments were accepted, not that something was queued; the unchanged count
  // shows the difference.
  EXPECT_EQ(sprite_->DrawSquare(&dest, 0, &source, colours, 1), 1u);
  EXPECT_EQ(sprite_->GetTriangleCount(), 32u);
}

TEST_F(SpriteDrawTest, ScreenPlaneRotation) {
  const RECT dest{10, 20, 30, 40}, source{0, 0, 8, 8};
  // Angle 0: the plain rectangle.
  ASSERT_EQ(sprite_->DrawSquareRotate(&dest, 0, &source, 0xFFFFFFFFu, 0, 3, 4, 1), 1u);
  // With no turn the pivot (3, 4) must cancel out, so the result has to match DrawSquare corner
  // for corner.
  const auto plain = Drawn();
  ASSERT_EQ(sprite_->DrawSquare(&dest, 0, &source, 0xFFFFFFFFu, 1), 1u);
  const auto square = Drawn();
  ASSERT_EQ(plain.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(plain[i].x, square[i].x);
    EXPECT_FLOAT_EQ(plain[i].y, square[i].y);
  }
  // A quarter turn about the top-left corner: (30, 20) goes to (10, 40).
  const TestRect destF(10, 20, 30, 40), sourceF(0, 0, 8, 8);
  // A full turn is 65536 units, so 16384 is a quarter. The pivot is relative to the top-left
  // corner, and an offset (x, y) from it becomes (-y, x): (20, 0) turns into (0, 20), and (20, 20)
  // into (-20, 20). The comparisons below allow for the rounding of sine and cosine.
  ASSERT_EQ(sprite_->DrawSquareRotate(&destF, 0, &sourceF, 0xFFFFFFFFu, 16384, 0.0f, 0.0f, 1), 1u);
  const auto turned = Drawn();
  EXPECT_NEAR(turned[0].x, 10 + kS, 1e-4);
  EXPECT_NEAR(turned[0].y, 20 + kS, 1e-4);
  EXPECT_NEAR(turned[1].x, 10 + kS, 1e-4);
  EXPECT_NEAR(turned[1].y, 40 + kS, 1e-4);
  EXPECT_NEAR(turned[2].x, -10 + kS, 1e-4) << "(30, 40) goes to (-10, 40)";
  EXPECT_NEAR(turned[2].y, 40 + kS, 1e-4);
}

TEST_F(SpriteDrawTest, PerspectiveRectangle) {
  const RECT source{0, 0, 8, 8};
  struct Case {
    RECT dest;
    float left, top, right, bottom;
  };
  // With no turn: the plain rectangle when the sizes are even; odd sizes lose their last pixel.
  const Case cases[] = {
      {{0, 0, 6, 4}, 0, 0, 6, 4}, {{0, 0, 5, 4}, 0, 0, 4, 4}, {{2, 3, 9, 10}, 2, 3, 8, 9}};
  // The expected corners follow from whole-number half sizes: a width of 5 halves to 2 and spans
  // 4, and a width of 7 halves to 3, so 2 to 9 ends at 8. Opposite corners v[0] and v[2] are
  // enough to fix the rectangle.
  for (const Case& c : cases) {
    ASSERT_EQ(sprite_->DrawSquareRotateXYZ(&c.dest, 0, &source, 0xFFFFFFFFu, 0, 0, 0, 1), 1u);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, c.left + kS);
    EXPECT_FLOAT_EQ(v[0].y, c.top + kS);
    EXPECT_FLOAT_EQ(v[2].x, c.right + kS);
    EXPECT_FLOAT_EQ(v[2].y, c.bottom + kS);
    for (const auto& p : v) EXPECT_FLOAT_EQ(p.rhw, 1.0f);
  }
  // Tilted, the edge that comes nearer is drawn longer, with a larger rhw.
  const RECT dest{100, 100, 164, 164};
  for (const int32_t angles : {0, 1}) {
    // 8192 is an eighth of a turn. The first pass tilts by the second angle alone, the second pass
    // by the first angle alone.
    const int32_t ax = angles ? 8192 : 0, ay = angles ? 0 : 8192;
    ASSERT_EQ(sprite_->DrawSquareRotateXYZ(&dest, 0, &source, 0xFFFFFFFFu, ax, ay, 0, 1), 1u);
    const auto v = Drawn();
    // c0 = v[0], c1 = v[1], c2 = v[2], c3 = v[4].
    const float left = v[4].y - v[0].y, right = v[2].y - v[1].y;
    const float top = v[1].x - v[0].x, bottom = v[2].x - v[4].x;
    // The branch is picked by the pair of edges that came out unequal, so the test does not fix
    // which angle tilts which pair.
    if (std::fabs(left - right) > 1.0f) {
      EXPECT_NEAR(top, bottom, 1e-3f);
      // Compares the two orderings rather than naming a side: whichever edge is longer must also
      // have the larger rhw, whatever the direction of the tilt.
      EXPECT_EQ(left > right, v[0].rhw > v[1].rhw);
    } else {
      EXPECT_GT(std::fabs(top - bottom), 1.0f) << "a tilt of an eighth of a turn shows";
      EXPECT_EQ(top > bottom, v[0].rhw > v[2].rhw);
    }
  }
  // Nothing to draw: no size gives no eye distance.
  const RECT empty{5, 5, 5, 5};
  // The answer is still 1, as with a full batch; only the triangle count shows that nothing was
  // queued.
  EXPECT_EQ(sprite_->DrawSquareRotateXYZ(&empty, 0, &source, 0xFFFFFFFFu, 0, 100, 0, 1), 1u);
  EXPECT_EQ(sprite_->GetTriangleCount(), 0u);
}

TEST_F(SpriteDrawTest, QuadsTakeTheirCornersAsGiven) {
  // Not a parallelogram: opposite corners sum to (49, 56) and (43, 32). An operation that worked
  // out one corner from the other three would miss.
  const int32_t corners[4][2] = {{5, 6}, {40, 2}, {44, 50}, {3, 30}};
  const TestPoint points[4] = {{5, 6}, {40, 2}, {44, 50}, {3, 30}};
  const RECT source{0, 0, 8, 8};
  const TestRect sourceF(0, 0, 8, 8);
  ASSERT_EQ(sprite_->DrawQuad(corners, 0, &source, 0xFFFFFFFFu, 1), 1u);
  const auto a = Drawn();
  ASSERT_EQ(sprite_->DrawQuad(points, 0, &sourceF, 0xFFFFFFFFu, 1), 1u);
  const auto b = Drawn();
  const int order[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(a[i].x, corners[order[i]][0] + kS);
    EXPECT_FLOAT_EQ(a[i].y, corners[order[i]][1] + kS);
    // Compares whole vertices, colour and texture coordinates included. This works bytewise
    // because Vertices clears the bytes beyond the stride before copying.
    EXPECT_EQ(std::memcmp(&a[i], &b[i], sizeof a[i]), 0) << i;
  }
}

TEST_F(SpriteDrawTest, Bands) {
  const float xs[3] = {20, 60, 100}, ys[3] = {50, 50, 50}, halves[3] = {4, 6, 8};
  const uint32_t angles[3] = {0, 0, 0}, colours[3] = {0xFF000001, 0xFF000002, 0xFF000003};
  const RECT source{0, 0, 16, 64};
  ASSERT_EQ(sprite_->DrawBand(xs, ys, 0, halves, angles, colours, &source, 1), 1u);
  EXPECT_EQ(sprite_->GetTriangleCount(), 0u) << "one section is no segment";
  // Each pair of neighbouring sections makes one segment of two triangles, so 2 sections give 2
  // triangles and 3 give 4, which is 12 vertices.
  ASSERT_EQ(sprite_->DrawBand(xs, ys, 0, halves, angles, colours, &source, 2), 1u);
  EXPECT_EQ(sprite_->GetTriangleCount(), 2u);
  sprite_->ResetBuffer();
  ASSERT_EQ(sprite_->DrawBand(xs, ys, 0, halves, angles, colours, &source, 3), 1u);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  // Segment 1: (L1, R1, L2), (L2, R2, R1). Angle 0: left points above the centre, right below.
  EXPECT_FLOAT_EQ(v[6].x, 60 + kS);
  // The half width is taken off the centre for the left point and added for the right: 50 - 6 = 44
  // and 50 + 6 = 56 at the middle section, 50 - 8 = 42 and 50 + 8 = 58 at the last.
  EXPECT_FLOAT_EQ(v[6].y, 44 + kS);
  EXPECT_FLOAT_EQ(v[7].y, 56 + kS);
  EXPECT_FLOAT_EQ(v[8].x, 100 + kS);
  EXPECT_FLOAT_EQ(v[8].y, 42 + kS);
  EXPECT_FLOAT_EQ(v[10].y, 58 + kS);
  EXPECT_EQ(v[6].diffuse, 0xFF000002u);
  EXPECT_EQ(v[8].diffuse, 0xFF000003u);
  // The source runs from its top at the first section to its bottom at the last.
  EXPECT_FLOAT_EQ(v[6].tex[0][0], 0.5f / 256);
  EXPECT_FLOAT_EQ(v[7].tex[0][0], 15.5f / 256);
  // The middle section lies halfway down the inset source: (0.5 + 31.5) / 256 = 0.125.
  EXPECT_FLOAT_EQ(v[6].tex[0][1], (0.5f + (63.5f - 0.5f) / 2) / 256);
  EXPECT_FLOAT_EQ(v[8].tex[0][1], 63.5f / 256);
  // The point form lays the same band.
  const TestPoint centres[3] = {{20, 50}, {60, 50}, {100, 50}};
  const TestRect sourceF(0, 0, 16, 64);
  ASSERT_EQ(sprite_->DrawBand(centres, 0, halves, angles, colours, &sourceF, 3), 1u);
  const auto w = Drawn();
  ASSERT_EQ(w.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(std::memcmp(&v[i], &w[i], sizeof v[i]), 0) << i;
}

TEST_F(SpriteDrawTest, StagesNotComputedKeepTheOperationsLastCoordinates) {
  VornSprite* two = CreateSprite(4, 2, kVornBlendNormal, nullptr);
  two->SetTexture(texture_, 0);
  two->SetTexture(texture_, 1);
  const RECT dest{0, 0, 8, 8};
  const RECT sources[2] = {{0, 0, 32, 32}, {0, 0, 64, 64}};
  ASSERT_EQ(two->DrawSquare(&dest, 0, sources, 0xFFFFFFFFu, 2), 1u);
  // Drops the queued vertices only; the coordinates computed for stage 1 have to outlive it.
  two->ResetBuffer();
  // Only stage 0 computed now: stage 1 keeps what this operation computed for it before.
  const RECT other[1] = {{0, 0, 128, 128}};
  ASSERT_EQ(two->DrawSquare(&dest, 0, other, 0xFFFFFFFFu, 1), 1u);
  const auto draws = Render(two);
  ASSERT_EQ(draws.size(), 1u);
  const auto v = Vertices(draws[0]);
  EXPECT_FLOAT_EQ(v[1].tex[0][0], 0.5f);
  // 64 / 256 from the second source of the first call. Vertex 1 is the top-right corner, so its u
  // is the right edge of the source; stage 0 moved on to 128 / 256 = 0.5.
  EXPECT_FLOAT_EQ(v[1].tex[1][0], 0.25f);
  two->Release();
}

}  // namespace
