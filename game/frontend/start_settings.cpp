/*
 * Runs a plain text menu whose choices go straight into RunState as they are made, with no copy to
 * confirm or undo. The driver loads on the first frame, then each frame draws, reads input and
 * updates the music, so a press shows in the next frame's picture. StartSettingsPage and
 * StartSettingsCursor steer both drawing and input, through the table of pages. Deciding on the
 * last page releases the screen, resets the run's counters and leaves for the game.
 */
#include "game/frontend/start_settings.h"

#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/data/replay_record.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

int8_t StartSettingsPage = kStartDifficulty;
int8_t StartSettingsCursor = 0;
VornSurface* StartSettingsBackground = nullptr;
VornFont* StartSettingsFont = nullptr;

const char StartSettingsPartNames[kStartPartNames][256] = {
    "フロント",   "リア",     "オービット",   "ファイア",
    "サポート",   "シェル",   "ツインカノン", "３ウェイ",
    "バック",     "ウォール", "アンブレラ",   "ツインテール",
    "ナイアガラ", "トラップ", "ソード",       "カタパルト- NO USE -",
    "ブリンガー", "ハイロゥ", "スフィア",     "スフィア",
};

namespace {

constexpr uint32_t kLit = 0xFFFFFFFFu;
constexpr uint32_t kUnlit = 0xFF808080u;

// One page of the menu; items limits both the cursor and the lines drawn, so it must not exceed
// the names given, except on the formation page, which reads its text elsewhere.
struct StartPage {
  const char* heading;
  int8_t items;
  const char* names[7];  // page 2 shows the formation slots' parts instead
};
// clang-format off
const StartPage kPages[] = {
    {"難易度", 3, {"ＥＡＳＹ", "ＮＯＲＭＡＬ", "ＨＡＲＤ"}},
    {"操作モード", 2, {"ＴＹＰＥ－Ａ", "ＴＹＰＥ－Ｂ"}},
    {"フォーメーション", 3, {}},
    {"サウンド", 2, {"ＯＦＦ", "ＯＮ"}},
    {"ステージ", 7, {"ステージ－１", "ステージ－２", "ステージ－３", "ステージ－４",
                    "ステージ－５", "ステージ－６（工事中）", "１～５までリレー"}},
    {"あたり判定", 2, {"ＯＮ", "ＯＦＦ"}},
};
// clang-format on
constexpr int8_t kRelayItem = 6;

void TurnTo(int8_t page) {
  StartSettingsPage = page;
  // The cursor starts over because pages differ in length: item 6 of the stage page would lie
  // outside the two-item page after it.
  StartSettingsCursor = 0;
}

// The choice of the current page goes into the run; the last page starts it.
void Decide() {
  const int8_t item = StartSettingsCursor;
  switch (StartSettingsPage) {
    case kStartDifficulty: RunState.difficulty = static_cast<uint8_t>(item); break;
    // The items run opposite to the stored value: the first is 1, the second 0. Hit detection
    // below does the same.
    case kStartControls: RunState.controlType = item == 0 ? 1 : 0; break;
    // Nothing to store: StepPart has already changed the formation in place.
    case kStartFormation: break;
    case kStartSound: RunState.soundOn = static_cast<uint8_t>(item); break;
    case kStartStage:
      // Items 0 to 5 are stages 1 to 6. The relay item starts at stage 1 too, and only stageChain
      // tells it apart from a single stage 1.
      RunState.stage = static_cast<int8_t>(item == kRelayItem ? 1 : item + 1);
      RunState.stageChain = item == kRelayItem ? 1 : 0;
      break;
    case kStartHits:
      RunState.hitDetection = item == 0 ? 1 : 0;
      StartSettingsCursor = 0;
      ReleaseStartSettings();
      // Returning here skips the page turn, which would go past the last entry of the table.
      return;
  }
  TurnTo(static_cast<int8_t>(StartSettingsPage + 1));
}

void StepPart(int delta) {
  uint8_t& part = RunState.formation[StartSettingsCursor];
  // The sum is an int, so stepping down from 0 gives -1 and is refused; in uint8_t it would wrap
  // to 255. Values stop at both ends, and the top of 20 stays inside the 30 part names.
  const int next = part + delta;
  if (next >= 0 && next <= kStartHighestPart) part = static_cast<uint8_t>(next);
}

void UpdatePage() {
  // Must come first, since the MenuPressed tests below read the button states it updates.
  UpdateMenuInput();
  const int8_t last = static_cast<int8_t>(kPages[StartSettingsPage].items - 1);
  if (MenuPressed(kButtonDown) && StartSettingsCursor < last) ++StartSettingsCursor;
  if (MenuPressed(kButtonUp) && StartSettingsCursor > 0) --StartSettingsCursor;
  if (StartSettingsPage == kStartFormation) {
    if (MenuPressed(kButtonLeft)) StepPart(-1);
    if (MenuPressed(kButtonRight)) StepPart(1);
  }
  // Taken before Decide, which turns the page. A cancel in the same frame counts from this page,
  // so decide and cancel together on page 2 end on page 1.
  const int8_t page = StartSettingsPage;
  if (MenuPressed(kButtonDecide)) {
    Decide();
    // The screen is gone by now, and a cancel must not turn its page any more.
    if (page == kStartHits) return;  // released
  }
  if (MenuPressed(kButtonCancel) && page > kStartDifficulty) TurnTo(static_cast<int8_t>(page - 1));
}

const char* ItemText(int8_t item) {
  // The cursor's three items are formation slots here, and each shows the name of the part it
  // holds.
  if (StartSettingsPage == kStartFormation) return StartSettingsPartNames[RunState.formation[item]];
  return kPages[StartSettingsPage].names[item];
}

}  // namespace

void InitStartSettings() {
  StartSettingsBackground = CreateSurface("gf\\_bgp_mode.bmp", 1, 0, nullptr);
  StartSettingsFont = CreateFont("ＭＳ ゴシック", 16, 0, 1, nullptr);
  StartSettingsCursor = 0;
  StartSettingsPage = kStartDifficulty;
  RequestBgm(1);
}

void DrawStartSettings() {
  if (VornGraphics::BeginScene()) {
    VornGraphics::Clear(0);
    if (StartSettingsBackground) StartSettingsBackground->Blit(0, 0, 0, 0, 640, 480);
    VornGraphics::EndScene();
  }
  // Does not depend on the scene having begun: the text and the Present below are still tried when
  // it was refused.
  if (StartSettingsFont && StartSettingsFont->Begin()) {
    StartSettingsFont->SetDestination(kVornFontBackBuffer, nullptr);
    const StartPage& page = kPages[StartSettingsPage];
    VornFont::DrawTextFormat(StartSettingsFont, 10, 30, kLit, "%s", page.heading);
    for (int8_t item = 0; item < page.items; ++item)
      VornFont::DrawTextFormat(StartSettingsFont, 10, 50 + 20 * item,
                               item == StartSettingsCursor ? kLit : kUnlit, "%s", ItemText(item));
    StartSettingsFont->End();
  }
  VornGraphics::Present();
}

void ReleaseStartSettings() {
  if (StartSettingsBackground) StartSettingsBackground->Release();
  if (StartSettingsFont) StartSettingsFont->Release();
  // Cleared so that later null checks hold and a released object is not used again.
  StartSettingsBackground = nullptr;
  StartSettingsFont = nullptr;
  RunState.options = 8;
  RunState.lives = 5;
  RunState.rankingHighlight = 20;
  // The run starts with no score and no chains left over from an earlier one.
  RunState.maxChain = 0;
  RunState.lastStageMaxChain = 0;
  RunState.score = 0;
  // A run started here records its own blocks only.
  ResetReplayRecord();
  LeaveScreen(kScreenGame);
}

void UpdateStartSettings() {
  if (ScreenInitPending == 1) {
    InitStartSettings();
    ScreenInitPending = 0;
  }
  // Drawing comes before input because the last page's decide releases the background and the
  // font.
  DrawStartSettings();
  UpdatePage();
  UpdateBgm();
}
