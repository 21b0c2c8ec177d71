// Writes ZAG picture archives for test fixtures and the demo data: pictures in every pixel
// format, raw or packed with the engine's own LZSS encoder, and deliberately damaged
// archives (any header field, truncated data, bad magic) for the readers' failure paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zagwriter {

// A picture as 32-bit pixels: bytes blue, green, red, alpha, rows top first, no padding.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> bgra;
};

// Pixels of a picture in the layout of a ZagPixelFormat (its low two bits): 4-bit channels
// v * 15 / 255, 16-bit v * 257, float v / 255.
std::vector<uint8_t> ToLayout(const Picture& picture, uint32_t format);

class Archive {
 public:
  // Adds a picture in the given format (0-7). A packed format (4-7) is stored with
  // VornLzss::Encode; when the encoder refuses (the data does not shrink by 9 bytes) the
  // entry falls back to its raw twin (format - 4) and the result is false.
  bool AddPicture(const std::string& name, const Picture& picture, uint32_t format);

  // Adds an entry exactly as given: the header fields as they are and the stored bytes
  // after it. For damaged archives: a stored-size field that differs from the bytes, a
  // format above 7, a 16-byte name without terminator, and so on.
  void AddEntry(const std::string& name, uint32_t width, uint32_t height, uint32_t format,
                uint32_t storedSizeField, const std::vector<uint8_t>& stored);

  void SetMagic(const char magic[4]);
  void SetReserved(uint32_t value);

  // The whole archive.
  std::vector<uint8_t> Bytes() const;
  // Writes Bytes(), or only its first truncateTo bytes when that is smaller.
  bool WriteFile(const std::string& path, size_t truncateTo = SIZE_MAX) const;

 private:
  uint8_t magic_[4] = {'Z', 'A', 'G', 0};
  uint32_t reserved_ = 0;
  std::vector<uint8_t> entries_;
};

// Packs bytes with the engine's encoder; empty when it refuses.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& raw);

}  // namespace zagwriter
