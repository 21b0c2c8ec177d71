// The portrait sheets: four poses of an abstract face (neutral, smiling, angry, surprised) in
// the sheet's pose cells, and a name plate whose text reads along the plate's length, so that
// it reads level once the dialogue window turns the plate a quarter turn. The unlock shop's
// keeper has a sheet of two faces in the same cells, "face_ur".
#include <cmath>
#include <string>

#include "game/data/frontend_sheet_layout.h"
#include "game/data/sheet_layout.h"
#include "tools/mkdata/archive_pictures.h"
#include "tools/mkdata/sprite_shapes.h"

namespace mkdata {
namespace {

enum Pose { kNeutral, kSmiling, kAngry, kSurprised };

struct Character {
  const char* entry;
  const char* plate;
  Rgba hair;
  Rgba outfit;
  uint32_t format;
};

constexpr Rgba kSkin = {236, 206, 180, 255};
constexpr Rgba kFeature = {40, 28, 36, 255};

float Sq(float x) { return x * x; }

// The colour of one pixel of a face: u and v from -1 to 1 across the cell, x and y the pixel
// in the frame of a 200 x 256 cell (other cells stretch it).
Rgba FacePixel(Rgba hair, Rgba outfit, Pose pose, float u, float v, float x, float y) {
  // Features, in pixels of the 200 x 256 cell.
  const float eyeY = pose == kSurprised ? 108.0f : 112.0f;
  const float eyeR = pose == kSurprised ? 10.0f : 7.0f;
  for (float eyeX : {72.0f, 128.0f}) {
    if (Sq(x - eyeX) + Sq(y - eyeY) < eyeR * eyeR) return kFeature;
    // Brows: raised when surprised, slanting in and down when angry.
    const float side = eyeX < 100.0f ? 1.0f : -1.0f;
    const float slant = pose == kAngry ? 0.35f * side * (x - eyeX) : 0.0f;
    const float browY = eyeY - (pose == kSurprised ? 26.0f : 18.0f) + slant;
    if (std::abs(x - eyeX) < 16.0f && std::abs(y - browY) < 2.5f) return hair;
  }
  const float dx = x - 100.0f;
  switch (pose) {
    case kNeutral:
      if (std::abs(dx) < 18.0f && std::abs(y - 165.0f) < 2.5f) return kFeature;
      break;
    case kSmiling:
      if (std::abs(dx) < 22.0f && std::abs(y - (160.0f + 14.0f * (1.0f - Sq(dx / 22.0f)))) < 3.0f)
        return kFeature;
      break;
    case kAngry:
      if (std::abs(dx) < 20.0f && std::abs(y - (172.0f - 8.0f * (1.0f - Sq(dx / 20.0f)))) < 3.0f)
        return kFeature;
      break;
    case kSurprised:
      if (Sq(dx / 10.0f) + Sq((y - 168.0f) / 14.0f) < 1.0f) return kFeature;
      break;
  }
  // Head, with hair over its top, and the shoulders below.
  const float head = Sq(u / 0.68f) + Sq((v + 0.12f) / 0.58f);
  if (head < 1.0f) return v < -0.42f + 0.08f * Sq(u) ? hair : Shade(kSkin, 1.05f - 0.25f * head);
  if (Sq(u / 0.76f) + Sq((v + 0.2f) / 0.6f) < 1.0f && v < 0.0f) return hair;
  if (Sq(u / 0.95f) + Sq((v - 1.15f) / 0.55f) < 1.0f) return Shade(outfit, 1.1f - 0.4f * Sq(u));
  return {};
}

void PaintNamePlate(zagwriter::Picture* p, const Character& who) {
  // The plate painted level in a picture of its own, then laid in turned: the text's top at
  // the plate's left edge, read from its bottom to its top.
  const int length = kNamePlate.bottom - kNamePlate.top,
            across = kNamePlate.right - kNamePlate.left;
  zagwriter::Picture level;
  level.width = static_cast<uint32_t>(length);
  level.height = static_cast<uint32_t>(across);
  level.bgra.assign(static_cast<size_t>(length) * across * 4, 0);
  Canvas flat(&level);
  PaintLabelPlate(&flat, who.plate, Rgba{20, 20, 40, 230}, who.hair, Opaque(255, 255, 255));
  Canvas plate(p, kNamePlate);
  for (int along = 0; along < length; ++along)
    for (int y = 0; y < across; ++y) plate.Put(y, length - 1 - along, flat.Get(along, y));
}

ArchivePicture Sheet(const Character& who) {
  return {who.entry, 512, 512, who.format, [who](zagwriter::Picture* p) {
            for (int cell = 0; cell < 4; ++cell) {
              Canvas c(p, PortraitCell(cell));
              PaintFigure(&c, who.hair, who.outfit, cell);
            }
            PaintNamePlate(p, who);
          }};
}

// The shopkeeper of the unlock shop: face 0 neutral, face 1 smiling.
ArchivePicture Shopkeeper() {
  std::vector<SheetRect> faces;
  for (int face = 0; face < kShopkeeperFaceCount; ++face) faces.push_back(ShopkeeperFace(face));
  return CoveringPicture("face_ur", faces, kPacked32, [faces](zagwriter::Picture* p) {
    for (int face = 0; face < kShopkeeperFaceCount; ++face) {
      Canvas c(p, faces[face]);
      PaintFigure(&c, Opaque(200, 120, 60), Opaque(60, 120, 90), face == 0 ? kNeutral : kSmiling);
    }
  });
}

}  // namespace

void PaintFigure(Canvas* c, Rgba hair, Rgba outfit, int pose) {
  const Pose p = static_cast<Pose>(pose & 3);
  c->ShadeOver([&](float u, float v) {
    const float x = (u + 1.0f) * 100.0f, y = (v + 1.0f) * 128.0f;
    return FacePixel(hair, outfit, p, u, v, x, y);
  });
}

std::vector<ArchivePicture> PortraitPictures() {
  // clang-format off
  static const Character kCharacters[] = {
      {"face_mi01", "BOSS 1", Opaque(90, 150, 255), Opaque(40, 60, 140), kRaw32},
      {"face_yu01", "BOSS 2", Opaque(120, 220, 255), Opaque(30, 110, 130), kRaw32},
      {"face_yu02", "BOSS 2", Opaque(120, 220, 255), Opaque(140, 40, 60), kRaw32},
      {"face_mm01", "BOSS 3", Opaque(255, 200, 90), Opaque(130, 90, 30), kRaw32},
      {"face_tt01", "BOSS 4", Opaque(170, 170, 170), Opaque(60, 60, 70), kRaw32},
      {"face_tt02", "BOSS 4", Opaque(170, 170, 170), Opaque(120, 30, 120), kRaw32},
      {"face_cr01", "BOSS 5", Opaque(120, 255, 140), Opaque(30, 110, 50), kRaw32},
      {"face_yk01", "BOSS 6", Opaque(255, 90, 200), Opaque(110, 30, 90), kRaw32},
      {"face_kv01", "HERO", Opaque(255, 240, 160), Opaque(50, 70, 120), kRaw32},
      {"face_kv02", "HERO", Opaque(255, 240, 160), Opaque(150, 70, 40), kPacked32},
  };
  // clang-format on
  std::vector<ArchivePicture> pictures;
  for (const Character& who : kCharacters) pictures.push_back(Sheet(who));
  pictures.push_back(Shopkeeper());
  return pictures;
}

}  // namespace mkdata
