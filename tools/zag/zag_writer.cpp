/*
 * Builds a picture archive in memory and hands it out as bytes or a file. AddPicture converts
 * pixels with ToLayout, compresses them with Pack for formats 4 to 7, and passes the result to
 * AddEntry, which appends header and data to one growing buffer. Bytes puts the magic and reserved
 * value in front of that buffer, so entries keep the order they were added in, and the setters may
 * be called before or after them.
 */
#include "tools/zag/zag_writer.h"

#include <cstdio>
#include <cstring>

#include "engine/graphics/lzss.h"

namespace zagwriter {
namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> ToLayout(const Picture& picture, uint32_t format) {
  std::vector<uint8_t> out;
  // Widened before multiplying, so the product is not limited to 32 bits. The loop does not check
  // bgra, which must hold four bytes for each of these pixels.
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  for (size_t n = 0; n < count; ++n) {
    const uint8_t* p = &picture.bgra[4 * n];
    switch (format & 3) {
      case 0: {
        auto n4 = [](uint32_t v) { return v * 15 / 255; };
        // Alpha takes the lowest nibble and blue the highest: opaque pure blue gives 0xF00F,
        // stored as 0F F0.
        PutU16(out, n4(p[3]) | (n4(p[2]) << 4) | (n4(p[1]) << 8) | (n4(p[0]) << 12));
        break;
      }
      case 1: out.insert(out.end(), p, p + 4); break;
      case 2:
        // 257 is 0x101, which repeats the byte: 0x80 becomes 0x8080, and 255 reaches exactly
        // 65535.
        for (int k = 0; k < 4; ++k) PutU16(out, p[k] * 257u);
        break;
      default:
        for (int k = 0; k < 4; ++k) {
          float f = static_cast<float>(p[k]) / 255.0f;
          uint32_t bits;
          std::memcpy(&bits, &f, 4);
          PutU32(out, bits);
        }
        break;
    }
  }
  return out;
}

std::vector<uint8_t> Pack(const std::vector<uint8_t>& raw) {
  uint8_t* packed = nullptr;
  uint32_t packedSize = 0;
  // The size test comes first because the cast below would cut a larger size down to its low 32
  // bits.
  if (raw.size() > UINT32_MAX ||
      !VornLzss::Encode(raw.data(), &packed, static_cast<uint32_t>(raw.size()), &packedSize,
                        nullptr))
    return {};
  std::vector<uint8_t> out(packed, packed + packedSize);
  VornLzss::FreeOutput(packed);
  return out;
}

bool Archive::AddPicture(const std::string& name, const Picture& picture, uint32_t format) {
  std::vector<uint8_t> raw = ToLayout(picture, format);
  if (format >= 4 && format <= 7) {
    std::vector<uint8_t> packed = Pack(raw);
    if (!packed.empty()) {
      AddEntry(name, picture.width, picture.height, format, static_cast<uint32_t>(packed.size()),
               packed);
      return true;
    }
    // Subtracting 4 keeps the low two bits, so the pixels already converted still match the format
    // written.
    AddEntry(name, picture.width, picture.height, format - 4, static_cast<uint32_t>(raw.size()),
             raw);
    return false;
  }
  AddEntry(name, picture.width, picture.height, format, static_cast<uint32_t>(raw.size()), raw);
  return true;
}

void Archive::AddEntry(const std::string& name, uint32_t width, uint32_t height, uint32_t format,
                       uint32_t storedSizeField, const std::vector<uint8_t>& stored) {
  uint8_t field[16] = {};
  std::memcpy(field, name.data(), name.size() < 16 ? name.size() : 16);
  entries_.insert(entries_.end(), field, field + 16);
  PutU32(entries_, width);
  PutU32(entries_, height);
  PutU32(entries_, format);
  PutU32(entries_, storedSizeField);
  entries_.insert(entries_.end(), stored.begin(), stored.end());
}

void Archive::SetMagic(const char magic[4]) { std::memcpy(magic_, magic, 4); }

void Archive::SetReserved(uint32_t value) { reserved_ = value; }

std::vector<uint8_t> Archive::Bytes() const {
  std::vector<uint8_t> out(magic_, magic_ + 4);
  PutU32(out, reserved_);
  out.insert(out.end(), entries_.begin(), entries_.end());
  return out;
}

bool Archive::WriteFile(const std::string& path, size_t truncateTo) const {
  std::vector<uint8_t> bytes = Bytes();
  if (truncateTo < bytes.size()) bytes.resize(truncateTo);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first so that a short write still releases the file; it can itself fail when
  // buffered data is flushed.
  return std::fclose(f) == 0 && ok;
}

}  // namespace zagwriter
