// What the draw-pass tests share: a stage entered once, one pass drawn inside a scene and read
// back from the draw record, and rectangle checks.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/graphics.h"
#include "game/harness/stage_fixture.h"

inline void ExpectRect(const RECT& r, LONG l, LONG t, LONG rt, LONG b, const char* what = "") {
  EXPECT_EQ(r.left, l) << what;
  EXPECT_EQ(r.top, t) << what;
  EXPECT_EQ(r.right, rt) << what;
  EXPECT_EQ(r.bottom, b) << what;
}

class FieldDrawFixture : public StageFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StageFixture::SetUp());
    EnterStage(1);
    RunFrame();
  }
  // The quads `pass` draws, in order.
  std::vector<RecordedQuad> DrawnBy(void (*pass)()) {
    EXPECT_TRUE(VornGraphics::BeginScene());
    ClearDraws();
    pass();
    std::vector<RecordedQuad> quads = Quads();
    VornGraphics::EndScene();
    return quads;
  }
};
