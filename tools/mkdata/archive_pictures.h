// Pictures of a ZAG archive: what the archive must hold (name, size, stored format) and
// how each picture is painted; writing an archive from them and checking one on disk.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/data/sheet_layout.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/paint.h"
#include "tools/zag/zag_writer.h"

namespace mkdata {

// Stored formats the demo pictures use: 32-bit raw, and its LZSS-packed twin.
constexpr uint32_t kRaw32 = 1;
constexpr uint32_t kPacked32 = 5;

struct ArchivePicture {
  std::string name;  // lower case, at most 15 characters
  uint32_t width;
  uint32_t height;
  uint32_t format;  // ZAG pixel format 0-7; 4-7 are stored packed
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

// A picture at the smallest power-of-two width and height that hold every rectangle taken from
// it (a texture's size; the engine rounds other sizes up to powers of two anyway).
ArchivePicture CoveringPicture(const std::string& name, const std::vector<SheetRect>& rects,
                               uint32_t format, std::function<void(zagwriter::Picture*)> paint);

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
// "face_kv01" and "face_kv02", and the shopkeeper's faces "face_ur".
std::vector<ArchivePicture> PortraitPictures();
// An abstract figure filling the canvas: head, hair, shoulders and a face in one of four poses
// (0 neutral, 1 smiling, 2 angry, 3 surprised).
void PaintFigure(Canvas* c, Rgba hair, Rgba outfit, int pose);
// The cut-in sheets of "stg5.dat": "cutin_01" and "cutin_03" to "cutin_12".
std::vector<ArchivePicture> CutInPictures();

// The front end's full-screen surfaces of "stg3.dat" (the logos and the menus' backgrounds) or
// of "stg7.dat" (the endings' backgrounds), as listed in frontend_backgrounds.h.
std::vector<ArchivePicture> FullScreenPictures(const std::string& archive);
// The title menu's "title_menu", "grass" and "rogo_g".
std::vector<ArchivePicture> TitlePictures();
// The menus' sheets: "formselect", "fsel_win", "fsel_kv", "usa_menu", the name grids "name" and
// "name2", and the emblems "mozi_form", "mozi_usa", "mozi_rank", "mozi_replay", "mozi_result".
std::vector<ArchivePicture> MenuPictures();
// "stg6.dat": the part pictures "fm_front" ... "fm_zero" and "fm_unknown", the part windows
// "win_front" ... "win_zero", and the shop's messages "fm_select".
std::vector<ArchivePicture> PartPictures();
// "stg7.dat": the endings' portraits "ed_kv" and "bad_kv", "ed_boss", the faces "ed_mr01" and
// "ed_mr02", the credits "staff", and the backgrounds "ed_bgp01" to "ed_bgp04".
std::vector<ArchivePicture> EndingPictures();

}  // namespace mkdata
