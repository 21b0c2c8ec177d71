// The dialogue scenes: loading a block, paging and skipping, the portraits, and the ship's
// steps that go on while the characters talk.
#include "game/stage/dialogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/data/data_dir_fixture.h"
#include "game/harness/stage_fixture.h"
#include "game/pools/pools.h"
#include "game/stage/stage_pictures.h"
#include "game/stage/stage_state.h"
#include "platform/win32.h"

namespace {

// Builds dialogue blocks in memory, writes them out as stg2.dat, loads one with LoadDialogue and
// steps UpdateDialogue by hand while setting ButtonState directly, so each update counts as one
// frame. The scene, the ship, the buttons and the notices are globals, which is why SetUp resets
// them before every test. A second fixture plays the demo data's own scenes, checking first that
// the used blocks load and mark their end, then paging one scene per stage through whole frames
// with a real key.
class DialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunState = RunStateData{};
    RunState.lives = 3;
    RunState.extendCount = 1;
    RunState.soundOn = 1;
    for (uint32_t& b : ButtonState) b = kInputOff;
    for (Notice& n : Notices) n = Notice{};
    for (PlayerShot& s : PlayerShots) s = PlayerShot{};
    FillFormationParts();
    ResetStageState();
    ResetSePlayFlags();
    DialogueState = DialogueStateData{};
    std::memset(file_.get(), 0, sizeof(DialogueFile));
  }
  void TearDown() override {
    for (uint32_t& b : ButtonState) b = kInputOff;
    DialogueState = DialogueStateData{};
  }

  // Block `n` of the file the test writes: `speakers` line by line, then the end marker.
  DialogueData& Block(int n, const std::vector<int8_t>& speakers) {
    DialogueData& d = file_->blocks[n];
    for (size_t i = 0; i < speakers.size(); ++i) d.speaker[i] = speakers[i];
    // A list that fills all the lines leaves no slot for the marker and gets none, which
    // ABlockWithoutAnEndMarkerStopsAtItsLastLine relies on. The lines after a marker keep the
    // zeros from SetUp.
    if (speakers.size() < kDialogueLines) d.speaker[speakers.size()] = kDialogueEnd;
    return d;
  }
  void Save() { ASSERT_EQ(WriteDialogueFile("stg2.dat", *file_), 1u); }
  void Load(int n) {
    // The scene is read from disk, so the block must be complete before this call; a later change
    // to file_ reaches the scene only through another save and load.
    Save();
    LoadDialogue(n);
  }

  static void Press(uint32_t button) { ButtonState[button] = kInputPressed; }
  static void Release() {
    for (uint32_t& b : ButtonState) b = kInputOff;
  }
  // One frame with Z pressed, then one without.
  static void TurnPage() {
    Press(kButtonShot);
    UpdateDialogue();
    // Clearing the buttons runs no update, so the caller's next UpdateDialogue is the first frame
    // without Z, and the next TurnPage counts as a new press.
    Release();
  }

  DataDir dir_;
  std::unique_ptr<DialogueFile> file_ = std::make_unique<DialogueFile>();
};

TEST_F(DialogueTest, AOneLineSceneEndsOnTheFirstZ) {
  Block(3, {0});
  Load(3);
  EXPECT_EQ(DialogueState.active, 1);
  EXPECT_EQ(DialogueState.line, 0);
  EXPECT_EQ(DialogueState.rendered, 0);
  for (int i = 0; i < 5; ++i) UpdateDialogue();
  EXPECT_EQ(DialogueState.active, 1) << "nothing ends it but Z";
  ButtonState[kButtonShot] = kInputHeld;
  UpdateDialogue();
  EXPECT_EQ(DialogueState.active, 1) << "Z must be pressed, not held";
  TurnPage();
  EXPECT_EQ(DialogueState.active, 0);
  EXPECT_EQ(DialogueState.line, 0);
}

TEST_F(DialogueTest, ButtonOneRunsToTheLastLineOnlyOnceZHasTurnedAPage) {
  Block(2, {0, 10, 0, 10, 0, 10});
  Load(2);
  ButtonState[kButtonFormation] = kInputHeld;
  for (int i = 0; i < 4; ++i) UpdateDialogue();
  EXPECT_EQ(DialogueState.line, 0);

  TurnPage();
  EXPECT_EQ(DialogueState.line, 1);
  EXPECT_EQ(DialogueState.rendered, 0);
  // Nothing draws in this test, so the flag that DrawDialogueWindow would set is set by hand.
  DialogueState.rendered = 1;
  Press(kButtonFormation);
  UpdateDialogue();
  EXPECT_EQ(DialogueState.line, 1) << "a press alone does not skip";
  ButtonState[kButtonFormation] = kInputHeld;
  std::vector<int> lines;
  for (int i = 0; i < 6; ++i) {
    UpdateDialogue();
    lines.push_back(DialogueState.line);
  }
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5, 5, 5}));
  EXPECT_EQ(DialogueState.active, 1) << "skipping never ends the scene";
  TurnPage();
  EXPECT_EQ(DialogueState.active, 0);
}

TEST_F(DialogueTest, PortraitsSlideInAndOutAndFadeBySpeaker) {
  // Line 0: the left one speaks, both slide in. Line 1: the right one speaks; the left one is
  // left as it is. Line 2: the left one slides out.
  DialogueData& d = Block(0, {0, 10, 10});
  // Flag 1 slides a portrait in, 2 leaves it as it is and 0 slides it out.
  d.leftShown[0] = 1, d.rightShown[0] = 1;
  d.leftShown[1] = 2, d.rightShown[1] = 1;
  d.leftShown[2] = 0, d.rightShown[2] = 2;
  Load(0);
  const DialogueStateData& s = DialogueState;
  EXPECT_EQ(s.leftOffset, -150);
  EXPECT_EQ(s.rightOffset, -150);
  EXPECT_EQ(s.leftAlpha, 0);
  EXPECT_EQ(s.rightAlpha, 0);
  UpdateDialogue();
  EXPECT_EQ(s.leftOffset, -147);
  EXPECT_EQ(s.leftAlpha, 5);
  EXPECT_EQ(s.rightAlpha, 5);
  // Alpha rises by 5 an update, so 30 updates bring both portraits to 150, where the listener
  // stops and the speaker goes on.
  for (int i = 1; i < 30; ++i) UpdateDialogue();
  EXPECT_EQ(s.rightAlpha, 150) << "the listener stops at 150";
  EXPECT_EQ(s.leftAlpha, 150);
  // After 60 updates both slides are over: 150 pixels at 3 an update take 50, and the speaker's
  // alpha reaches 255 on the 51st.
  for (int i = 30; i < 60; ++i) UpdateDialogue();
  EXPECT_EQ(s.leftOffset, 0);
  EXPECT_EQ(s.rightOffset, 0);
  EXPECT_EQ(s.leftAlpha, 255);
  EXPECT_EQ(s.rightAlpha, 150);

  TurnPage();
  EXPECT_EQ(s.rightAlpha, 155) << "the page's frame already fades to the new speaker";
  for (int i = 0; i < 30; ++i) UpdateDialogue();
  EXPECT_EQ(s.rightAlpha, 255);
  EXPECT_EQ(s.leftAlpha, 255) << "flag 2 leaves the left portrait as it was";

  TurnPage();
  EXPECT_EQ(s.leftOffset, -3);
  EXPECT_EQ(s.leftAlpha, 250);
  // Leaving runs at the same rates as arriving: after the page's own update, 49 more bring the
  // offset from -3 to -150 and 50 more bring the alpha from 250 to 0.
  for (int i = 0; i < 60; ++i) UpdateDialogue();
  EXPECT_EQ(s.leftOffset, -150);
  EXPECT_EQ(s.leftAlpha, 0);
  EXPECT_EQ(s.rightOffset, 0);
  EXPECT_EQ(s.rightAlpha, 255);
}

TEST_F(DialogueTest, TheShipMovesAtTheFormationSpeedButNeitherShootsNorBombs) {
  Block(0, {0, 0});
  Load(0);
  PlayerStateData& p = PlayerState;
  const float speed = FormationPartRow(FormationTypeOf(p.formationType)).speed;
  // With a speed of zero the position checks below would pass without the ship having moved.
  ASSERT_GT(speed, 0.0f);
  p.options = 0;  // no stand-in speed without units
  p.x = 300.0f;
  p.y = 200.0f;
  // A ready gauge together with a pressed bomb button makes the unchanged state below show that
  // the scene ignores the bomb.
  p.gaugeState = kGaugeReady;
  p.gauge = 300;
  ButtonState[kButtonRight] = kInputHeld;
  ButtonState[kButtonUp] = kInputPressed;
  ButtonState[kButtonSlow] = kInputHeld;  // no slow-down either
  ButtonState[kButtonShot] = kInputHeld;
  ButtonState[kButtonBomb] = kInputPressed;
  UpdateDialogue();
  EXPECT_FLOAT_EQ(p.x, 300.0f + speed);
  EXPECT_FLOAT_EQ(p.y, 200.0f - speed);
  EXPECT_EQ(p.gaugeState, kGaugeReady);
  for (const PlayerShot& s : PlayerShots) EXPECT_EQ(s.active, 0);

  Release();
  // The ship starts one pixel inside two edges of the field, so a longer step would carry it out
  // and has to be cut to exactly 120 and 480. The second half does the same for 520 and 0.
  p.x = 121.0f;
  p.y = 479.0f;
  ButtonState[kButtonLeft] = kInputHeld;
  ButtonState[kButtonDown] = kInputHeld;
  UpdateDialogue();
  EXPECT_EQ(p.x, 120.0f);
  EXPECT_EQ(p.y, 480.0f);
  p.x = 519.0f;
  p.y = 1.0f;
  Release();
  ButtonState[kButtonRight] = kInputHeld;
  ButtonState[kButtonUp] = kInputHeld;
  UpdateDialogue();
  EXPECT_EQ(p.x, 520.0f);
  EXPECT_EQ(p.y, 0.0f);
}

TEST_F(DialogueTest, AnExtraLifeDuringAScene) {
  Block(0, {0, 0});
  Load(0);
  PlayerStateData& p = PlayerState;
  p.score = 500001;
  p.lives = 3;
  ResetSePlayFlags();
  UpdateDialogue();
  EXPECT_EQ(p.lives, 4);
  EXPECT_EQ(RunState.extendCount, 2);
  int notices = 0;
  for (const Notice& n : Notices) {
    if (!n.active) continue;
    ++notices;
    EXPECT_EQ(n.kind, 2);
  }
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(SePlayFlags[22], 0) << "the sound was played";
  // The score is still above 500,000, but the count raised to 2 has moved the next life further
  // off, so nothing more is given.
  UpdateDialogue();
  EXPECT_EQ(p.lives, 4) << "one life per 500,000";
}

TEST_F(DialogueTest, TheShipsCountersGoOnDuringAScene) {
  Block(0, {0, 0});
  Load(0);
  PlayerStateData& p = PlayerState;

  p.score = 1234;
  p.shownScore = 0;
  std::vector<uint32_t> shown;
  for (int i = 0; i < 11; ++i) {
    UpdateDialogue();
    shown.push_back(p.shownScore);
  }
  // Each update adds the largest power of ten that fits the remaining gap: 1234 left adds 1000,
  // 234 and 134 add 100 each, 34 adds 10, and the last 4 go one by one. Once the shown score has
  // caught up it stays.
  EXPECT_EQ(shown, (std::vector<uint32_t>{1000, 1100, 1200, 1210, 1220, 1230, 1231, 1232, 1233,
                                          1234, 1234}));

  struct GaugeCase {
    uint8_t state;
    int16_t gauge, shownGauge, chainTimer;
    uint8_t stateAfter;
    int16_t gaugeAfter, shownAfter, chainAfter;
  } cases[] = {
      {kGaugeCharging, 239, 7, 0, kGaugeCharging, 239, 7, 0},
      {kGaugeCharging, 240, 99, 0, kGaugeReady, 240, 5, 0},  // ready and filling at once
      {kGaugeReady, 300, 100, 0, kGaugeReady, 300, 105, 0},
      {kGaugeReady, 300, 298, 0, kGaugeReady, 300, 300, 0},
      {kGaugeBomb, 150, 0, 3, kGaugeBomb, 149, 0, 180},
      {kGaugeBomb, 1, 0, 3, kGaugeCharging, 0, 0, 180},
      {kGaugeHeldFull, 200, 0, 3, kGaugeHeldFull, 200, 0, 3},  // held full only in play
  };
  RunState.difficulty = 0;  // the easiest level's slow charge belongs to play
  // A ready gauge's bar fills by 5 an update and stops at the gauge, so 298 goes to 300 and not
  // 303. On turning ready at 240 the bar starts again from 0, so 99 becomes 5 within the same
  // update. A running bomb takes 1 off the gauge here and sets the chain timer to 180; at 0 the
  // gauge goes back to charging.
  for (const GaugeCase& c : cases) {
    p.gaugeState = c.state;
    p.gauge = c.gauge;
    p.shownGauge = c.shownGauge;
    p.chainTimer = c.chainTimer;
    p.frame = 5;  // the next frame is a multiple of 6
    UpdateDialogue();
    EXPECT_EQ(p.gaugeState, c.stateAfter) << int(c.state) << "/" << c.gauge;
    EXPECT_EQ(p.gauge, c.gaugeAfter) << int(c.state) << "/" << c.gauge;
    EXPECT_EQ(p.shownGauge, c.shownAfter) << int(c.state) << "/" << c.gauge;
    EXPECT_EQ(p.chainTimer, c.chainAfter) << int(c.state) << "/" << c.gauge;
  }

  p.frame = 1999;
  p.invincible = 2;
  std::vector<int> frames, invincible;
  for (int i = 0; i < 3; ++i) {
    UpdateDialogue();
    frames.push_back(p.frame);
    invincible.push_back(p.invincible);
  }
  // The frame counter goes from 2000 back to 1, not to 0, and the invincible count stops at 0
  // instead of going negative.
  EXPECT_EQ(frames, (std::vector<int>{2000, 1, 2}));
  EXPECT_EQ(invincible, (std::vector<int>{1, 0, 0}));
}

TEST_F(DialogueTest, WithoutAFileOrABlockTheSceneEndsAtOnce) {
  LoadDialogue(0);
  EXPECT_EQ(DialogueState.active, 0) << "no stg2.dat";
  Block(0, {0, 10});
  Save();
  // The file holds blocks 0 to 29, so -1 and 30 lie just outside either end.
  for (int n : {-1, 30, 1000}) {
    LoadDialogue(n);
    EXPECT_EQ(DialogueState.active, 0) << n;
    EXPECT_EQ(DialogueState.line, 0);
    for (int i = 0; i < 3; ++i) TurnPage();
    EXPECT_EQ(DialogueState.line, 0) << "a finished scene turns no page";
  }
  dir_.Write("stg2.dat", "short");
  LoadDialogue(0);
  EXPECT_EQ(DialogueState.active, 0) << "a damaged file";
  // A good file loads again straight after the damaged one, so a failed load leaves nothing behind
  // that blocks the next.
  Save();
  LoadDialogue(0);
  EXPECT_EQ(DialogueState.active, 1);
}

TEST_F(DialogueTest, ABlockWithoutAnEndMarkerStopsAtItsLastLine) {
  std::vector<int8_t> speakers(kDialogueLines, 10);
  Block(5, speakers);
  Load(5);
  for (int i = 0; i < 48; ++i) TurnPage();
  EXPECT_EQ(DialogueState.line, 48);
  ButtonState[kButtonFormation] = kInputHeld;
  for (int i = 0; i < 5; ++i) UpdateDialogue();
  EXPECT_EQ(DialogueState.line, 49);
  EXPECT_EQ(DialogueState.active, 1);
  Release();
  TurnPage();
  EXPECT_EQ(DialogueState.line, 49);
  EXPECT_EQ(DialogueState.active, 0) << "line 49 counts as the last";
}

// The demo data's scenes, played the way a stage plays them.
class DemoDialogueTest : public StageFixture {
 protected:
  // The count includes the last line itself: a scene whose last line is 4 gives 5, which is also
  // the number of Z presses needed to end it.
  static int LinesOf(const DialogueData& d) {
    int line = 0;
    while (!IsLastDialogueLine(d, line)) ++line;
    return line + 1;
  }
};

TEST_F(DemoDialogueTest, EveryUsedBlockLoadsAndEndsWithinItsLines) {
  for (int block : {0, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 14, 15, 16, 17}) {
    SCOPED_TRACE(block);
    LoadDialogue(block);
    ASSERT_EQ(DialogueState.active, 1);
    const int lines = LinesOf(DialogueBlock);
    // The comparison is strict because a block without a marker would count all kDialogueLines
    // lines.
    EXPECT_LT(lines, kDialogueLines) << "the block marks its end";
    EXPECT_FALSE(DialogueRowText(DialogueBlock, 0, 0).empty());
    const int least = block == 16 ? 13 : block == 17 ? 4 : 3;
    EXPECT_GE(lines, least) << "stage 6 waits for its later lines";
  }
  for (int block : {1, 8, 11, 18, 29}) {
    LoadDialogue(block);
    EXPECT_EQ(DialogueBlock.speaker[1], 0) << "unused block " << block << " is empty";
  }
  DialogueState.active = 0;
}

TEST_F(DemoDialogueTest, ASceneOfEachStagePagesToItsEndWithZ) {
  const int firstScene[] = {0, 3, 6, 9, 12, 15};
  for (int stage = 1; stage <= 6; ++stage) {
    SCOPED_TRACE(stage);
    EnterStage(stage);
    RunFrames(2);
    LoadDialogue(firstScene[stage - 1]);
    StagePhase = kPhaseDialogueBefore;
    // As in a fight: the sequencer's rows after the scene see the boss still standing, above
    // every stage's first threshold (stage 5's boss changes form at 21,000).
    BossGauge.hp = BossGauge.maxHp = 30000;
    const int lines = LinesOf(DialogueBlock);
    int presses = 0;
    // The bound on the presses ends the loop even if a scene never finishes; the checks after it
    // then fail instead of the test hanging.
    while (DialogueState.active && presses < kDialogueLines) {
      EXPECT_EQ(DialogueState.line, presses);
      HoldKey('Z', 1);
      // The key is held for one frame and the others let it go up, so that the next round is a new
      // press; the line check above shows that each round turns exactly one page.
      RunFrames(3);
      ++presses;
    }
    EXPECT_EQ(DialogueState.active, 0);
    EXPECT_EQ(presses, lines);
    StagePhase = kPhaseTimeline;
    ReleaseStagePictures();
  }
}

}  // namespace
