#include "game/data/enemy_template.h"

#include <cstring>

#include "game/data/data_file_report.h"
#include "game/data/scrambled_file.h"

EnemyTemplate EnemyTemplates[kTemplateCount];
int16_t TemplateUsedCount;

namespace {

static_assert(kStageFileBytes == 2604000, "\"stg.dat\" holds six blocks of 434,000 bytes");

// "stg.dat" as last read, as stored: a read goes to the spare of the two buffers and makes it
// the file when it passes. The file outlives the call on purpose: a stage started after it went
// missing or was damaged plays with the last good contents (all zero before any was read). A
// block is unscrambled when a stage first needs it and kept until the next file passes.
uint8_t g_stageBuffers[2][kStageFileBytes];
int g_stageFile = 0;
bool g_stageFileRead = false;
EnemyTemplate g_stageBlocks[kStageCount][kTemplateCount];
bool g_stageBlockPlain[kStageCount];

int16_t CountTimeline() {
  int16_t count = 0;
  while (static_cast<uint32_t>(count) < kTimelineTemplates && EnemyTemplates[count].used != 0)
    ++count;
  return count;
}

}  // namespace

void LoadStageTemplates(int32_t stageIndex) {
  const RecordReadResult read =
      ReadStoredRecord("stg.dat", g_stageBuffers[1 - g_stageFile], kStageFileBytes);
  if (read.outcome == RecordRead::kRead) {
    g_stageFile = 1 - g_stageFile;
    g_stageFileRead = true;
    std::memset(g_stageBlockPlain, 0, sizeof(g_stageBlockPlain));
  } else {
    ReportDataFileOnce("stg.dat", DescribeRefusedRecord(read, kStageFileBytes));
  }
  if (stageIndex < 0 || static_cast<uint32_t>(stageIndex) >= kStageCount) {
    std::memset(EnemyTemplates, 0, sizeof(EnemyTemplates));
    TemplateUsedCount = 0;
    return;
  }
  static_assert(sizeof(EnemyTemplates) == kStageTemplateBytes);
  EnemyTemplate* block = g_stageBlocks[stageIndex];
  if (g_stageFileRead && !g_stageBlockPlain[stageIndex]) {
    const uint32_t first = static_cast<uint32_t>(stageIndex) * kStageTemplateBytes;
    UnscrambleRecordPart(g_stageBuffers[g_stageFile] + first, reinterpret_cast<uint8_t*>(block),
                         kStageFileBytes, first, kStageTemplateBytes);
    g_stageBlockPlain[stageIndex] = true;
  }
  std::memcpy(EnemyTemplates, block, sizeof(EnemyTemplates));
  TemplateUsedCount = CountTimeline();
}
