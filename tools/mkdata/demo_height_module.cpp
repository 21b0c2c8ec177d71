// "demo\\models\\height.bmp": a 65 x 65 height map for the engine's height fields. The red byte
// is the height: a level ground at 96 with a round hill rising to 240 in the lower-left quarter
// and a valley sinking to 8 in the upper-right one. Green and blue carry a pattern of their own
// that a height field must not read.
#include <algorithm>
#include <cmath>

#include "tools/mkdata/bmp_picture.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "demo\\models\\height.bmp";
constexpr uint32_t kSide = 65;

// The red byte of column x, row y (row 0 is the picture's top line).
uint8_t HeightAt(int x, int y) {
  auto bump = [x, y](double cx, double cy, double radius) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return std::exp(-d2 / (2.0 * radius * radius));
  };
  const double h = 96.0 + 144.0 * bump(18.0, 46.0, 8.0) - 88.0 * bump(46.0, 18.0, 7.0);
  return static_cast<uint8_t>(std::clamp(std::lround(h), 0L, 255L));
}

bool Generate(std::vector<DataFile>* files, std::string*) {
  zagwriter::Picture picture{kSide, kSide, std::vector<uint8_t>(size_t{kSide} * kSide * 4)};
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) {
      uint8_t* p = &picture.bgra[(size_t{y} * kSide + x) * 4];
      p[0] = static_cast<uint8_t>((x * 8) ^ (y * 4));            // blue
      p[1] = static_cast<uint8_t>(((x / 8 + y / 8) % 2) * 200);  // green
      p[2] = HeightAt(static_cast<int>(x), static_cast<int>(y));
      p[3] = 255;
    }
  files->push_back({kFile, EncodeBmp24(picture)});
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  CheckBmp(folder, kFile, kSide, kSide, problems);
}

}  // namespace

Module DemoHeightMapModule() { return {"demo height map", Generate, Check}; }

}  // namespace mkdata
