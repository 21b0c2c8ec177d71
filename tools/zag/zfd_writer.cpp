/*
 * Holds a font's header values, sheet names and glyph records, and lays them out as one block of
 * bytes. Bytes writes a 20-byte header, 32 bytes per sheet name, then the whole record table,
 * including glyphs never set; WriteFile saves that result, cut short if asked.
 */
#include "tools/zag/zfd_writer.h"

#include <cstdio>
#include <cstring>

#include "engine/sprite/font_sprite.h"

namespace zfdwriter {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

void Font::SetGlyph(int32_t index, const Glyph& glyph) {
  if (index < static_cast<int32_t>(kFirstRecord) ||
      index >= static_cast<int32_t>(kFirstRecord + kRecordCount))
    return;
  // The table starts at glyph 223, so index 223 goes to slot 0 and 10,752 to slot 10,529.
  records_[static_cast<size_t>(index) - kFirstRecord] = glyph;
}

void Font::SetMagic(const char magic[4]) { std::memcpy(magic_, magic, 4); }

std::vector<uint8_t> Font::Bytes() const {
  std::vector<uint8_t> out(magic_, magic_ + 4);
  PutU32(out, size_);
  // A separate flag marks the override, so a count of 0 can be forced too.
  PutU32(out, countSet_ ? countField_ : static_cast<uint32_t>(names_.size()));
  PutU32(out, width_);
  PutU32(out, height_);
  for (const std::string& name : names_) {
    uint8_t field[kNameSize] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), kNameSize));
    out.insert(out.end(), field, field + kNameSize);
  }
  // Eight 4-byte fields make 32 bytes a record, 336,960 for the table.
  for (const Glyph& g : records_) {
    for (int32_t v : {g.sheet, g.left, g.top, g.right, g.bottom, g.a})
      PutU32(out, static_cast<uint32_t>(v));
    PutU32(out, g.b);
    PutU32(out, static_cast<uint32_t>(g.c));
  }
  return out;
}

bool Font::WriteFile(const std::string& path, size_t truncateTo) const {
  const std::vector<uint8_t> bytes = Bytes();
  const size_t n = std::min(bytes.size(), truncateTo);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, n, f) == n;
  return std::fclose(f) == 0 && ok;
}

int32_t IndexOfCode(uint16_t code) { return VornFontSprite::IndexOfCode(code); }

}  // namespace zfdwriter
