// Pictures of a ZAG archive: what the archive must hold (name, size, stored format) and
// how each picture is painted; writing an archive from them and checking one on disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/zag/zag_writer.h"

namespace mkdata {

// Stored formats the demo pictures use: 32-bit raw, and its LZSS-packed twin.
constexpr uint32_t kRaw32 = 1;
constexpr uint32_t kPacked32 = 5;

struct ArchivePicture {
  std::string name;  // lower case, at most 15 characters
  uint32_t width;
  uint32_t height;
  uint32_t format;   // ZAG pixel format 0-7; 4-7 are stored packed
  // Paints the picture, which arrives at its size with every byte 0.
  std::function<void(zagwriter::Picture*)> paint;
};

// Paints every picture and appends the archive. A packed entry that does not pack is an error:
// the archive is meant to exercise the unpacker with real data.
bool GenerateArchive(const std::string& file, const std::vector<ArchivePicture>& pictures,
                     std::vector<DataFile>* files, std::string* error);

// Every picture is an entry of the archive with its width and height, and its data expands to
// the whole picture.
void CheckArchive(const std::string& folder, const std::string& file,
                  const std::vector<ArchivePicture>& pictures, Problems* problems);

// The module of one archive: kFile written from kPictures, and checked against them.
template <const char* kFile, std::vector<ArchivePicture> (*kPictures)()>
Module ArchiveModule() {
  return {kFile,
          [](std::vector<DataFile>* files, std::string* error) {
            return GenerateArchive(kFile, kPictures(), files, error);
          },
          [](const std::string& folder, Problems* problems) {
            CheckArchive(folder, kFile, kPictures(), problems);
          }};
}

// Fills a rectangle of a picture with one colour (bytes blue, green, red, alpha).
void FillRect(zagwriter::Picture* picture, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
              const uint8_t bgra[4]);

// The screen fades' pictures: "black", "white", "red" and the tile wipe "uscreen".
std::vector<ArchivePicture> FadePictures();
// The stage's common sheets: the ship "pcha" and the bullets "missile".
std::vector<ArchivePicture> ShipAndBulletPictures();
// The stage's effect sheet "effect".
std::vector<ArchivePicture> EffectPictures();
// The item sheet "item" (items and popup digits), the notices "speech" and the labels "msg".
std::vector<ArchivePicture> ItemAndLabelPictures();
// What lies over the play field, and the front end's panels on the same sheets: "etc",
// "result", "window" and "form".
std::vector<ArchivePicture> HudAndPanelPictures();
// The enemy sheets "enemy01" to "enemy06" and the boss fights' "enemy04_2", "enemy05b" and
// "enemy06b".
std::vector<ArchivePicture> EnemySheetPictures();
// The backgrounds "bgp_01" ... with their "d" variants and the side panels "side01" to
// "side06", all 640 x 480 surfaces.
std::vector<ArchivePicture> StageBackgroundPictures();
// The portrait sheets of "stg4.dat": the six bosses' "face_mi01" ... and the hero's
// "face_kv01" and "face_kv02".
std::vector<ArchivePicture> PortraitPictures();
// The cut-in sheets of "stg5.dat": "cutin_01" and "cutin_03" to "cutin_12".
std::vector<ArchivePicture> CutInPictures();

}  // namespace mkdata
