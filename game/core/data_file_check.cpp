#include "game/core/data_file_check.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "game/core/music.h"
#include "game/data/data_file_report.h"
#include "game/data/dialogue_data.h"
#include "game/data/picture_archive_check.h"
#include "platform/win32.h"

namespace {

constexpr const char* kArchives[] = {"stg3.dat", "stg4.dat", "stg5.dat", "stg6.dat", "stg7.dat"};

// A music file has no header that says how long it is: only a missing or empty one can be told
// from a whole one before it plays.
void CheckMusicFile(const char* name) {
  FILE* f = PlatformFopen(name, "rb");
  if (!f) {
    const int error = errno;
    ReportDataFileOnce(name, error == ENOENT
                                 ? std::string("is missing")
                                 : std::string("cannot be read (") + std::strerror(error) + ")");
    return;
  }
  const int64_t size = PlatformFileLength(f);
  std::fclose(f);
  if (size == 0) ReportDataFileOnce(name, "is damaged (it is empty)");
}

}  // namespace

void CheckDataFiles() {
  const RecordReadResult dialogue = InspectScrambledFile("stg2.dat", sizeof(DialogueFile));
  if (dialogue.outcome != RecordRead::kRead)
    ReportDataFileOnce("stg2.dat", DescribeRefusedRecord(dialogue, sizeof(DialogueFile)));
  for (const char* archive : kArchives) {
    const std::string problem = InspectPictureArchive(archive);
    if (!problem.empty()) ReportDataFileOnce(archive, problem);
  }
  CheckMusicFile(kStartupBgmFile);
  // Track 0 stands for silence: its file is never played.
  for (int track = 1; track < kBgmTrackCount; ++track) CheckMusicFile(BgmFiles[track]);
}
