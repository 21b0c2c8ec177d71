// Writes ZFD font files (the metrics of a glyph-sheet font whose sheet images are entries of a
// ZAG archive) for test fixtures and the demo data, with knobs for the readers' failure paths:
// any magic, a sheet count field that disagrees with the names, names that fill all 32 bytes,
// records pointing at any sheet, and files cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zfdwriter {

// Glyph indices the file stores: 223 up to but not including 10,753.
constexpr uint32_t kFirstRecord = 223;
constexpr uint32_t kRecordCount = 10530;
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kNameSize = 32;

struct Glyph {
  int32_t sheet = -1;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t a = 0;
  uint32_t b = 0;
  int32_t c = 0;
};

class Font {
 public:
  Font(uint32_t fontSize, uint32_t sheetWidth, uint32_t sheetHeight)
      : size_(fontSize), width_(sheetWidth), height_(sheetHeight), records_(kRecordCount) {}

  // Adds a sheet by its archive entry name; a name of 32 bytes or more is stored cut to 32
  // bytes without a terminator.
  void AddSheet(const std::string& name) { names_.push_back(name); }
  // The record of a glyph index from 223 to 10,752 (others are ignored: the file has no room).
  void SetGlyph(int32_t index, const Glyph& glyph);
  const Glyph& GetGlyph(int32_t index) const {
    return records_[static_cast<size_t>(index) - kFirstRecord];
  }

  void SetMagic(const char magic[4]);
  // Writes this count in the header instead of the number of names.
  void SetSheetCountField(uint32_t count) { countField_ = count, countSet_ = true; }

  std::vector<uint8_t> Bytes() const;
  // Writes Bytes(), or only its first truncateTo bytes when that is smaller.
  bool WriteFile(const std::string& path, size_t truncateTo = SIZE_MAX) const;

 private:
  uint8_t magic_[4] = {'Z', 'F', 'D', 0};
  uint32_t size_, width_, height_;
  uint32_t countField_ = 0;
  bool countSet_ = false;
  std::vector<std::string> names_;
  std::vector<Glyph> records_;
};

// The glyph index of a Shift-JIS character code, as the engine computes it (-1: none).
int32_t IndexOfCode(uint16_t code);

}  // namespace zfdwriter
