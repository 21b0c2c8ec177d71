// The picture archives: "stg3.dat" (the fades read at start-up, the pictures of stage play and
// the front end's), "stg4.dat" (the portraits), "stg5.dat" (the cut-in sheets), "stg6.dat" (the
// formation parts' pictures and the shop's messages) and "stg7.dat" (the endings).
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr char kStg3[] = "stg3.dat";
constexpr char kStg4[] = "stg4.dat";
constexpr char kStg5[] = "stg5.dat";
constexpr char kStg6[] = "stg6.dat";
constexpr char kStg7[] = "stg7.dat";

std::vector<ArchivePicture> Stg3Pictures() {
  std::vector<ArchivePicture> pictures = FadePictures();
  for (auto part :
       {StageBackgroundPictures, EnemySheetPictures, ShipAndBulletPictures, EffectPictures,
        ItemAndLabelPictures, HudAndPanelPictures, TitlePictures, MenuPictures})
    for (ArchivePicture& picture : part()) pictures.push_back(std::move(picture));
  for (ArchivePicture& picture : FullScreenPictures(kStg3)) pictures.push_back(std::move(picture));
  return pictures;
}

}  // namespace

Module Stg3ArchiveModule() { return ArchiveModule<kStg3, Stg3Pictures>(); }
Module PortraitArchiveModule() { return ArchiveModule<kStg4, PortraitPictures>(); }
Module CutInArchiveModule() { return ArchiveModule<kStg5, CutInPictures>(); }
Module PartArchiveModule() { return ArchiveModule<kStg6, PartPictures>(); }
Module EndingArchiveModule() { return ArchiveModule<kStg7, EndingPictures>(); }

}  // namespace mkdata
