// "gf\\_bgp_mode.bmp": the start-settings background, a 640 x 480 24-bit BMP (bottom-up rows,
// each padded to four bytes): a quiet gradient with a faint grid, so the menu reads over it.
#include "tools/mkdata/bmp_picture.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "gf\\_bgp_mode.bmp";
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

bool Generate(std::vector<DataFile>* files, std::string*) {
  zagwriter::Picture picture{kWidth, kHeight, {}};
  picture.bgra.reserve(kWidth * kHeight * 4);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint32_t blue = 96 - y * 56 / kHeight;
      uint32_t green = 64 - y * 40 / kHeight;
      uint32_t red = 40 - y * 28 / kHeight;
      if (x % 32 == 0 || y % 32 == 0) {
        blue += 24;
        green += 18;
        red += 12;
      }
      picture.bgra.insert(picture.bgra.end(),
                          {static_cast<uint8_t>(blue), static_cast<uint8_t>(green),
                           static_cast<uint8_t>(red), 255});
    }
  files->push_back({kFile, EncodeBmp24(picture)});
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  CheckBmp(folder, kFile, kWidth, kHeight, problems);
}

}  // namespace

Module StartSettingsPictureModule() { return {"start-settings picture", Generate, Check}; }

}  // namespace mkdata
