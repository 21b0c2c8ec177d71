// Checks of generated picture archives as the game loads them: an entry's pixels through the
// engine's archive reader, the alpha a texture loads with, the rule that every rectangle a
// pass reads shows and the rest of a sheet is clear, and contact sheets for a person to look
// at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/graphics_fixture.h"
#include "engine/graphics/texture.h"
#include "game/data/sheet_layout.h"

namespace mkdatatest {

struct Rect {
  int left, top, right, bottom;
};

inline Rect FromXywh(int x, int y, int w, int h) { return {x, y, x + w, y + h}; }
inline Rect FromSheet(const SheetRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A texture entry: its size, the rectangles that must show something, and the rectangles the
// passes read (the sheet is clear outside them).
struct Sheet {
  std::string name;
  int width, height;
  std::vector<Rect> shown;
  std::vector<Rect> read;
};

// An entry in 32-bit pixels (blue, green, red, alpha), read by the engine's archive reader.
struct Pixels {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bgra;
  const uint8_t* at(uint32_t x, uint32_t y) const { return &bgra[4 * (y * width + x)]; }
};

bool ReadPixels(const std::string& archive, const std::string& name, Pixels* out);

// Alpha of a loaded A4R4G4B4 texture, widened to 8 bits (a nibble of 1 is 17).
class AlphaMap {
 public:
  explicit AlphaMap(VornTexture* texture);
  bool loaded() const { return !alpha_.empty(); }
  uint8_t at(int x, int y) const { return alpha_[y * width_ + x]; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<uint8_t> alpha_;
};

// Pixels of r with alpha 16 or more.
int VisibleIn(const AlphaMap& alpha, const Rect& r);

// Loads the sheet from the archive as the stage does (alpha flag 1) and expects it valid at
// its size in A4R4G4B4, every shown rectangle visible over more than a sixteenth of its area
// (any pixel at all when `sparse`), and alpha 0 outside the shown and read rectangles.
void ExpectShownAndClear(const std::string& archive, const Sheet& sheet, bool sparse = false);

// Writes the named entries of an archive side by side on a dark checkerboard (clear areas
// show as squares) into a 24-bit BMP; `halve` entries are drawn at half size and opaque, as
// surfaces are. False when an entry cannot be read.
struct Placed {
  std::string name;
  bool halve;
};
bool WriteContactSheet(const std::string& archive, const std::vector<Placed>& entries,
                       const std::string& path);
// Writes rows of width x height pixels, blue, green, red, top row first, as a 24-bit BMP.
bool WriteBgrBmp(const std::string& path, int width, int height, const std::vector<uint8_t>& bgr);

// A graphics test over the picture archives "stg3.dat" to "stg7.dat" of the data folder the
// build wrote beside the game.
class PictureArchiveTest : public GraphicsTest {
 protected:
  void TearDown() override;
  // Starts the graphics, texture and surface modules.
  void StartModules();
  // The path of one of the archives (a missing one fails the test).
  static std::string Archive(const char* file);
};

}  // namespace mkdatatest
