// "stg3.dat", the picture archive read at start-up.
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "stg3.dat";

std::vector<ArchivePicture> Pictures() { return FadePictures(); }

bool Generate(std::vector<DataFile>* files, std::string* error) {
  return GenerateArchive(kFile, Pictures(), files, error);
}

void Check(const std::string& folder, Problems* problems) {
  CheckArchive(folder, kFile, Pictures(), problems);
}

}  // namespace

Module Stg3ArchiveModule() { return {"stg3.dat", Generate, Check}; }

}  // namespace mkdata
