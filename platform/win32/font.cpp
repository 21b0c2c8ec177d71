// FreeType faces sized and measured the way GDI sizes TrueType fonts: a positive height is the
// cell (the OS/2 table's Windows ascent + descent), a negative one the em. Text metrics are
// derived from the font's own tables in font units, so they do not depend on hinting.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "platform/win32/font.h"
#include "platform/win32_text.h"

namespace platform::gdi {
namespace {

constexpr int kDefaultCellHeight = 16;
constexpr int kLargestHeight = 0x7FFF;
// Shear of a synthesised italic (about 12 degrees), 16.16.
constexpr FT_Fixed kItalicShear = 0x0366A;
constexpr size_t kCachedGlyphs = 2048;

// Initialisation is tried once per process. A failure is remembered as null, so NewFace and
// OpenFaceAhead give up at once instead of trying again. The library is not shut down here, so a
// face can be closed at any later time.
FT_Library Library() {
  static FT_Library library = nullptr;
  static std::once_flag tried;
  std::call_once(tried, [] {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  });
  return library;
}

// Faces are made and done with one thread at a time (the library keeps a list of them); a
// face's own calls need no lock, each face being used by one font only.
std::mutex& FaceLock() {
  static std::mutex lock;
  return lock;
}

// A face opened ahead of the first font, on a thread of its own; the first font of its file
// takes it instead of opening the file again. Guarded by FaceLock.
struct Opened {
  std::string path;
  int index = 0;
  FT_Face face = nullptr;
  // NewFace takes the face but leaves path and index behind, so the null test on face is what
  // marks the slot as empty.
  bool Holds(const FontFile& file) const {
    return face && path == file.path && index == file.index;
  }
} g_opened;

// The file's face, or null; the caller holds FaceLock.
FT_Face OpenFace(FT_Library library, const FontFile& file) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
  return face;
}

// The caller owns the returned face and must close it under FaceLock. A face opened ahead serves
// one font; a second font of the same file opens the file again, so no two fonts share a face or
// its current size.
FT_Face NewFace(const FontFile& file) {
  FT_Library library = Library();
  if (!library) return nullptr;
  std::lock_guard<std::mutex> hold(FaceLock());
  if (!g_opened.Holds(file)) return OpenFace(library, file);
  return std::exchange(g_opened.face, nullptr);
}

void ReportMissingFont(const std::string& face) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr,
               "GDI: no installed font covers Japanese text (asked for \"%s\"); "
               "install a Japanese gothic font such as fonts-ipafont-gothic\n",
               face.c_str());
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
long Round(double v) { return std::lround(v); }

}  // namespace

// The file is opened with FaceLock held, so a font wanting the same file meanwhile waits and then
// takes this face. If opening fails, a null face is stored, Holds stays false and NewFace tries
// the file itself.
void OpenFaceAhead(const FontFile& file) {
  FT_Library library = Library();
  if (!library) return;
  std::lock_guard<std::mutex> hold(FaceLock());
  if (g_opened.Holds(file)) return;
  if (g_opened.face) FT_Done_Face(g_opened.face);
  g_opened = Opened{file.path, file.index, OpenFace(library, file)};
}

// Owns the face. The destructor takes FaceLock, which is not recursive, so a Font must not be
// destroyed while that lock is held.
struct Font::FaceRec {
  FT_Face face = nullptr;
  ~FaceRec() {
    if (!face) return;
    std::lock_guard<std::mutex> hold(FaceLock());
    FT_Done_Face(face);
  }
};

// Defined here because FaceRec is complete only in this file, and unique_ptr needs the complete
// type to delete it.
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontRequest& request) {
  // The low two bits hold the pitch and the high four the family; either one alone is enough to
  // ask for a fixed-pitch face.
  const bool fixedAsked = (request.pitchAndFamily & 0x03) == FIXED_PITCH ||
                          (request.pitchAndFamily & 0xF0) == FF_MODERN;
  FontFile file;
  if (!FindFontFile(request.faceUtf8, fixedAsked, request.weight, request.italic, &file)) {
    ReportMissingFont(request.faceUtf8);
    return nullptr;
  }
  // An installed face that cannot be set up (an unreadable file, a size FreeType refuses)
  // fails this one request only.
  std::unique_ptr<Font> font(new Font());
  if (!font->Open(request, file)) return nullptr;
  return font;
}

bool Font::Open(const FontRequest& request, const FontFile& file) {
  // The record exists before the face is opened, so each early return below still closes the face
  // when Create drops the font.
  face_ = std::make_unique<FaceRec>();
  face_->face = NewFace(file);
  if (!face_->face) return false;
  FT_Face face = face_->face;
  // units_per_EM divides the height below, so zero must be turned away here.
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);

  const long upem = face->units_per_EM;
  // FreeType gives the descender as a negative number below the baseline; winDescent is a positive
  // distance.
  long winAscent = face->ascender, winDescent = -face->descender;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Version 0xFFFF is FreeType's mark for a missing OS/2 table. Then, or when both Windows values
  // are zero, the face's own ascender and descender stand.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
  }
  long cellUnits = winAscent + winDescent;
  if (cellUnits <= 0) cellUnits = upem;

  const int height = request.height == 0 ? kDefaultCellHeight : request.height;
  // Heights beyond this would make glyphs of gigapixels; no font is made for them.
  if (height > kLargestHeight || height < -kLargestHeight) return false;
  TEXTMETRICA& tm = metrics_;
  // With an em of 1000 units, ascent 880 and descent 240, the cell is 1120 units. Height 16 gives
  // scale 16/1120, an em of 14.29 pixels, ascent 13, descent 3 and internal leading 2. Height -16
  // gives scale 0.016 and a cell of 17.92, rounded to 18.
  if (height > 0) {
    scale_ = static_cast<double>(height) / static_cast<double>(cellUnits);
    tm.tmHeight = height;
  } else {
    scale_ = -static_cast<double>(height) / static_cast<double>(upem);
    tm.tmHeight = std::max(1L, Round(static_cast<double>(cellUnits) * scale_));
  }
  tm.tmAscent = std::clamp<LONG>(static_cast<LONG>(Round(winAscent * scale_)), 0, tm.tmHeight);
  // Taken by subtraction rather than rounded on its own, so ascent and descent add up to exactly
  // tmHeight.
  tm.tmDescent = tm.tmHeight - tm.tmAscent;
  tm.tmInternalLeading =
      std::max<LONG>(0, tm.tmHeight - static_cast<LONG>(Round(static_cast<double>(upem) * scale_)));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  if (hhea) {
    // Only the part of the line gap that the Windows cell has not already used up counts. With a
    // gap of 200, a cell of 1120 and an hhea height of 1000, 80 units remain; a negative rest
    // becomes 0.
    const long gap = hhea->Line_Gap - (cellUnits - (hhea->Ascender - hhea->Descender));
    tm.tmExternalLeading = std::max<LONG>(0, static_cast<LONG>(Round(gap * scale_)));
  }

  // In 26.6 units, 64 to the pixel; at 72 dpi a point is a pixel. The em keeps its fraction: 14.29
  // pixels become 914.
  const FT_F26Dot6 emSize =
      std::max<FT_F26Dot6>(1, Round(static_cast<double>(upem) * scale_ * 64.0));
  if (FT_Set_Char_Size(face, 0, emSize, 72, 72) != 0) return false;

  fixedPitch_ = file.fixedPitch || FT_IS_FIXED_WIDTH(face);
  FT_Fixed halfUnits = 0;
  // The digit zero stands for the half-width advance, read unscaled so hinting cannot alter it. A
  // face without a usable one gets half an em.
  const FT_UInt zero = FT_Get_Char_Index(face, '0');
  if (zero == 0 || FT_Get_Advance(face, zero, FT_LOAD_NO_SCALE, &halfUnits) != 0 || halfUnits <= 0)
    halfUnits = upem / 2;
  halfUnits_ = halfUnits;
  halfPixels_ = std::max(1, static_cast<int>(Round(static_cast<double>(halfUnits_) * scale_)));

  const bool boldAsked = request.weight >= FW_SEMIBOLD;
  // Only a face that is not bold itself is thickened, by 1/24 em but at least one pixel: an em of
  // 48 pixels gives 2. The same amount is added to every advance.
  if (boldAsked && !(face->style_flags & FT_STYLE_FLAG_BOLD))
    emboldenPixels_ =
        std::max(1, static_cast<int>(Round(static_cast<double>(upem) * scale_ / 24.0)));
  italic_ = request.italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

  LONG average = halfPixels_;
  if (!fixedPitch_ && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0)
    average = static_cast<LONG>(Round(os2->xAvgCharWidth * scale_));
  tm.tmAveCharWidth = average + emboldenPixels_;
  // AdvancePixels reads scale_, fixedPitch_, halfUnits_ and halfPixels_, so this must come after
  // all four are set.
  tm.tmMaxCharWidth = AdvancePixels(face->max_advance_width) + emboldenPixels_;
  tm.tmWeight = request.weight > 0 ? request.weight : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = request.italic ? 0xFF : 0;
  tm.tmUnderlined = 0;
  tm.tmStruckOut = 0;
  BYTE family = request.pitchAndFamily & 0xF0;
  if (family == FF_DONTCARE) family = fixedPitch_ ? FF_MODERN : FF_SWISS;
  // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts, hence the inverted choice.
  tm.tmPitchAndFamily = static_cast<BYTE>((fixedPitch_ ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                          TMPF_TRUETYPE | family);
  tm.tmCharSet = request.charSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : request.charSet;
  return true;
}

// Fixed-pitch faces keep their full-width characters exactly two half-widths wide at every
// size; others round each advance on its own.
int Font::AdvancePixels(long units) const {
  // With 500 half units and scale 0.015, a half-width is 7.5 pixels, rounded to 8. A 1000-unit
  // character then gets 16, where rounding it alone would give 15 and break column alignment.
  if (fixedPitch_ && halfUnits_ > 0 && units % halfUnits_ == 0)
    return static_cast<int>(units / halfUnits_) * halfPixels_;
  return static_cast<int>(Round(static_cast<double>(units) * scale_));
}

bool Font::Render(unsigned code, GlyphMode mode, const GlyphTransform* transform, GlyphImage* out) {
  const bool identity = !transform || (transform->xx == 0x10000 && transform->xy == 0 &&
                                       transform->yx == 0 && transform->yy == 0x10000);
  if (!identity || code > 0xFFFF) return RenderUncached(code, mode, transform, out);
  // The low bit tells the modes apart: code 0x82A0 has key 0x10540 for mono and 0x10541 for gray.
  const unsigned key = code << 1 | (mode == GlyphMode::kGray ? 1u : 0u);
  auto it = cache_.find(key);
  if (it != cache_.end()) {
    *out = it->second;
    return true;
  }
  // Failures are not cached, so the same code is tried afresh next time.
  if (!RenderUncached(code, mode, nullptr, out)) return false;
  // A full cache is emptied whole. Callers hold copies, so no image they were given is affected.
  if (cache_.size() >= kCachedGlyphs) cache_.clear();
  cache_.emplace(key, *out);
  return true;
}

bool Font::RenderUncached(unsigned code, GlyphMode mode, const GlyphTransform* transform,
                          GlyphImage* out) {
  FT_Face face = face_->face;
  const char32_t cp = platform::Cp932CharToUtf32(code);
  // Glyph 0 is the missing-glyph box, reached both by a code with no character and by a character
  // the face lacks.
  const FT_UInt index = cp ? FT_Get_Char_Index(face, cp) : 0;
  // Embedded bitmaps are refused because the emboldening, shear and transformation below work on
  // outlines only.
  const FT_Int32 load =
      FT_LOAD_NO_BITMAP | (mode == GlyphMode::kMono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  if (FT_Load_Glyph(face, index, load) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;

  FT_Fixed advanceUnits = 0;
  if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advanceUnits) != 0) return false;
  const int advance = AdvancePixels(advanceUnits) + emboldenPixels_;
  out->advanceX = advance;
  out->advanceY = 0;

  // Order matters: weight and slant belong to the font, so they are applied before the caller's
  // matrix, which then scales or turns the finished shape.
  if (emboldenPixels_ > 0) FT_Outline_Embolden(&slot->outline, emboldenPixels_ * 64);
  if (italic_) {
    FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
    FT_Outline_Transform(&slot->outline, &shear);
  }
  // Tested again because Render also sends codes above 0xFFFF here, with whatever matrix they came
  // with.
  if (transform && (transform->xx != 0x10000 || transform->xy != 0 || transform->yx != 0 ||
                    transform->yy != 0x10000)) {
    FT_Matrix m{transform->xx, transform->xy, transform->yx, transform->yy};
    FT_Outline_Transform(&slot->outline, &m);
    // The advance goes through the same matrix as the outline, so rotated text moves along its own
    // baseline. Adding 32 before the shift rounds to the nearest pixel: 100/64 gives 2, 90/64
    // gives 1.
    FT_Vector pen{static_cast<FT_Pos>(advance) * 64, 0};
    FT_Vector_Transform(&pen, &m);
    out->advanceX = static_cast<int>((pen.x + 32) >> 6);
    out->advanceY = static_cast<int>((pen.y + 32) >> 6);
  }
  if (FT_Render_Glyph(slot,
                      mode == GlyphMode::kMono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
    return false;

  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.width == 0 || bitmap.rows == 0) {
    out->width = out->height = 1;
    out->originX = out->originY = 0;
    out->pixels.assign(1, 0);
    return true;
  }
  const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
  out->width = w;
  out->height = h;
  out->originX = slot->bitmap_left;
  out->originY = slot->bitmap_top;
  out->pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const int stride = std::abs(bitmap.pitch);
  for (int y = 0; y < h; ++y) {
    // A negative pitch means the rows are stored bottom-up: of 3 rows, the top one is then stored
    // row 2.
    const int stored = bitmap.pitch >= 0 ? y : h - 1 - y;
    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(stored) * stride;
    uint8_t* dst = &out->pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
    for (int x = 0; x < w; ++x) {
      if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        // Eight pixels to a byte, leftmost in the highest bit: x = 10 is bit 5 of byte 1.
        dst[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      } else {
        // Scales to 0-16 with rounding. With 256 grays, 7 becomes 0, 8 becomes 1 and 255 becomes
        // 16.
        const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
        dst[x] = static_cast<uint8_t>((row[x] * 16u + levels / 2) / levels);
      }
    }
  }
  return true;
}

}  // namespace platform::gdi
