// "demo\\fonts\\": a glyph-sheet font for the engine's font sprites. "gothic24.zfd" holds the
// metrics of a size-24 font whose sheets, drawn with the platform's GDI text in the installed
// gothic face, lie in "gothic24.dat"; "chars.txt" is a Shift-JIS character list with CR LF lines
// and comments, as a font buffer reads it. Cells follow the engine's own rule: B + 2 pixels wide,
// size + 2 high, the glyph white with its coverage as alpha from (cell left + 1, cell top + 1).
#include <cstdio>
#include <string>
#include <vector>

#include "engine/sprite/font_buffer.h"
#include "engine/sprite/font_sprite.h"
#include "engine/sprite/zfd.h"
#include "platform/win32.h"
#include "platform/win32_file.h"
#include "tools/mkdata/modules.h"
#include "tools/zag/zag_writer.h"
#include "tools/zag/zfd_writer.h"

namespace mkdata {
namespace {

// Generate lays the glyphs out in cells, collecting sheet pixels and metrics side by side, and
// returns three files in memory under these names. Check reopens them by the same names below its
// folder. Codes feeds both the drawn glyphs and the character list, so the two follow one order.
constexpr char kZfd[] = "demo\\fonts\\gothic24.zfd";
constexpr char kArchive[] = "demo\\fonts\\gothic24.dat";
constexpr char kList[] = "demo\\fonts\\chars.txt";
constexpr int kSize = 24;
constexpr int kCell = kSize + 2;
constexpr int kSheet = 512;
constexpr int kKanji = 300;  // the first kanji of the JIS set
// FIXED stores its fraction before its integer part, so {0, 1} means 1.0 and the outlines come out
// unscaled.
const MAT2 kIdentity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The codes of the font: kana, letters and digits of the built-in sets, then kanji.
std::vector<uint16_t> Codes() {
  std::vector<uint16_t> codes;
  auto add = [&](const uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; i < n;) {
      // The call returns how many bytes the character took, which moves the loop on; single-byte
      // codes are dropped.
      uint16_t code;
      i += VornFontBlockChar(p + i, &code);
      if (code > 0xFF) codes.push_back(code);
    }
  };
  add(VornFontBuffer::KanaSet(), VornFontBuffer::kKanaSetSize);
  add(VornFontBuffer::AlphabetSet(), VornFontBuffer::kAlphabetSetSize);
  add(VornFontBuffer::NumberSet(), VornFontBuffer::kNumberSetSize);
  const uint8_t* jis = VornFontBuffer::JisSet();
  int kanji = 0;
  // Kanji start at lead byte 0x88 in Shift-JIS, so the symbols and kana before them are passed
  // over without counting towards kKanji.
  for (uint32_t i = 0; i < VornFontBuffer::kJisSetSize && kanji < kKanji; i += 2)
    if (jis[i] >= 0x88) codes.push_back(static_cast<uint16_t>(jis[i] << 8 | jis[i + 1])), ++kanji;
  return codes;
}

std::string ListText() {
  std::string text = "// 文字リスト: デモ用のフォントの文字\r\n/* かな、英数字、漢字 */\r\n";
  const std::vector<uint16_t> codes = Codes();
  // Each code goes out lead byte first, and 40 codes make a line of 80 bytes before its CR LF.
  for (size_t i = 0; i < codes.size(); ++i) {
    text += static_cast<char>(codes[i] >> 8);
    text += static_cast<char>(codes[i]);
    if (i % 40 == 39) text += "\r\n";
  }
  return text + "\r\n";
}

bool Generate(std::vector<DataFile>* files, std::string* error) {
  HFONT font =
      CreateFontA(kSize, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, OUT_TT_PRECIS,
                  CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH | FF_MODERN, "ＭＳ ゴシック");
  HDC dc = font ? GetDC(nullptr) : nullptr;
  TEXTMETRICA metrics{};
  if (!dc || !SelectObject(dc, font) || !GetTextMetricsA(dc, &metrics)) {
    *error = "no Japanese font for the demo font";
    return false;
  }
  zfdwriter::Font zfd(kSize, kSheet, kSheet);
  std::vector<zagwriter::Picture> sheets;
  // With x at 512 and row at 19 (512 / 26), the first glyph wraps to row 20, which opens sheet 0
  // before sheets.back() is used.
  int x = kSheet, row = kSheet / kCell;  // forces a first sheet
  for (uint16_t code : Codes()) {
    ABC abc{};
    GLYPHMETRICS gm{};
    // Without a buffer the call only returns the bytes needed. Zero means a glyph without ink,
    // which still gets a cell and a record; a failed glyph gets neither.
    const DWORD size = GetGlyphOutlineA(dc, code, GGO_GRAY4_BITMAP, &gm, 0, nullptr, &kIdentity);
    if (!GetCharABCWidthsA(dc, code, code, &abc) || size == GDI_ERROR) continue;
    // The black box can be wider than abcB; widening B keeps the ink inside the cell and is what
    // the record stores.
    if (abc.abcB < gm.gmBlackBoxX) abc.abcB = gm.gmBlackBoxX;
    const int width = static_cast<int>(abc.abcB) + 2;
    if (x + width >= kSheet) x = 0, ++row;
    if (row >= kSheet / kCell) {
      sheets.push_back(
          zagwriter::Picture{kSheet, kSheet, std::vector<uint8_t>(4u * kSheet * kSheet, 0)});
      // The name must equal the one the archive gives this picture below, as it links metrics to
      // pixels.
      zfd.AddSheet("sheet" + std::to_string(sheets.size() - 1));
      row = 0;
    }
    // Taken afresh for each glyph, because adding a sheet may move the vector's elements.
    zagwriter::Picture& sheet = sheets.back();
    std::vector<uint8_t> coverage(size);
    if (size && GetGlyphOutlineA(dc, code, GGO_GRAY4_BITMAP, &gm, size, coverage.data(),
                                 &kIdentity) == size) {
      // GDI pads coverage rows to four bytes: a box 22 wide has a pitch of 24.
      const uint32_t pitch = (gm.gmBlackBoxX + 3) & ~3u;
      // The origin's y is the ink's height above the baseline, and the baseline lies tmAscent
      // below the glyph's top.
      const int top = row * kCell + 1 + metrics.tmAscent - gm.gmptGlyphOrigin.y;
      for (uint32_t gy = 0; gy < gm.gmBlackBoxY; ++gy)
        for (uint32_t gx = 0; gx < gm.gmBlackBoxX; ++gx) {
          const int px = x + 1 + static_cast<int>(gx), py = top + static_cast<int>(gy);
          // Clipping keeps the cell's top line and both side columns clear, so neighbouring glyphs
          // never touch.
          if (px < x + 1 || px >= x + width - 1 || py <= row * kCell || py >= (row + 1) * kCell)
            continue;
          uint8_t* p =
              &sheet.bgra[4u * (static_cast<uint32_t>(py) * kSheet + static_cast<uint32_t>(px))];
          const uint8_t level = coverage[gy * pitch + gx];
          p[0] = p[1] = p[2] = 255;
          // GRAY4 levels run from 0 to 16; 8 gives 128, but 16 * 16 = 256 would wrap to 0 in a
          // byte, hence the cap.
          p[3] = static_cast<uint8_t>(level >= 16 ? 255 : level * 16);
        }
    }
    zfd.SetGlyph(zfdwriter::IndexOfCode(code),
                 zfdwriter::Glyph{static_cast<int32_t>(sheets.size() - 1), x, row * kCell,
                                  x + width, (row + 1) * kCell, abc.abcA, abc.abcB, abc.abcC});
    x += width;
  }
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  zagwriter::Archive archive;
  for (size_t i = 0; i < sheets.size(); ++i)
    archive.AddPicture("sheet" + std::to_string(i), sheets[i], 5);
  files->push_back({kZfd, zfd.Bytes()});
  files->push_back({kArchive, archive.Bytes()});
  const std::string list = ListText();
  files->push_back({kList, std::vector<uint8_t>(list.begin(), list.end())});
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  std::FILE* f = PlatformFopen(JoinPath(folder, kZfd).c_str(), "rb");
  vornzfd::Header header;
  if (!f || !vornzfd::ReadHeader(f, &header) || header.sheetCount == 0 ||
      header.fontSize != kSize) {
    problems->push_back(std::string(kZfd) + ": missing or not a ZFD font of size 24");
  } else {
    std::vector<uint8_t> archive;
    ReadWholeFile(JoinPath(folder, kArchive), &archive);
    // The stream is read in file order, so all the names must be consumed before the glyph
    // records. Each name is sought as raw bytes in the archive, without parsing its entries.
    for (uint32_t i = 0; i < header.sheetCount; ++i) {
      char name[vornzfd::kNameSize + 1];
      if (!vornzfd::ReadSheetName(f, name) ||
          std::string(archive.begin(), archive.end()).find(name) == std::string::npos)
        problems->push_back(std::string(kArchive) + ": no sheet \"" + name + "\"");
    }
    std::vector<VornFontGlyph> glyphs(VornFontSprite::kZfdRecordCount);
    if (vornzfd::ReadGlyphs(f, glyphs.data(), VornFontSprite::kZfdRecordCount) !=
        VornFontSprite::kZfdRecordCount)
      problems->push_back(std::string(kZfd) + ": glyph records cut short");
  }
  if (f) std::fclose(f);
  std::vector<uint8_t> list;
  // The list is checked even when the font failed; 300 kanji alone would take 600 bytes.
  if (!ReadWholeFile(JoinPath(folder, kList), &list) || list.size() < 100)
    problems->push_back(std::string(kList) + ": missing or too short");
}

}  // namespace

Module DemoFontModule() { return {"demo fonts", Generate, Check}; }

}  // namespace mkdata
