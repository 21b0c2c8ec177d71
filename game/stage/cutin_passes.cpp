/*
 * Starts cut-ins from constant tables and steps them frame by frame. StartCutIn copies the
 * cut-in's rows of kParts into the shared CutInParts slots, remembers StagePhase and switches it
 * to the cut-in phase. UpdateCutIn then counts the timer down, moves and fades the parts, and puts
 * the remembered phase back when the time is up.
 */
#include "game/stage/cutin_passes.h"

#include "game/core/fade.h"
#include "game/pools/cutins.h"
#include "game/pools/stage_clocks.h"

namespace {

// A part as the cut-in sets it up; `delay` frames pass before it is first drawn.
struct PartSetup {
  // The slot is an index into CutInParts. Within one cut-in the slots must differ, since a later
  // row would overwrite an earlier one.
  uint8_t slot, cell;
  int16_t delay, life;
  // The steps are added once per frame, and only after the delay has passed.
  float x, y, vx, vy, alpha, alphaStep, scale, scaleStep;
};

struct CutInSetup {
  int number;
  int16_t duration;  // the timer's start value: the cut-in lasts one frame more
  float flashSpeed;  // white flash over the play field; 0: none
  // The cut-in owns partCount consecutive rows of kParts from firstPart on: cut-in 4 takes rows 6
  // to 12. Adding a row shifts firstPart of each later cut-in; the assertion below compares only
  // the end of the last entry with the table's size.
  int firstPart, partCount;
};

// clang-format off
constexpr PartSetup kParts[] = {
    // cut-in 1
    {0, 0, 0, 100, 320, 240, 0, 0, 1, 0, 1, 0},
    {1, 1, 20, 20, 320, 350, 0, 0, 0, 0.05f, 0, 0.05f},
    {2, 0, 0, 50, 320, 240, 0, 0, 1, -0.02f, 1, 0.01f},
    {3, 1, 40, 60, 320, 350, 0, 0, 1, 0, 1, 0},
    // cut-in 3
    {0, 10, 0, 80, 300, 240, 0.5f, 0, 1, 0, 1, 0},
    {1, 10, 80, 20, 340, 240, 0, 0, 1, -0.05f, 1, 0},
    // cut-in 4
    {0, 12, 0, 80, 320, 240, 0, 0, 1, 0, 1, 0},
    {1, 11, 10, 20, 350, 240, 0, 0, 0.4f, -0.02f, 1, 0},
    {2, 11, 20, 20, 330, 240, 0, 0, 0.4f, -0.02f, 1, 0},
    {3, 11, 30, 20, 310, 240, 0, 0, 0.4f, -0.02f, 1, 0},
    {8, 11, 0, 40, 370, 240, -2, 0, 1, 0, 1, 0},
    {9, 11, 40, 40, 290, 240, 0, 0, 1, 0, 1, 0},
    {10, 27, 20, 60, 400, 140, 0, 0, 1, 0, 1, 0},
    // cut-in 5
    {0, 13, 0, 120, 320, 240, 0, 0, 1, 0, 1, 0},
    {1, 14, 50, 70, 320, 240, 0, 0, 1, 0, 1, 0},
    {2, 14, 0, 50, 420, 240, -2, 0, 1, 0, 1, 0},
    {3, 17, 50, 70, 360, 120, 0, 0, 1, 0, 1, 0},
    {4, 17, 50, 50, 360, 120, 0, 0, 1, -0.02f, 1, 0.02f},
    // cut-in 6
    {0, 16, 50, 50, 320, 280, 0, 0, 1, 0, 1, 0},
    {1, 15, 0, 50, 320, 240, 0, 0, 0, 0.02f, 2, -0.02f},
    // cut-in 7
    {0, 18, 0, 50, 240, 50, 0, 2, 1, 0, 1, 0},
    {1, 18, 50, 100, 240, 150, 0, 1, 1, 0, 1, 0},
    {2, 18, 150, 150, 240, 250, 0, 0, 1, 0, 1, 0},
    {3, 19, 150, 20, 450, 340, 0, 0, 0, 0.05f, 1, 0},
    {4, 19, 170, 130, 450, 340, 0, 0, 1, 0, 1, 0},
    {5, 32, 0, 300, 240, 80, 0, 0, 1, 0, 1, 0},
    // cut-in 8
    {0, 20, 0, 300, 320, 200, 0, 0, 1, 0, 1, 0},
    {1, 22, 100, 20, 280, 400, 0.5f, 0, 0, 0.05f, 1, 0},
    {2, 20, 0, 100, 320, 200, 0, 0, 1, -0.01f, 1, 0.005f},
    {3, 22, 120, 100, 290, 400, 0.2f, 0, 1, 0, 1, 0},
    {4, 21, 220, 80, 310, 380, 0, 0, 1, 0, 1, 0},
    // cut-in 9
    {0, 23, 0, 150, 320, 240, 0, 0, 1, 0, 1, 0},
    {2, 23, 0, 50, 320, 240, 0, 0, 1, -0.02f, 1, 0.01f},
    // cut-in 10
    {0, 24, 0, 40, 240, 250, 0, -0.5f, 1, 0, 1, 0},
    {1, 24, 40, 260, 240, 230, 0, 0, 1, 0, 1, 0},
    {2, 24, 40, 50, 240, 230, 0, 0, 1, -0.02f, 1, 0.01f},
    {3, 25, 80, 50, 450, 300, -1, 0, 0, 0.02f, 1, 0},
    {4, 25, 130, 170, 400, 300, 0, 0, 1, 0, 1, 0},
    {5, 26, 150, 150, 450, 220, 0, 0, 1, 0, 1, 0},
    // cut-in 11
    {0, 28, 50, 100, 320, 240, 0, 0, 1, 0, 1, 0},
    {1, 28, 0, 50, 320, 240, 0, 0, 0, 0.02f, 2, -0.02f},
    {2, 29, 90, 40, 320, 240, 0, 0, 1, -0.025f, 1, 0},
    {3, 29, 50, 40, 320, 240, 0, 0, 0, 0.025f, 1, 0},
    // cut-in 12
    {0, 30, 0, 50, 280, 140, 1, 0, 1, 0, 1, 0},
    {1, 30, 50, 100, 330, 140, 0, 0, 1, 0, 1, 0},
    {2, 31, 50, 50, 360, 340, -1, 0, 1, 0, 1, 0},
    {3, 31, 100, 50, 310, 340, -1, 0, 1, 0, 1, 0},
    // cut-in 13
    {0, 23, 0, 50, 320, 240, 0, 0, 1, 0, 1, 0},
    {1, 23, 50, 20, 320, 240, 0, 0, 1, -0.05f, 1, 0},
    {2, 23, 0, 50, 320, 240, 0, 0, 1, -0.02f, 1, 0.01f},
};
// clang-format on

// clang-format off
constexpr CutInSetup kCutIns[] = {
    {1, 100, 0.05f, 0, 4},    {3, 100, 0.05f, 4, 2},    {4, 80, 0.05f, 6, 7},
    {5, 120, 0.05f, 13, 5},   {6, 100, 0.04f, 18, 2},   {7, 300, 0.04f, 20, 6},
    {8, 300, 0.05f, 26, 5},   {9, 150, 0.05f, 31, 2},   {10, 300, 0.05f, 33, 6},
    {11, 150, 0.0f, 39, 4},   {12, 150, 0.04f, 43, 4},  {13, 70, 0.05f, 47, 3},
};
// clang-format on
static_assert(kCutIns[11].firstPart + kCutIns[11].partCount ==
              static_cast<int>(sizeof kParts / sizeof kParts[0]));

// The numbers have a gap (there is no 2), so an entry is found by its number and not by its index.
// An unknown number gives null.
const CutInSetup* FindCutIn(int32_t number) {
  for (const CutInSetup& c : kCutIns)
    if (c.number == number) return &c;
  return nullptr;
}

}  // namespace

void StartCutIn(int32_t number) {
  // A start over a running cut-in returns, in the end, to the phase the first one left: the
  // stage is in the cut-in phase by now and must not be saved as the phase to go back to.
  const bool running = CutIn.active != 0;
  CutIn.active = 0;
  // Every slot is cleared, because the new cut-in may use fewer slots than the one it replaces.
  for (CutInPart& p : CutInParts) p.active = 0;
  for (int i = 0; i < kCutInCellCount; ++i) CutInCells[i] = CutInCellTableRow(i);

  const CutInSetup* c = FindCutIn(number);
  if (c == nullptr) {
    // The running cut-in has just been switched off, so UpdateCutIn would return at once and never
    // restore the phase; it has to be done here.
    if (running) StagePhase = CutIn.savedPhase;
    return;
  }
  CutIn.timer = c->duration;
  for (int i = c->firstPart; i < c->firstPart + c->partCount; ++i) {
    const PartSetup& s = kParts[i];
    CutInPart& p = CutInParts[s.slot];
    p.active = 1;
    p.cell = s.cell;
    p.timer = static_cast<int16_t>(-s.delay);
    p.life = s.life;
    p.x = s.x;
    p.y = s.y;
    p.vx = s.vx;
    p.vy = s.vy;
    p.alpha = s.alpha;
    p.alphaStep = s.alphaStep;
    p.scale = s.scale;
    p.scaleStep = s.scaleStep;
  }
  // This must come before StagePhase is overwritten below, or the cut-in phase itself would be
  // saved.
  if (!running) CutIn.savedPhase = StagePhase;
  CutIn.active = 1;
  if (c->flashSpeed > 0.0f) StartFade(5, c->flashSpeed, 120.0f, 0.0f, 400.0f, 480.0f);
  StagePhase = kPhaseCutIn;
}

void UpdateCutIn() {
  if (!CutIn.active) return;
  // The test follows the decrement, so a duration of 100 ends on the 101st update. The parts still
  // take their step in that update.
  if (--CutIn.timer < 0) {
    CutIn.active = 0;
    StagePhase = CutIn.savedPhase;
  }
  for (CutInPart& p : CutInParts) {
    if (p.active != 1) continue;
    // A delay of 20 starts the timer at -20; twenty updates bring it to 0 without moving the part,
    // which is then first drawn exactly where its row put it.
    if (p.timer < 0) {
      ++p.timer;
      continue;
    }
    ++p.timer;
    p.x += p.vx;
    p.y += p.vy;
    p.alpha += p.alphaStep;
    p.scale += p.scaleStep;
    // With life 20 the part is drawn for timers 0 to 20 and dropped at 21. An alpha of 0 with a
    // step of 0.05 has thus reached about 1 in its last drawn frame.
    if (p.timer > p.life) p.active = 0;
  }
}
