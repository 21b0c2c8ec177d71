// The three endings, by table where they share their mechanism: the dialogue's clock and
// fast-forward, the records shown, the swap to the closing picture and its flash, the gate on
// leaving, the release; then ending A's pictures and credits, and the shape of the scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/call_record.h"
#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/system_data.h"
#include "game/frontend/ending.h"
#include "game/frontend/ending_script.h"
#include "game/frontend/screen_frame.h"
#include "game/harness/screen_fixture.h"
#include "named_quads.h"
#include "platform/testing.h"

namespace {

constexpr int kDecide = 'Z';
constexpr int kCancel = 'X';

struct Ending {
  const char* name;
  uint32_t state;
  EndingScene* scene;
  EndingLine* lines;
  int records;
  int framesPerRecord;
  int textFrames;
  uint32_t track;
  int flashBlend;
  bool flashHasAlpha;
  unsigned objects;
  void (*release)();
};

const Ending kEndings[] = {
    {"ending A", kScreenEndingA, &EndingAScene, EndingALines, 55, 134, 7370, 11, 2, true, 8,
     ReleaseEndingA},
    {"ending B", kScreenEndingB, &EndingBScene, EndingBLines, 12, 130, 1560, 11, 2, true, 4,
     ReleaseEndingB},
    {"bad ending", kScreenBadEnding, &BadEndingScene, BadEndingLines, 10, 130, 1300, 12, 1, false,
     4, ReleaseBadEnding},
};

unsigned LiveObjects() {
  return VornTexture::List().GetCount() + VornSurface::List().GetCount() +
         VornFont::List().GetCount();
}

// The dialogue lines drawn since the last call, in order.
std::vector<std::string> TextDrawn() {
  std::vector<std::string> text;
  for (const vorn_record::Call& c : vorn_record::Take())
    if (c.name == "VornFont::DrawTextFormat" && !c.text.empty()) text.push_back(c.text);
  return text;
}

std::vector<std::string> RecordText(const EndingLine& line) {
  std::vector<std::string> text;
  for (const auto& t : line.text)
    if (t[0]) text.emplace_back(t);
  return text;
}

class EndingTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    vorn_record::Start();
  }
  void TearDown() override {
    vorn_record::Stop();
    ScreenFixture::TearDown();
  }
  void Begin(const Ending& e) {
    SystemData.highestClearedStage = 3;
    Bgm.requested = 1;
    EnterScreen(e.state);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Step();
  }
  // Leaves the closing picture with a tap of decide and runs the fade out.
  int LeaveAndRelease() {
    Tap(kDecide);
    const int before = static_cast<int>(notes_.size());
    return RunUntilScreen(kScreenResult, 100) ? static_cast<int>(notes_.size()) - before : -1;
  }
};

TEST_F(EndingTest, WithoutInputTheTextRunsItsLengthThenTheFlashFadesAndAPressLeaves) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    Begin(e);
    const ScreenFrameNote first = Step();
    EXPECT_EQ(first.bgmRequested, e.track);
    EXPECT_EQ(first.fadeMode, kFadeWipeIn);
    ASSERT_NE(e.scene->flash, nullptr);
    EXPECT_EQ(e.scene->flash->GetFormat(), e.flashHasAlpha
                                               ? VornGraphics::GetAlphaTextureFormat()
                                               : VornGraphics::GetNormalTextureFormat());

    Frames(e.textFrames - 2);
    EXPECT_EQ(e.scene->textDone, 0);
    EXPECT_EQ(e.scene->textTimer, e.textFrames - 1);
    Step();  // the swap
    EXPECT_EQ(e.scene->textDone, 1);
    EXPECT_EQ(e.scene->flashLevel, 252);

    platform::testing::ClearRecordedDraws();
    Step();  // the first closing frame
    const std::vector<NamedQuad> flash = NamedQuads({{e.scene->flash, "flash"}});
    ASSERT_EQ(flash.size(), 1u);
    EXPECT_EQ(flash[0],
              (NamedQuad{"flash", {0, 0, 64, 64}, {0, 0, 640, 480}, 0xFCFFFFFFu, e.flashBlend}));
    Frames(124);  // the 126th frame from the swap
    EXPECT_EQ(e.scene->flashLevel, 2);
    Step();
    EXPECT_EQ(e.scene->flashLevel, 0);
    Frames(30);
    EXPECT_EQ(e.scene->leaving, 0) << "waits for a press";
    EXPECT_EQ(FadeMode, 0);

    const unsigned live = LiveObjects();
    EXPECT_EQ(LeaveAndRelease(), 52) << "the press frame, then the 51 of the wipe";
    EXPECT_EQ(live - LiveObjects(), e.objects);
    EXPECT_EQ(ScreenState, kScreenResult);
    EXPECT_EQ(ScreenInitPending, 1);
    EXPECT_EQ(SystemData.highestClearedStage, e.state == kScreenEndingA ? 6 : 3);
    EXPECT_TRUE(TakeEffectsPlayed().empty()) << "no effects";
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

TEST_F(EndingTest, CancelHeldRunsTheClockFiveTimesAsFast) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    Begin(e);
    Frames(10);
    PressKeyFor(kCancel, 4);
    std::vector<int32_t> steps;
    for (int i = 0; i < 6; ++i) {
      const int32_t before = e.scene->textTimer;
      Step();
      steps.push_back(e.scene->textTimer - before);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 5, 5, 5, 1, 1}));
    e.release();
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

// The flash pictures in the formats of their kinds. The demo configuration asks for 32-bit
// textures, in which pictures with and without alpha share one format; with the device's own
// choice (the adapter's 16-bit formats) the two differ, and only the bad ending's "black" is a
// picture without alpha.
TEST_F(EndingTest, TheFlashPictureIsMadeWithAlphaExceptTheBadEndingsBlack) {
  vorn_graphics::S().requests.texture32 = 0;
  ASSERT_NE(VornGraphics::GetAlphaTextureFormat(), VornGraphics::GetNormalTextureFormat());
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    Begin(e);
    Step();
    ASSERT_NE(e.scene->flash, nullptr);
    EXPECT_EQ(e.scene->flash->GetFormat(), e.flashHasAlpha
                                               ? VornGraphics::GetAlphaTextureFormat()
                                               : VornGraphics::GetNormalTextureFormat());
    e.release();
  }
}

TEST_F(EndingTest, TheRecordShownChangesAtMultiplesOfItsFramesAndNoneBeyondTheLastIsDrawn) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    Begin(e);
    Frames(e.framesPerRecord);  // the last frame of record 0
    TextDrawn();
    // Frame f draws the clock the previous frame left: f - 1.
    Step();
    EXPECT_EQ(TextDrawn(), RecordText(e.lines[1]));
    e.scene->textTimer = e.framesPerRecord * 2 - 1;
    Step();
    EXPECT_EQ(TextDrawn(), RecordText(e.lines[1]));
    Step();
    EXPECT_EQ(TextDrawn(), RecordText(e.lines[2]));

    // The last text frame shows the last record; the next one draws no text at all.
    e.scene->textTimer = e.textFrames - 1;
    Step();
    EXPECT_EQ(TextDrawn(), RecordText(e.lines[e.records - 1]));
    ASSERT_EQ(e.scene->textDone, 1);
    Step();
    EXPECT_TRUE(TextDrawn().empty());
    e.release();
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

TEST_F(EndingTest, APressDuringTheFlashIsForgottenAndAHeldButtonMustBePressedAgain) {
  for (const Ending& e : kEndings) {
    SCOPED_TRACE(e.name);
    Begin(e);
    Step();
    e.scene->textTimer = e.textFrames - 3;
    // Cancel held from the text phase on, through the whole flash and beyond.
    PressKeyFor(kCancel, 200);
    Frames(2);
    ASSERT_EQ(e.scene->textDone, 1);
    Frames(60);
    Tap(kDecide);  // during the flash
    Frames(100);
    EXPECT_EQ(e.scene->flashLevel, 0);
    EXPECT_EQ(e.scene->leaving, 0);
    Frames(50);  // cancel comes up
    EXPECT_EQ(e.scene->leaving, 0);
    Tap(kCancel);
    Step();
    EXPECT_EQ(e.scene->leaving, 1);
    EXPECT_EQ(FadeMode, kFadeWipeOut);
    e.release();
    TearDown();
    ASSERT_NO_FATAL_FAILURE(SetUp());
  }
}

// Ending A's layers for sample records: the boss half, the portrait, the face, back to front.
TEST_F(EndingTest, EndingADrawsEachRecordsPictures) {
  struct Sample {
    int record;
    std::vector<NamedQuad> quads;
  };
  const uint32_t w = 0xFFFFFFFFu;
  const Rect portrait{192, 92, 448, 348}, boss{64, 112, 576, 368}, face{22, 2, 278, 258};
  const Sample samples[] = {
      {0, {{"ed_kv", {0, 0, 256, 256}, portrait, w, 1}}},
      {10,
       {{"ed_boss", {0, 0, 512, 256}, boss, w, 1}, {"ed_kv", {0, 256, 256, 512}, portrait, w, 1}}},
      {14,
       {{"ed_boss", {0, 0, 512, 256}, boss, w, 1},
        {"ed_kv", {0, 256, 256, 512}, portrait, w, 1},
        {"ed_mr01", {0, 0, 256, 256}, face, w, 1}}},
      {19,
       {{"ed_boss", {0, 0, 512, 256}, boss, w, 1},
        {"ed_kv", {0, 256, 256, 512}, portrait, w, 1},
        {"ed_mr02", {256, 256, 512, 512}, face, w, 1}}},
      {38,
       {{"ed_boss", {0, 0, 512, 256}, boss, w, 1},
        {"ed_kv", {256, 256, 512, 512}, portrait, w, 1},
        {"ed_mr02", {0, 256, 256, 512}, face, w, 1}}},
      {53,
       {{"ed_boss", {0, 256, 512, 512}, boss, w, 1},
        {"ed_kv", {256, 0, 512, 256}, portrait, w, 1}}},
  };
  Begin(kEndings[0]);
  Step();
  const EndingScene& s = EndingAScene;
  const PictureNames names = {{s.boss, "ed_boss"},
                              {s.portraits, "ed_kv"},
                              {s.faces[0], "ed_mr01"},
                              {s.faces[1], "ed_mr02"}};
  for (const Sample& sample : samples) {
    SCOPED_TRACE(sample.record);
    EndingAScene.textTimer = sample.record * 134 + 133;
    platform::testing::ClearRecordedDraws();
    Step();
    EXPECT_EQ(NamedQuads(names), sample.quads);
  }
  ReleaseEndingA();
}

TEST_F(EndingTest, TheCreditsRollAlongTheBottomAndEndWithTheText) {
  Begin(kEndings[0]);
  Step();
  const PictureNames staff = {{EndingAScene.staff, "staff"}};
  int used = 0;
  for (const StaffRollEntry& e : StaffRoll) used += e.startFrame != kStaffRollFree;
  EXPECT_EQ(used, 14);
  EXPECT_EQ(StaffRoll[13].id, 14);
  EXPECT_EQ(StaffRoll[13].startFrame, 5730);

  // Timer 900: slot 0 is 450 pixels in, slot 1 (from 480) 210, slot 2 has not started.
  EndingAScene.textTimer = 900;
  platform::testing::ClearRecordedDraws();
  Step();
  EXPECT_EQ(
      NamedQuads(staff),
      (std::vector<NamedQuad>{{"staff", {0, 0, 256, 50}, {192, 425, 448, 475}, 0xFFFFFFFFu, 1},
                              {"staff", {0, 50, 256, 100}, {432, 425, 688, 475}, 0xFFFFFFFFu, 1}}));

  // The last text frame: only the last entry, still on the screen; gone with the swap.
  EndingAScene.textTimer = 7369;
  platform::testing::ClearRecordedDraws();
  Step();
  EXPECT_EQ(NamedQuads(staff),
            (std::vector<NamedQuad>{
                {"staff", {256, 200, 512, 250}, {-177, 425, 79, 475}, 0xFFFFFFFFu, 1}}));
  ASSERT_EQ(EndingAScene.textDone, 1);
  platform::testing::ClearRecordedDraws();
  Step();
  EXPECT_TRUE(NamedQuads(staff).empty());
  ReleaseEndingA();
}

// The poses, boss halves and faces of each record, written run by run.
struct Run {
  int first, last;
  uint8_t pose, bossHalf, face;
};

void ExpectRuns(const EndingScriptRecord* script, int records, const std::vector<Run>& runs) {
  int next = 0;
  for (const Run& run : runs) {
    ASSERT_EQ(run.first, next);
    for (int r = run.first; r <= run.last; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(script[r].pose, run.pose);
      EXPECT_EQ(script[r].bossHalf, run.bossHalf);
      EXPECT_EQ(script[r].face, run.face);
    }
    next = run.last + 1;
  }
  EXPECT_EQ(next, records);
}

TEST(EndingScript, PicturesFollowTheirRuns) {
  // clang-format off
  ExpectRuns(kEndingAScript, kEndingARecords,
             {{0, 7, 0, 0, 8}, {8, 9, 2, 0, 8}, {10, 10, 2, 1, 8}, {11, 12, 3, 1, 8},
              {13, 13, 2, 1, 8}, {14, 18, 2, 1, 0}, {19, 19, 2, 1, 7}, {20, 21, 2, 1, 1},
              {22, 23, 2, 1, 8}, {24, 24, 2, 1, 2}, {25, 26, 2, 1, 3}, {27, 34, 2, 1, 4},
              {35, 37, 2, 1, 5}, {38, 38, 3, 1, 6}, {39, 44, 1, 1, 8}, {45, 52, 3, 2, 8},
              {53, 53, 1, 2, 8}, {54, 54, 0, 2, 8}});
  // clang-format on
  const uint8_t b[] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
  for (int r = 0; r < kEndingBRecords; ++r) EXPECT_EQ(kEndingBScript[r].pose, b[r]) << r;
  const uint8_t bad[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 2};
  for (int r = 0; r < kBadEndingRecords; ++r) EXPECT_EQ(kBadEndingScript[r].pose, bad[r]) << r;
}

int LinesUsed(const EndingScriptRecord& r) {
  int n = 0;
  for (const char* line : r.lines) n += line && line[0];
  return n;
}

// Shift-JIS: single bytes 0x20-0x7E and 0xA1-0xDF, pairs of a lead 0x81-0x9F or 0xE0-0xFC and a
// trail 0x40-0x7E or 0x80-0xFC; no percent sign and no control character.
bool PlainShiftJis(const char* text) {
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if ((*p >= 0x81 && *p <= 0x9F) || (*p >= 0xE0 && *p <= 0xFC)) {
      const unsigned char t = p[1];
      if (!((t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC))) return false;
      ++p;
    } else if (*p == '%' || *p < 0x20 || (*p > 0x7E && (*p < 0xA1 || *p > 0xDF))) {
      return false;
    }
  }
  return true;
}

TEST(EndingScript, TablesHaveTheirShape) {
  struct Shape {
    const char* name;
    const EndingScriptRecord* script;
    int records;
    std::vector<int> lines;  // per record
  };
  std::vector<int> a(kEndingARecords, 1);
  for (int r : {8, 12, 14, 16, 24, 28, 30, 34, 38, 47, 52, 53}) a[r] = 2;
  a[23] = a[31] = 3;
  const Shape shapes[] = {
      {"ending A", kEndingAScript, kEndingARecords, a},
      {"ending B", kEndingBScript, kEndingBRecords, {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1}},
      {"bad ending", kBadEndingScript, kBadEndingRecords, {1, 1, 1, 1, 1, 2, 1, 1, 1, 0}},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    for (int r = 0; r < s.records; ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(LinesUsed(s.script[r]), s.lines[r]);
      for (const char* line : s.script[r].lines) {
        if (!line) continue;
        EXPECT_LE(std::strlen(line), 56u);
        EXPECT_TRUE(PlainShiftJis(line)) << line;
      }
    }
    for (int i = 0; i < 3 && s.script != kBadEndingScript; ++i) {
      const char* l0 = s.script[0].lines[i] ? s.script[0].lines[i] : "";
      const char* l1 = s.script[1].lines[i] ? s.script[1].lines[i] : "";
      EXPECT_STREQ(l0, l1) << "the regular endings' records 0 and 1 alike";
    }
  }
  for (int r = 0; r <= 8; ++r)
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(kEndingBScript[r].lines[i], kEndingAScript[r].lines[i]) << "B opens as A";
}

// A '%' in a line is drawn as itself: the line is never the format.
TEST_F(EndingTest, ALineIsDrawnAsTextNeverAsAFormat) {
  Begin(kEndings[1]);
  Step();
  std::strcpy(EndingBLines[0].text[0], "100%s %d");
  TextDrawn();
  Step();
  EXPECT_EQ(TextDrawn(), (std::vector<std::string>{"100%s %d"}));
  ReleaseEndingB();
}

}  // namespace
