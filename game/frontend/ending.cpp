/*
 * Runs three ending screens through one set of functions, with an EndingKind record supplying the
 * tables, timings and pictures that differ. Each Update call initialises if asked, draws the state
 * the previous call left, then advances it. textDone goes to 1 when the dialogue clock passes the
 * last record, leaving goes to 1 on a press after the flash, and the end of the leaving fade
 * brings Release. Init has to come before any drawing, because it fills the line tables and loads
 * the pictures that the draw functions read.
 */
#include "game/frontend/ending.h"

#include <cstring>

#include "engine/graphics/font.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/system_data.h"
#include "game/frontend/ending_script.h"
#include "game/frontend/record_rows.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screens.h"

EndingScene EndingAScene = {};
EndingScene EndingBScene = {};
EndingScene BadEndingScene = {};
EndingLine EndingALines[kEndingARecords] = {};
EndingLine EndingBLines[kEndingBRecords] = {};
EndingLine BadEndingLines[kBadEndingRecords] = {};
StaffRollEntry StaffRoll[kStaffRollSlots] = {};

namespace {

// What sets the three endings apart.
struct EndingKind {
  EndingScene* scene;
  EndingLine* lines;
  const EndingScriptRecord* script;
  // Bounds both lines and script, and decides when the dialogue ends, so it may not exceed the
  // size of either table.
  int32_t records;
  // Counted in steps of textTimer, not in calls: with cancel held the timer gains 5 a call, so a
  // 130-step record passes in 26 calls.
  int32_t framesPerRecord;
  uint32_t track;
  const char* portraitEntry;
  SheetRect (*portraitCell)(int32_t pose);
  RECT portraitPlace;
  const char* closingEntry;
  const char* flashEntry;
  uint32_t flashAlphaFlag;
  uint32_t flashBlend;
  bool fullCast;  // ending A: the boss, the faces, the staff roll and the cleared game
};

// Both have the function type that portraitCell holds, so DrawText can look up either portrait
// sheet through one pointer.
SheetRect PortraitCell(int32_t pose) { return EndingPortraitCell(pose); }
SheetRect BadPortraitCell(int32_t pose) { return BadEndingPortraitCell(pose); }

const EndingKind kEndingA = {
    &EndingAScene, EndingALines, kEndingAScript,      kEndingARecords, 134,     11,
    "ed_kv",       PortraitCell, {192, 92, 448, 348}, "ed_bgp02",      "white", 1,
    kVornBlendAdd, true};
const EndingKind kEndingB = {
    &EndingBScene, EndingBLines, kEndingBScript,      kEndingBRecords, 130,     11,
    "ed_kv",       PortraitCell, {192, 92, 448, 348}, "ed_bgp04",      "white", 1,
    kVornBlendAdd, false};
// Normal blending lets the flash cover the closing picture according to its alpha, where the
// additive flash of the other two endings can only brighten it.
const EndingKind kBadEnding = {&BadEndingScene,
                               BadEndingLines,
                               kBadEndingScript,
                               kBadEndingRecords,
                               130,
                               12,
                               "bad_kv",
                               BadPortraitCell,
                               {220, 150, 420, 330},
                               "ed_bgp03",
                               "black",
                               0,
                               kVornBlendNormal,
                               false};

constexpr uint32_t kOpaque = 0xFFFFFFFFu;
constexpr uint32_t kTextColour = 0xFF000000u;
// Has to be a multiple of kFlashStep, because RunClosing accepts a press only at exactly 0; 254 in
// steps of 2 gets there after 127 calls.
constexpr int32_t kFlashStart = 254;
constexpr int32_t kFlashStep = 2;

// The staff roll: slot, cell id and start, all at the roll's own height.
struct StaffStart {
  uint8_t id;
  int32_t startFrame;
};
// Starts are in textTimer steps. Cell 1 enters at step 480 and is last drawn at 480 + 1800 = 2280.
constexpr StaffStart kStaffStarts[] = {
    {0, 0},    {1, 480},  {2, 960},   {3, 1440},  {5, 1940},  {6, 2130},  {7, 2330},
    {8, 2530}, {9, 3030}, {10, 3330}, {11, 3550}, {12, 3930}, {13, 4430}, {14, 5730},
};

void FillLines(const EndingKind& k) {
  for (int32_t r = 0; r < k.records; ++r) {
    EndingLine& line = k.lines[r];
    const EndingScriptRecord& from = k.script[r];
    for (int i = 0; i < 3; ++i) {
      std::memset(line.text[i], 0, sizeof(line.text[i]));
      // Copies at most 255 bytes into the 256 cleared ones, so the text stays terminated even when
      // the source is longer. A null source leaves the line empty.
      if (from.lines[i]) std::strncpy(line.text[i], from.lines[i], sizeof(line.text[i]) - 1);
    }
    line.pose = from.pose;
    line.bossHalf = from.bossHalf;
    line.face = from.face;
  }
}

// Marks every slot free before writing the starts from the front. Ending A's timer stops at 7374
// at the latest, below kStaffRollFree, so DrawStaffRoll skips the slots left free.
void FillStaffRoll() {
  for (StaffRollEntry& e : StaffRoll) e = StaffRollEntry{0, kStaffRollFree, 0};
  int slot = 0;
  for (const StaffStart& s : kStaffStarts)
    StaffRoll[slot++] = StaffRollEntry{s.id, s.startFrame, 0};
}

// Overwrites the scene's pointers without releasing them, so Release has to run between two
// showings of the same ending. flashLevel is left alone here because RunText sets it when the
// closing picture is loaded.
void Init(const EndingKind& k) {
  EndingScene& s = *k.scene;
  RequestBgm(k.track);
  StartScreenFade(kFadeWipeIn, FadeArea::kFullScreen);
  s.font = CreateFont("ＭＳ ゴシック", 14, 0, 1, nullptr);
  s.background = CreateSurface("stg7.dat", "ed_bgp01", 1, nullptr);
  s.portraits = CreateTexture("stg7.dat", k.portraitEntry, 1, nullptr);
  if (k.fullCast) {
    s.boss = CreateTexture("stg7.dat", "ed_boss", 1, nullptr);
    s.faces[0] = CreateTexture("stg7.dat", "ed_mr01", 1, nullptr);
    s.faces[1] = CreateTexture("stg7.dat", "ed_mr02", 1, nullptr);
    s.staff = CreateTexture("stg7.dat", "staff", 1, nullptr);
  }
  s.flash = CreateTexture("stg3.dat", k.flashEntry, k.flashAlphaFlag, nullptr);
  s.leaving = 0;
  s.textDone = 0;
  s.textTimer = 0;
  FillLines(k);
  if (k.fullCast) FillStaffRoll();
}

void DrawPicture(VornTexture* picture, const SheetRect& source, const RECT& destination) {
  DrawSheetRect(picture, source, destination, kOpaque);
}

void DrawStaffRoll(const EndingScene& s) {
  for (const StaffRollEntry& e : StaffRoll) {
    if (s.textTimer < e.startFrame || s.textTimer > e.startFrame + kStaffRollSpan) continue;
    // Half a pixel per timer step: a cell starts with its left edge at 642, just outside the
    // 640-pixel screen, and after 1800 steps has moved 900, which puts its right edge at -2.
    const int32_t d = (s.textTimer - e.startFrame) / 2;
    DrawPicture(s.staff, StaffCell(e.id), RECT{642 - d, 425 + e.yOffset, 898 - d, 475 + e.yOffset});
  }
}

// Later pictures cover earlier ones: background, boss, portrait, face, text, and the staff roll on
// top.
void DrawText(const EndingKind& k) {
  EndingScene& s = *k.scene;
  if (!BeginScreenDraw(true)) return;
  if (s.background) s.background->Blit(0, 0, 0, 0, 640, 480);
  const int32_t record = s.textTimer / k.framesPerRecord;
  // Keeps the index inside the line table once the timer has passed the last record; the
  // background and staff roll are still drawn then.
  if (record < k.records) {
    const EndingLine& line = k.lines[record];
    if (k.fullCast && (line.bossHalf == 1 || line.bossHalf == 2))
      DrawPicture(s.boss, EndingBossHalf(line.bossHalf), RECT{64, 112, 576, 368});
    DrawPicture(s.portraits, k.portraitCell(line.pose), k.portraitPlace);
    // Each face sheet holds four cells, so face 5 is cell 1 of faces[1]. The value 8 means no face
    // and must not reach the two-entry array.
    if (k.fullCast && line.face < 8)
      DrawPicture(s.faces[line.face / 4], EndingPortraitCell(line.face % 4), RECT{22, 2, 278, 258});
    if (s.font && s.font->Begin()) {
      s.font->SetDestination(kVornFontBackBuffer, nullptr);
      // The script is text, never a format.
      for (int i = 0; i < 3; ++i)
        VornFont::DrawTextFormat(s.font, 100, 360 + 17 * i, kTextColour, "%s", line.text[i]);
      s.font->End();
    }
  }
  if (k.fullCast) DrawStaffRoll(s);
  EndScreenDraw();
}

void DrawClosing(const EndingKind& k) {
  EndingScene& s = *k.scene;
  if (!BeginScreenDraw(false)) return;
  if (s.background) s.background->Blit(0, 0, 0, 0, 640, 480);
  if (s.flash) {
    const RECT from{kFlashArea.left, kFlashArea.top, kFlashArea.right, kFlashArea.bottom};
    const RECT to{0, 0, 640, 480};
    // The level becomes the alpha byte over white: 254 gives 0xFEFFFFFF, and 0 gives a flash that
    // no longer shows.
    const uint32_t colour = (static_cast<uint32_t>(s.flashLevel) << 24) | 0x00FFFFFFu;
    s.flash->Draw(&to, 0.0f, &from, colour, k.flashBlend);
  }
  EndScreenDraw();
}

// Takes the pointer by reference and clears it, so a repeated call does nothing and the draw
// functions' null checks work.
template <typename T>
void ReleaseObject(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

void Release(const EndingKind& k) {
  EndingScene& s = *k.scene;
  ReleaseObject(s.font);
  ReleaseObject(s.background);
  ReleaseObject(s.portraits);
  if (k.fullCast) {
    ReleaseObject(s.boss);
    ReleaseObject(s.faces[0]);
    ReleaseObject(s.faces[1]);
    ReleaseObject(s.staff);
  }
  ReleaseObject(s.flash);
  if (k.fullCast) SystemData.highestClearedStage = 6;
  LeaveScreen(kScreenResult);
}

// The dialogue's clock; past the last record the closing picture replaces the background.
void RunText(const EndingKind& k) {
  EndingScene& s = *k.scene;
  s.textTimer += ButtonState[kButtonCancel] == kInputHeld ? 5 : 1;
  // Integer division gives the current record. Ending A has 55 records of 134 steps, so its
  // dialogue ends once the timer reaches 7370.
  if (s.textTimer / k.framesPerRecord < k.records) return;
  s.textDone = 1;
  // The old surface must go first, since the same pointer takes the closing picture that
  // DrawClosing shows.
  ReleaseObject(s.background);
  s.background = CreateSurface("stg7.dat", k.closingEntry, 1, nullptr);
  s.flashLevel = kFlashStart;
}

// The flash runs out first; only a press after that leaves.
void RunClosing(EndingScene& s) {
  if (s.flashLevel > 0) s.flashLevel -= kFlashStep;
  if (s.flashLevel == 0 && (MenuPressed(kButtonDecide) || MenuPressed(kButtonCancel))) {
    s.leaving = 1;
    StartLeavingFade(FadeArea::kFullScreen);
  }
}

void Update(const EndingKind& k) {
  EndingScene& s = *k.scene;
  if (ScreenInitPending == 1) {
    Init(k);
    ScreenInitPending = 0;
  }
  if (s.textDone == 0)
    DrawText(k);
  else
    DrawClosing(k);
  UpdateMenuInput();
  if (s.textDone == 0) RunText(k);
  // Runs in the same call in which RunText finishes the dialogue, so the first closing frame is
  // drawn with the flash already at 252.
  if (s.textDone == 1 && s.leaving == 0) RunClosing(s);
  // RunClosing may have started the fade just above, so this relies on FadeMode being non-zero as
  // soon as StartLeavingFade returns; otherwise the pictures would go before the wipe.
  if (s.leaving == 1 && FadeMode == 0) Release(k);
  UpdateBgm();
}

}  // namespace

// Entry points that bind the shared functions to one ending. The Update functions call the shared
// Init, DrawText, DrawClosing and Release directly, not through these.
void InitEndingA() { Init(kEndingA); }
void DrawEndingA() { DrawText(kEndingA); }
void DrawEndingAFade() { DrawClosing(kEndingA); }
void ReleaseEndingA() { Release(kEndingA); }
void UpdateEndingA() { Update(kEndingA); }

void InitEndingB() { Init(kEndingB); }
void DrawEndingB() { DrawText(kEndingB); }
void DrawEndingBFade() { DrawClosing(kEndingB); }
void ReleaseEndingB() { Release(kEndingB); }
void UpdateEndingB() { Update(kEndingB); }

void InitBadEnding() { Init(kBadEnding); }
void DrawBadEnding() { DrawText(kBadEnding); }
void DrawBadEndingFade() { DrawClosing(kBadEnding); }
void ReleaseBadEnding() { Release(kBadEnding); }
void UpdateBadEnding() { Update(kBadEnding); }
