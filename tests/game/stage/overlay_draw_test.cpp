// The two passes stage play does not call: the dim cover of the field and the sliding banner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/graphics/texture.h"
#include "field_draw_fixture.h"
#include "game/core/fade.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"

namespace {

// A quad's edges as the game gave them, in their given order (a left edge may lie right of the
// right edge): read straight from the recorded vertices.
struct GivenEdges {
  int destLeft, destTop, destRight, destBottom;
  int srcLeft, srcTop, srcRight, srcBottom;
  uint32_t colour;
};

class OverlayDrawTest : public FieldDrawFixture {
 protected:
  std::vector<GivenEdges> Draw(void (*pass)(), VornTexture* picture) {
    decoded_ = DrawnBy(pass);
    const auto draws = platform::testing::RecordedDraws();
    std::vector<GivenEdges> out;
    const float s = VornTexture::GetScreenOffset();
    const float t = VornTexture::GetTexelOffset();
    const float w = static_cast<float>(picture->GetImageWidth());
    const float h = static_cast<float>(picture->GetImageHeight());
    for (const auto& d : draws) {
      if (d.vertices.size() != 4 * sizeof(VornTextureVertex)) continue;
      VornTextureVertex v[4];
      std::memcpy(v, d.vertices.data(), sizeof(v));
      auto whole = [](float f) { return static_cast<int>(std::lround(f)); };
      out.push_back({whole(v[0].x - s), whole(v[0].y - s), whole(v[1].x - s), whole(v[3].y - s),
                     whole(v[0].u * w - t), whole(v[0].v * h - t), whole(v[1].u * w + t),
                     whole(v[3].v * h + t), v[0].diffuse});
    }
    return out;
  }
  std::vector<RecordedQuad> decoded_;
};

void ExpectEdges(const GivenEdges& e, const GivenEdges& want) {
  EXPECT_EQ(e.destLeft, want.destLeft);
  EXPECT_EQ(e.destTop, want.destTop);
  EXPECT_EQ(e.destRight, want.destRight);
  EXPECT_EQ(e.destBottom, want.destBottom);
  EXPECT_EQ(e.srcLeft, want.srcLeft);
  EXPECT_EQ(e.srcTop, want.srcTop);
  EXPECT_EQ(e.srcRight, want.srcRight);
  EXPECT_EQ(e.srcBottom, want.srcBottom);
  EXPECT_EQ(e.colour, want.colour);
}

TEST_F(OverlayDrawTest, TheFieldOverlayIsHalfDarkBlackOverThePlayField) {
  VornTexture* black = FadeTextures[kFadeBlack];
  ASSERT_NE(black, nullptr);
  const auto edges = Draw(DrawFieldOverlay, black);
  ASSERT_EQ(edges.size(), 1u);
  ExpectEdges(edges[0], {120, 0, 520, 480, 0, 0, 64, 64, 0x80FFFFFFu});
  EXPECT_EQ(decoded_[0].texture, black);
  EXPECT_EQ(decoded_[0].blend, 1);
}

TEST_F(OverlayDrawTest, TheBannerSlidesInGrowsAndFades) {
  VornTexture* msg = StagePictures.message;
  ASSERT_NE(msg, nullptr);
  StageBanner.kind = 2;  // row 100-150 of "msg", right edge first
  struct Case {
    int16_t t;
    std::vector<GivenEdges> quads;
  } cases[] = {
      {0,
       {{398, 215, 142, 265, 256, 100, 0, 150, 0x80FFFFFFu},
        {498, 215, 242, 265, 256, 100, 0, 150, 0x80FFFFFFu}}},
      {49,
       {{447, 215, 191, 265, 256, 100, 0, 150, 0x80FFFFFFu},
        {449, 215, 193, 265, 256, 100, 0, 150, 0x80FFFFFFu}}},
      // u 0: the picture's own size, fully opaque.
      {50, {{192, 215, 448, 265, 256, 100, 0, 150, 0xFFFFFFFFu}}},
      // u 0.5: 384 x 75 about (320, 240): top 202.5 and bottom 277.5 cut.
      {75, {{128, 202, 512, 277, 256, 100, 0, 150, 0xFFFFFFFFu}}},
      // u 0.5 on the way back, alpha 127.5 cut.
      {125, {{128, 202, 512, 277, 256, 100, 0, 150, 0x7FFFFFFFu}}},
      {149, {{189, 214, 450, 265, 256, 100, 0, 150, 0x05FFFFFFu}}},
      {150, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    StageBanner.timer = c.t;
    const auto edges = Draw(DrawStageBanner, msg);
    ASSERT_EQ(edges.size(), c.quads.size());
    for (size_t i = 0; i < edges.size(); ++i) ExpectEdges(edges[i], c.quads[i]);
    for (const RecordedQuad& q : decoded_) {
      EXPECT_EQ(q.texture, msg);
      EXPECT_EQ(q.blend, 1);
    }
  }
  StageBanner.kind = 10;
  StageBanner.timer = 60;
  EXPECT_TRUE(Draw(DrawStageBanner, msg).empty());
}

}  // namespace
