// "stg7.dat": the ending scenes' pictures. The hero's portraits "ed_kv" (four poses) and "bad_kv"
// (four smaller poses), the two halves of "ed_boss" (the last boss's craft above, its core
// below), the faces "ed_mr01" and "ed_mr02" (four characters each), the credits "staff" (a role
// word per cell on clear ground, so the roll runs over the scene) and the backgrounds.
#include <string>
#include <vector>

#include "game/data/frontend_sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/pixel_font.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

constexpr Rgba kOutline = {16, 12, 32, 255};
constexpr Rgba kHeroHair = {255, 240, 160, 255};

ArchivePicture Poses(const char* name, SheetRect (*cell)(int32_t), Rgba outfit) {
  std::vector<SheetRect> cells;
  for (int pose = 0; pose < 4; ++pose) cells.push_back(cell(pose));
  return CoveringPicture(name, cells, kPacked32, [cells, outfit](zagwriter::Picture* p) {
    for (int pose = 0; pose < 4; ++pose) {
      Canvas c(p, cells[pose]);
      PaintFigure(&c, kHeroHair, outfit, pose);
    }
  });
}

ArchivePicture Boss() {
  return CoveringPicture(
      "ed_boss", {EndingBossHalf(1), EndingBossHalf(2)}, kPacked32, [](zagwriter::Picture* p) {
        Canvas upper(p, 128, 0, 256, 256);
        PaintCraft(&upper, Opaque(120, 60, 140), Opaque(200, 80, 120), Opaque(255, 230, 90));
        Canvas glow(p, EndingBossHalf(2));
        PaintGlow(&glow, Opaque(255, 120, 60), 2);
        Canvas core(p, 156, 284, 200, 200);
        PaintOrb(&core, Opaque(160, 40, 40), Opaque(255, 230, 180), 0.9f);
        PaintRing(&core, Opaque(255, 200, 120), 0.92f, 1.0f, 12, 0.0f);
      });
}

ArchivePicture Faces(const char* name, int first) {
  std::vector<SheetRect> cells;
  for (int face = 0; face < 4; ++face) cells.push_back(EndingPortraitCell(face));
  return CoveringPicture(name, cells, kPacked32, [cells, first](zagwriter::Picture* p) {
    static const Rgba kHair[8] = {
        Opaque(90, 150, 255),  Opaque(120, 220, 255), Opaque(255, 200, 90), Opaque(170, 170, 170),
        Opaque(120, 255, 140), Opaque(255, 90, 200),  Opaque(200, 120, 60), Opaque(255, 255, 255)};
    for (int face = 0; face < 4; ++face) {
      Canvas c(p, cells[face]);
      const Rgba hair = kHair[first + face];
      PaintFigure(&c, hair, Shade(hair, 0.45f), (first + face) % 4);
    }
  });
}

ArchivePicture Staff() {
  std::vector<SheetRect> cells;
  for (int id = 0; id < kStaffCellCount; ++id)
    if (id != 4) cells.push_back(StaffCell(id));
  return CoveringPicture("staff", cells, kPacked32, [](zagwriter::Picture* p) {
    static const char* const kRoles[kStaffCellCount] = {"STAFF",
                                                        "PLANNING",
                                                        "GAME DESIGN",
                                                        "PROGRAM",
                                                        "",
                                                        "GRAPHICS",
                                                        "CHARACTERS",
                                                        "BACKGROUNDS",
                                                        "MUSIC",
                                                        "SOUND",
                                                        "SCENARIO",
                                                        "TESTING",
                                                        "SPECIAL THANKS",
                                                        "PRODUCED BY THE TEAM",
                                                        "THANK YOU FOR PLAYING"};
    // The roll brings some words in only 95 pixels after the one before: each word keeps within
    // the room its neighbours leave it (the smaller gap to either, less a margin).
    static const int kRoom[kStaffCellCount] = {230, 230, 230, 230, 0,   85,  85, 90,
                                               90,  140, 100, 100, 180, 240, 246};
    for (int id = 0; id < kStaffCellCount; ++id) {
      if (kRoles[id][0] == '\0') continue;
      Canvas c(p, StaffCell(id));
      const std::string role = kRoles[id];
      int scale = 1;
      while (scale < 3 && TextWidth(role, scale + 1) + 2 * (scale + 1) <= kRoom[id]) ++scale;
      const Rgba ink = id == 14 ? Opaque(255, 230, 140) : Opaque(255, 255, 255);
      DrawTextCentred(&c, 128, 25, role, scale, scale + 1, ink, kOutline);
    }
  });
}

}  // namespace

std::vector<ArchivePicture> EndingPictures() {
  std::vector<ArchivePicture> pictures = FullScreenPictures("stg7.dat");
  for (const ArchivePicture& picture : {Poses("ed_kv", EndingPortraitCell, Opaque(50, 70, 120)),
                                        Poses("bad_kv", BadEndingPortraitCell, Opaque(60, 50, 60)),
                                        Boss(), Faces("ed_mr01", 0), Faces("ed_mr02", 4), Staff()})
    pictures.push_back(picture);
  return pictures;
}

}  // namespace mkdata
