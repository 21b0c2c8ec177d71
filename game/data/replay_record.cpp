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

// The slot scan and the playback read read into a record of their own: the one in play stays
// as it is until a file has passed.
ReplayRecord g_scanned;

constexpr uint8_t kLastDifficulty = 3;
constexpr uint8_t kLastGameMode = 1;
constexpr uint8_t kLastControlType = 1;
constexpr uint8_t kLastPlayablePart = 23;
constexpr uint8_t kLastNameCell = 39;
constexpr uint8_t kMostStartLives = 10;
constexpr uint8_t kMostStartOptions = 10;

}  // namespace

uint32_t PackInputWord(const uint32_t buttons[10]) {
  uint32_t word = 0;
  for (uint32_t f = 0; f < 10; ++f) word |= (buttons[kFieldWord[f]] & 3u) << (2 * f);
  return word;
}

void UnpackInputWord(uint32_t word, uint32_t buttons[10]) {
  for (uint32_t f = 0; f < 10; ++f) buttons[kFieldWord[f]] = (word >> (2 * f)) & 3u;
}

ReplaySlotName ReplaySlotFileName(uint32_t slot) {
  ReplaySlotName name;
  std::snprintf(name.text, sizeof(name.text),
                slot < 10 ? "replay\\kvrpy_0%d.rpy" : "replay\\kvrpy_%d.rpy",
                static_cast<int>(slot));
  return name;
}

const char* ReplayHeaderFault(const ReplayRecord& record) {
  if (record.difficulty > kLastDifficulty) return "difficulty above 3";
  if (record.gameMode > kLastGameMode) return "game mode above 1";
  if (record.controlType > kLastControlType) return "control type above 1";
  for (uint8_t part : record.formation)
    if (part > kLastPlayablePart) return "formation part above 23";
  for (uint8_t cell : record.name)
    if (cell > kLastNameCell) return "name cell above 39";
  return nullptr;
}

const char* ReplayStageFault(const ReplayStageBlock& block) {
  if (block.complete != 1) return "stage not recorded to its end";
  if (block.lives > kMostStartLives) return "lives above 10";
  if (block.options > kMostStartOptions) return "options above 10";
  return nullptr;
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
    ReplaySummary& s = ReplaySummaries[slot];
    std::memset(&s, 0, sizeof(s));
    if (!ReadScrambledFile(ReplaySlotFileName(slot).text, &g_scanned, sizeof(g_scanned)) ||
        ReplayHeaderFault(g_scanned)) {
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

uint32_t ReadReplayForPlayback(uint32_t slot, uint32_t stage) {
  if (slot >= kReplaySlots || stage < 1 || stage > 6) return 0;
  if (!ReadScrambledFile(ReplaySlotFileName(slot).text, &g_scanned, sizeof(g_scanned))) return 0;
  if (ReplayHeaderFault(g_scanned) || ReplayStageFault(g_scanned.stages[stage - 1])) return 0;
  std::memcpy(&ReplayData, &g_scanned, sizeof(ReplayData));
  return 1;
}
