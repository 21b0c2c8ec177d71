// "gf\\_bgp_mode.bmp": the start-settings background, a 640 x 480 24-bit BMP (bottom-up rows,
// each padded to four bytes): a quiet gradient with a faint grid, so the menu reads over it.
#include "tools/mkdata/bytes.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "gf\\_bgp_mode.bmp";
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr uint32_t kBits = 24;
constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

constexpr uint32_t Stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

bool Generate(std::vector<DataFile>* files, std::string*) {
  const uint32_t stride = Stride(kWidth, kBits);
  const uint32_t offset = kFileHeader + kInfoHeader;
  const uint32_t imageSize = stride * kHeight;
  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutU32(&out, offset + imageSize);
  PutU32(&out, 0);
  PutU32(&out, offset);
  PutU32(&out, kInfoHeader);
  PutU32(&out, kWidth);
  PutU32(&out, kHeight);
  PutU16(&out, 1);  // planes
  PutU16(&out, kBits);
  PutU32(&out, 0);  // no compression
  PutU32(&out, imageSize);
  PutU32(&out, 2835);  // 72 dots an inch
  PutU32(&out, 2835);
  PutU32(&out, 0);
  PutU32(&out, 0);
  for (uint32_t row = 0; row < kHeight; ++row) {
    const uint32_t y = kHeight - 1 - row;
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint32_t blue = 96 - y * 56 / kHeight;
      uint32_t green = 64 - y * 40 / kHeight;
      uint32_t red = 40 - y * 28 / kHeight;
      if (x % 32 == 0 || y % 32 == 0) {
        blue += 24;
        green += 18;
        red += 12;
      }
      out.push_back(static_cast<uint8_t>(blue));
      out.push_back(static_cast<uint8_t>(green));
      out.push_back(static_cast<uint8_t>(red));
    }
    out.resize(offset + (row + 1) * stride, 0);
  }
  files->push_back({kFile, std::move(out)});
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  const std::string name = kFile;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(JoinPath(folder, name), &bytes)) {
    problems->push_back(name + ": missing");
    return;
  }
  if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M' ||
      GetU32(&bytes[14]) < kInfoHeader) {
    problems->push_back(name + ": not a BMP file");
    return;
  }
  const uint32_t offset = GetU32(&bytes[10]);
  const uint32_t width = GetU32(&bytes[18]);
  const int32_t height = static_cast<int32_t>(GetU32(&bytes[22]));
  const uint32_t bits = GetU16(&bytes[28]);
  const uint32_t compression = GetU32(&bytes[30]);
  if (width != kWidth ||
      (height != static_cast<int32_t>(kHeight) && height != -static_cast<int32_t>(kHeight))) {
    problems->push_back(name + ": not " + std::to_string(kWidth) + "x" + std::to_string(kHeight));
    return;
  }
  if (compression != 0 || (bits != 16 && bits != 24 && bits != 32)) {
    problems->push_back(name + ": not an uncompressed 16-, 24- or 32-bit picture");
    return;
  }
  if (uint64_t{offset} + uint64_t{Stride(width, bits)} * kHeight > bytes.size())
    problems->push_back(name + ": too small for its picture");
}

}  // namespace

Module StartSettingsPictureModule() { return {"start-settings picture", Generate, Check}; }

}  // namespace mkdata
