// The cut-in's draw: each shown part of the cut-in sheet, scaled about its centre.
#include <gtest/gtest.h>

#include "field_draw_fixture.h"
#include "game/pools/cutins.h"
#include "game/stage/field_draw.h"
#include "game/stage/stage_pictures.h"

namespace {

// Sets up parts of the cut-in pool by hand, records the quads DrawCutIn issues and checks which
// parts appear, in what order and with what rectangles and colour. SetUp empties the pool, refills
// the cell table and marks the cut-in active, because these are globals that outlive a test. No
// update runs here, so timers stand as set, and a negative one means the part is still waiting.
class CutInDrawTest : public FieldDrawFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(FieldDrawFixture::SetUp());
    for (CutInPart& p : CutInParts) p = CutInPart{};
    for (int i = 0; i < kCutInCellCount; ++i) CutInCells[i] = CutInCellTableRow(i);
    CutIn.active = 1;
  }
  std::vector<RecordedQuad> Draw() { return DrawnBy(DrawCutIn); }
  static CutInPart& Part(int slot, uint8_t cell, float x, float y, float scale, float alpha,
                         int16_t timer) {
    CutInPart& p = CutInParts[slot];
    p.active = 1;
    p.cell = cell;
    p.x = x;
    p.y = y;
    p.scale = scale;
    p.alpha = alpha;
    p.timer = timer;
    p.life = 100;
    return p;
  }
};

TEST_F(CutInDrawTest, APartIsItsCellScaledAboutItsCentre) {
  Part(0, 1, 320.0f, 350.0f, 0.5f, 0.5f, 0);
  const auto quads = Draw();
  ASSERT_EQ(quads.size(), 1u);
  const RecordedQuad& q = quads[0];
  EXPECT_EQ(q.texture, StagePictures.cutIn);
  ExpectRect(q.source, 0, 330, 512, 512, "source");
  // Half sizes 128 and 45.5: (192, 304.5)-(448, 395.5), each edge cut.
  ExpectRect(q.destination, 192, 304, 448, 395, "destination");
  // Alpha 0.5 of 255 is 127.5, cut to 127, which is 0x7F in the top byte over plain white.
  EXPECT_EQ(q.colour, 0x7FFFFFFFu);
  EXPECT_EQ(q.blend, 1);
  EXPECT_EQ(q.angle, 0u);
}

TEST_F(CutInDrawTest, OnlyShownPartsOfAnActiveCutInAreDrawnInPoolOrder) {
  Part(0, 0, 320.0f, 240.0f, 1.0f, 1.0f, 5);
  Part(1, 1, 320.0f, 350.0f, 1.0f, 1.0f, -1);  // still waiting
  Part(2, 10, 300.0f, 240.0f, 1.0f, 1.0f, 0).active = 0;
  Part(3, 5, 300.0f, 240.0f, 1.0f, 1.0f, 0);    // a cell without a rectangle
  Part(4, 200, 300.0f, 240.0f, 1.0f, 1.0f, 0);  // a cell outside the table
  Part(5, 27, 400.0f, 140.0f, 1.0f, 1.0f, 2);
  auto quads = Draw();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].source.bottom, 330);
  EXPECT_EQ(quads[0].destination.left, 64);
  EXPECT_EQ(quads[0].destination.top, 75);
  // Source row 400 belongs to cell 27 in slot 5, so slots 1 to 4 drew nothing between the two
  // quads.
  EXPECT_EQ(quads[1].source.top, 400);
  EXPECT_EQ(quads[1].destination.left, 280);
  EXPECT_EQ(quads[1].colour, 0xFFFFFFFFu);

  CutIn.active = 0;
  EXPECT_TRUE(Draw().empty());
}

}  // namespace
