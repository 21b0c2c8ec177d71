/*
 * Turns a BGRA picture into the bytes of a 24-bit BMP, and checks a BMP on disk against an
 * expected size. Both share the header sizes and the row stride. The check accepts more layouts
 * than the encoder writes and stops at the first problem, since later tests rely on earlier ones.
 */
#include "tools/mkdata/bmp_picture.h"

#include "tools/mkdata/bytes.h"

namespace mkdata {
namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;

// Rounds a row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 12 bytes.
constexpr uint32_t Stride(uint32_t width, uint32_t bits) { return (width * bits + 31) / 32 * 4; }

}  // namespace

std::vector<uint8_t> EncodeBmp24(const zagwriter::Picture& picture) {
  const uint32_t stride = Stride(picture.width, 24);
  const uint32_t offset = kFileHeader + kInfoHeader;
  const uint32_t imageSize = stride * picture.height;
  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  out.push_back('B');
  out.push_back('M');
  PutU32(&out, offset + imageSize);
  PutU32(&out, 0);
  PutU32(&out, offset);
  PutU32(&out, kInfoHeader);
  PutU32(&out, picture.width);
  PutU32(&out, picture.height);
  PutU16(&out, 1);  // planes
  PutU16(&out, 24);
  PutU32(&out, 0);  // no compression
  PutU32(&out, imageSize);
  PutU32(&out, 2835);  // 72 dots an inch
  PutU32(&out, 2835);
  PutU32(&out, 0);
  PutU32(&out, 0);
  for (uint32_t row = 0; row < picture.height; ++row) {
    // A positive height in the header means bottom-up rows, so the last row is written first.
    const uint8_t* p = &picture.bgra[(picture.height - 1 - row) * picture.width * 4];
    for (uint32_t x = 0; x < picture.width; ++x, p += 4) out.insert(out.end(), p, p + 3);
    // Pads the row with zeros up to its stride.
    out.resize(offset + (row + 1) * stride, 0);
  }
  return out;
}

void CheckBmp(const std::string& folder, const std::string& name, uint32_t width, uint32_t height,
              Problems* problems) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(JoinPath(folder, name), &bytes)) {
    problems->push_back(name + ": missing");
    return;
  }
  // The size is tested first, so the header fields read here and below lie inside the buffer.
  if (bytes.size() < kFileHeader + kInfoHeader || bytes[0] != 'B' || bytes[1] != 'M' ||
      GetU32(&bytes[14]) < kInfoHeader) {
    problems->push_back(name + ": not a BMP file");
    return;
  }
  const uint32_t offset = GetU32(&bytes[10]);
  const uint32_t w = GetU32(&bytes[18]);
  const int32_t h = static_cast<int32_t>(GetU32(&bytes[22]));
  const uint32_t bits = GetU16(&bytes[28]);
  const uint32_t compression = GetU32(&bytes[30]);
  if (w != width || (h != static_cast<int32_t>(height) && h != -static_cast<int32_t>(height))) {
    problems->push_back(name + ": not " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  if (compression != 0 || (bits != 16 && bits != 24 && bits != 32)) {
    problems->push_back(name + ": not an uncompressed 16-, 24- or 32-bit picture");
    return;
  }
  // The sum is done in 64 bits so that a huge offset cannot wrap round and pass.
  if (uint64_t{offset} + uint64_t{Stride(w, bits)} * height > bytes.size())
    problems->push_back(name + ": too small for its picture");
}

}  // namespace mkdata
