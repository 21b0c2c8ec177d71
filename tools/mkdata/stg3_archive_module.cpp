// "stg3.dat", the picture archive: the fades read at start-up and the pictures of stage play.
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "stg3.dat";

std::vector<ArchivePicture> Pictures() {
  std::vector<ArchivePicture> pictures = FadePictures();
  for (auto part : {StageBackgroundPictures, EnemySheetPictures, ShipAndBulletPictures,
                    EffectPictures, ItemAndLabelPictures})
    for (ArchivePicture& picture : part()) pictures.push_back(std::move(picture));
  return pictures;
}

bool Generate(std::vector<DataFile>* files, std::string* error) {
  return GenerateArchive(kFile, Pictures(), files, error);
}

void Check(const std::string& folder, Problems* problems) {
  CheckArchive(folder, kFile, Pictures(), problems);
}

}  // namespace

Module Stg3ArchiveModule() { return {"stg3.dat", Generate, Check}; }

}  // namespace mkdata
