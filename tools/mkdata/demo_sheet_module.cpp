// "demo\\sheet.bmp": a 1,000 x 700 picture for the engine's sheets, larger than one texture. A
// grid of 100-pixel cells, each with its own hue and a gradient (red rises with x, green with y
// inside the cell, so neighbouring pixels differ), two-pixel light lines on the cell edges and
// the cell's name ("A1" to "J7") in its middle.
#include <string>

#include "tools/mkdata/bmp_picture.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/paint.h"
#include "tools/mkdata/pixel_font.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "demo\\sheet.bmp";
constexpr uint32_t kWidth = 1000;
constexpr uint32_t kHeight = 700;
constexpr int kCell = 100;

bool Generate(std::vector<DataFile>* files, std::string*) {
  zagwriter::Picture picture{kWidth, kHeight,
                             std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4)};
  Canvas canvas(&picture);
  const int across = static_cast<int>(kWidth) / kCell;
  for (int y = 0; y < static_cast<int>(kHeight); ++y)
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const int fx = x % kCell, fy = y % kCell;
      if (fx < 2 || fy < 2) {
        canvas.Put(x, y, Opaque(236, 236, 236));
        continue;
      }
      const Rgba hue = Hue((x / kCell) + (y / kCell) * across, across * 7);
      canvas.Put(x, y,
                 Opaque(static_cast<uint8_t>(hue.r / 2 + fx), static_cast<uint8_t>(hue.g / 2 + fy),
                        static_cast<uint8_t>(hue.b / 2 + 40)));
    }
  for (int row = 0; row * kCell < static_cast<int>(kHeight); ++row)
    for (int column = 0; column < across; ++column) {
      const std::string name =
          std::string(1, static_cast<char>('A' + column)) + std::to_string(row + 1);
      DrawTextCentred(&canvas, column * kCell + kCell / 2, row * kCell + kCell / 2, name, 3, 3,
                      Opaque(255, 255, 255), Rgba{0, 0, 0, 255});
    }
  files->push_back({kFile, EncodeBmp24(picture)});
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  CheckBmp(folder, kFile, kWidth, kHeight, problems);
}

}  // namespace

Module DemoSheetModule() { return {"demo sheet picture", Generate, Check}; }

}  // namespace mkdata
