#include "game/data/enemy_template.h"

#include <cstring>

#include "game/data/data_file_report.h"
#include "game/data/scrambled_file.h"

EnemyTemplate EnemyTemplates[kTemplateCount];
int16_t TemplateUsedCount;

namespace {

static_assert(kStageFileBytes == 2604000, "\"stg.dat\" holds six blocks of 434,000 bytes");

// "stg.dat" as last read. It outlives the call on purpose: a stage started after the file went
// missing or was damaged plays with the last good contents.
uint8_t g_stageFile[kStageFileBytes];

int16_t CountTimeline() {
  int16_t count = 0;
  while (static_cast<uint32_t>(count) < kTimelineTemplates && EnemyTemplates[count].used != 0)
    ++count;
  return count;
}

}  // namespace

void LoadStageTemplates(int32_t stageIndex) {
  const RecordReadResult read = ReadScrambledRecord("stg.dat", g_stageFile, kStageFileBytes);
  if (read.outcome != RecordRead::kRead)
    ReportDataFileOnce("stg.dat", DescribeRefusedRecord(read, kStageFileBytes));
  if (stageIndex < 0 || static_cast<uint32_t>(stageIndex) >= kStageCount) {
    std::memset(EnemyTemplates, 0, sizeof(EnemyTemplates));
    TemplateUsedCount = 0;
    return;
  }
  std::memcpy(EnemyTemplates, g_stageFile + static_cast<size_t>(stageIndex) * kStageTemplateBytes,
              kStageTemplateBytes);
  TemplateUsedCount = CountTimeline();
}
