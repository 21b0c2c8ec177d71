#include "game/data/replay_record.h"

#include <cstdio>
#include <cstring>

#include "game/data/buttons.h"
#include "game/data/scrambled_file.h"

ReplayRecord ReplayData;
ReplaySummary ReplaySummaries[kReplaySlots];

namespace {

// The ButtonState word held by each two-bit field, lowest field first.
constexpr uint32_t kFieldWord[10] = {kButtonUp,   kButtonDown,      kButtonLeft,  kButtonRight,
                                     kButtonShot, kButtonFormation, kButtonPart2, kButtonPart3,
                                     kButtonBomb, kButtonSlow};

// The slot scan reads into a record of its own: the one in play stays as it is.
ReplayRecord g_scanned;

}  // namespace

uint32_t PackInputWord(const uint32_t buttons[10]) {
  uint32_t word = 0;
  for (uint32_t f = 0; f < 10; ++f) word |= (buttons[kFieldWord[f]] & 3u) << (2 * f);
  return word;
}

void UnpackInputWord(uint32_t word, uint32_t buttons[10]) {
  for (uint32_t f = 0; f < 10; ++f) buttons[kFieldWord[f]] = (word >> (2 * f)) & 3u;
}

void ResetReplayRecord() {
  ReplayData.difficulty = 0;
  ReplayData.controlType = 0;
  std::memset(ReplayData.formation, 0, sizeof(ReplayData.formation));
  ReplayData.gameMode = 0;
  ReplayData.score = 0;
  ReplayData.maxChain = 0;
  for (ReplayStageBlock& block : ReplayData.stages) {
    block.complete = 0;
    block.seed = 0;
    block.startScore = 0;
    block.endScore = 0;
    block.maxChain = 0;
    std::memset(block.input, 0, sizeof(block.input));
  }
}

void ScanReplaySlots() {
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot) {
    char path[32];
    std::snprintf(path, sizeof(path), slot < 10 ? "replay\\kvrpy_0%u.rpy" : "replay\\kvrpy_%u.rpy",
                  slot);
    ReplaySummary& s = ReplaySummaries[slot];
    std::memset(&s, 0, sizeof(s));
    if (!ReadScrambledFile(path, &g_scanned, sizeof(g_scanned))) {
      std::memset(s.name, kReplayBlankNameCell, sizeof(s.name));
      continue;
    }
    s.valid = 1;
    s.difficulty = g_scanned.difficulty;
    std::memcpy(s.name, g_scanned.name, sizeof(s.name));
    s.score = g_scanned.score;
    s.maxChain = g_scanned.maxChain;
    std::memcpy(s.formation, g_scanned.formation, sizeof(s.formation));
    for (uint32_t n = 0; n < 6; ++n) {
      const ReplayStageBlock& block = g_scanned.stages[n];
      s.stageComplete[n] = block.complete;
      const uint32_t before = n == 0 ? 0 : g_scanned.stages[n - 1].endScore;
      s.stageScore[n] = static_cast<int32_t>(block.endScore - before);
      s.stageMaxChain[n] = block.maxChain;
    }
  }
}
