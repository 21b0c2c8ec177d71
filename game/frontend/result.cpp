/*
 * Runs the end-of-run screen, a chain of pages from the score to the name entry and the saving of
 * a replay, and books the run when it closes. UpdateResult draws the current page, passes input to
 * that page's handler and steps the shared animation values in ResultScreen. Nothing is entered in
 * the ranking until ReleaseResult, which runs after StartResultLeaving's fade and then moves on to
 * the ranking view.
 */
#include "game/frontend/result.h"

#include <initializer_list>

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/data/ranking.h"
#include "game/data/replay_record.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

ResultScreenState ResultScreen = {};

VornSurface* ResultBackground = nullptr;
VornTexture* ResultPicture = nullptr;
VornTexture* ResultItemPicture = nullptr;
VornTexture* ResultNamePicture = nullptr;
VornTexture* ResultGridPicture = nullptr;
VornTexture* ResultFormPicture = nullptr;
VornTexture* ResultEmblemPicture = nullptr;

namespace {

constexpr int16_t kZoomFrames = 100;
// Rows 0-3 start 40 frames apart; row 4 (the slot list's last) is left as it stands.
constexpr int32_t kRowFadeStarts[4] = {0, -200, -400, -600};

uint32_t RunTable() {
  const uint32_t d = RunState.difficulty;
  // A difficulty outside the tables counts as the last one, so the index built from it stays
  // inside RankingData.
  return d < static_cast<uint32_t>(kRankingTables) ? d : kRankingTables - 1;
}

// Writes the run over the entry slot of its table and sorts it into place.
void EnterRunIntoRanking() {
  const uint32_t table = RunTable();
  // The rank has to be taken before the entry slot is overwritten below; afterwards the run would
  // be compared with its own score there.
  const int8_t reached = RankReachedIn(table, RunState.score);
  const uint32_t e = kRankingSlots * table + kRankingEntrySlot;
  RankingData.score[e] = RunState.score;
  RankingData.maxChain[e] = RunState.maxChain;
  for (int k = 0; k < 3; ++k) RankingData.formation[e][k] = RunState.formation[k];
  for (int k = 0; k < 6; ++k) RankingData.name[e][k] = ResultScreen.name[k];
  // The table and the place reached are packed into one number, which the ranking view splits
  // again: table 2 and place 3 give 23.
  RunState.rankingHighlight = static_cast<uint8_t>(kRankingSlots * table + reached);
  SortRanking();
  SaveRanking();
}

}  // namespace

int8_t RankReachedIn(uint32_t table, uint32_t score) {
  int8_t reached = kRankNone;
  // Walking from the entry slot up to the top leaves the best place beaten. The comparison is
  // strict, so a tie ranks below the older entry: against 900, 500 and 300, a score of 500 reaches
  // index 2. A score that beats nothing keeps kRankNone.
  for (int k = kRankingEntrySlot; k >= 0; --k)
    if (static_cast<int32_t>(score) >
        static_cast<int32_t>(RankingData.score[kRankingSlots * table + k]))
      reached = static_cast<int8_t>(k);
  return reached;
}

// At least one stage must be recorded as complete. Game mode 0 also requires credits to be exactly
// 3; the other modes have no such condition.
uint8_t ReplaySaveAllowed() {
  bool complete = false;
  for (const ReplayStageBlock& block : ReplayData.stages)
    complete = complete || block.complete == 1;
  if (!complete) return 0;
  if (RunState.gameMode == 0 && RunState.credits != 3) return 0;
  return 1;
}

uint32_t AddProgressPoints(uint32_t points, uint32_t runPoints) {
  // The sum is made in 64 bits because a 32-bit one could wrap and slip under the limit:
  // 0xFFFFFFF0 plus 0x20 would come out as 0x10.
  const uint64_t sum = static_cast<uint64_t>(points) + runPoints;
  return sum > kMaxProgressPoints ? kMaxProgressPoints : static_cast<uint32_t>(sum);
}

void InitResult() {
  ResultBackground = CreateSurface("stg3.dat", "bgp_re", 1, nullptr);
  ResultPicture = CreateTexture("stg3.dat", "result", 1, nullptr);
  ResultItemPicture = CreateTexture("stg3.dat", "item", 1, nullptr);
  ResultNamePicture = CreateTexture("stg3.dat", "name", 1, nullptr);
  ResultGridPicture = CreateTexture("stg3.dat", "name2", 1, nullptr);
  ResultFormPicture = CreateTexture("stg3.dat", "form", 1, nullptr);
  ResultEmblemPicture = CreateTexture("stg3.dat", "mozi_result", 1, nullptr);
  ResultScreenState& r = ResultScreen;
  r.cursor = 0;
  r.namePos = 0;
  r.subState = kResultScorePage;
  r.leaving = 0;
  StartScreenFade(kFadeWipeIn, FadeArea::kPlayField);
  for (int i = 0; i < 4; ++i) r.rowFade[i] = kRowFadeStarts[i];
  // Both names start as blanks in all six places, so a name left unfinished still holds drawable
  // cells.
  for (int i = 0; i < 6; ++i) r.name[i] = r.replayName[i] = kResultBlankCell;
  r.spinAngle = 0.0f;
  r.pulse = 0;
  r.zoom = kZoomFrames;
  r.rankReached = RankReachedIn(RunTable(), RunState.score);
  ScanReplaySlots();
  r.saveAllowed = ReplaySaveAllowed();
  RequestBgm(0);
}

void ReleaseResultPictures() {
  if (ResultBackground) ResultBackground->Release();
  ResultBackground = nullptr;
  for (VornTexture** t : {&ResultPicture, &ResultItemPicture, &ResultNamePicture,
                          &ResultGridPicture, &ResultFormPicture, &ResultEmblemPicture}) {
    if (*t) (*t)->Release();
    *t = nullptr;
  }
}

void ReleaseResult() {
  // The pictures can go first because the steps after it use only ResultScreen, RunState and the
  // saved data.
  ReleaseResultPictures();
  EnterRunIntoRanking();
  SystemData.points = AddProgressPoints(SystemData.points, RunState.points);
  WriteScrambledFile("system.dat", &SystemData, kProgressSize);
  // The replay is stored only when the screen was left from the replay name page; leaving from any
  // other page saves none.
  if (ResultScreen.subState == kResultReplayName) StoreResultReplay();
  ScreenInitPending = 1;
  ScreenState = kScreenRankingView;
}

void StartResultLeaving() {
  ResultScreen.leaving = 1;
  StartLeavingFade(FadeArea::kPlayField);
}

void UpdateResult() {
  if (ScreenInitPending == 1) {
    InitResult();
    ScreenInitPending = 0;
  }
  ResultScreenState& r = ResultScreen;
  // The page is fixed for the whole frame. If input moves on to another page, that page is first
  // drawn next frame and does not see the same press.
  const uint8_t page = r.subState;
  switch (page) {
    case kResultScorePage: DrawResultScore(); break;
    case kResultNameEntry: DrawResultNameEntry(); break;
    case kResultSaveAsk: DrawResultSaveAsk(); break;
    case kResultSlotList: DrawResultSlotList(); break;
    default: DrawResultReplayName(); break;
  }
  UpdateMenuInput();
  switch (page) {
    case kResultScorePage: UpdateScorePageInput(); break;
    case kResultNameEntry: UpdateNameEntryInput(); break;
    case kResultSaveAsk: UpdateSaveAskInput(); break;
    case kResultSlotList: UpdateSlotListInput(); break;
    default: UpdateReplayNameInput(); break;
  }
  if (r.leaving == 1 && FadeMode == 0) ReleaseResult();
  StepRowFades(r.rowFade, kFadeRowCount);
  // The pulse runs from 1 to 360 once started: 361 becomes 1, so it never grows out of its 16
  // bits.
  if (++r.pulse > 360) r.pulse = static_cast<int16_t>(r.pulse - 360);
  r.spinAngle = TurnEmblem(r.spinAngle);
  if (r.zoom > 0) --r.zoom;
  UpdateBgm();
}
