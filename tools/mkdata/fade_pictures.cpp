// The screen fades' pictures. The plain covers use a 64 x 64 area; the tile wipe takes four
// 80 x 80 cells from a 256 x 256 picture: k = 0, 1, 2 at (80k, 0) and k = 3 at (0, 80). The
// wipe draws the cells mirrored left to right and, at full cover, side by side over the whole
// screen, so every cell is opaque to its edges.
#include "tools/mkdata/archive_pictures.h"

namespace mkdata {
namespace {

constexpr uint32_t kCell = 80;

ArchivePicture PlainCover(const char* name, uint8_t blue, uint8_t green, uint8_t red,
                          uint32_t format) {
  return {name, 64, 64, format, [=](zagwriter::Picture* picture) {
            const uint8_t colour[4] = {blue, green, red, 255};
            FillRect(picture, 0, 0, picture->width, picture->height, colour);
          }};
}

// One wipe tile: a framed square with a motif of its own, so that the tiles' turning reads.
void PaintCell(zagwriter::Picture* picture, uint32_t k, uint32_t left, uint32_t top) {
  static const uint8_t kBase[4] = {88, 52, 34, 255};
  static const uint8_t kMotif[4] = {168, 118, 72, 255};
  static const uint8_t kFrame[4] = {206, 168, 120, 255};
  FillRect(picture, left, top, kCell, kCell, kBase);
  for (uint32_t y = 0; y < kCell; ++y) {
    for (uint32_t x = 0; x < kCell; ++x) {
      const int dx = static_cast<int>(2 * x) - static_cast<int>(kCell - 1);
      const int dy = static_cast<int>(2 * y) - static_cast<int>(kCell - 1);
      const int ax = dx < 0 ? -dx : dx;
      const int ay = dy < 0 ? -dy : dy;
      bool motif = false;
      switch (k) {
        case 0:  // diamond
          motif = ax + ay < 60;
          break;
        case 1:  // diagonal stripes
          motif = (x + y) / 10 % 2 == 0;
          break;
        case 2:  // nested squares
          motif = (ax > ay ? ax : ay) / 16 % 2 == 1;
          break;
        default:  // disc, pushed towards the upper left
          motif = (dx + 12) * (dx + 12) + (dy + 12) * (dy + 12) < 40 * 40;
          break;
      }
      const bool frame = x < 3 || y < 3 || x >= kCell - 3 || y >= kCell - 3;
      if (frame || motif) FillRect(picture, left + x, top + y, 1, 1, frame ? kFrame : kMotif);
    }
  }
}

}  // namespace

std::vector<ArchivePicture> FadePictures() {
  return {
      PlainCover("black", 0, 0, 0, kRaw32),
      PlainCover("white", 255, 255, 255, kPacked32),
      PlainCover("red", 0, 0, 255, kRaw32),
      {"uscreen", 256, 256, kPacked32,
       [](zagwriter::Picture* picture) {
         for (uint32_t k = 0; k < 4; ++k)
           PaintCell(picture, k, k < 3 ? kCell * k : 0, k < 3 ? 0 : kCell);
       }},
  };
}

}  // namespace mkdata
