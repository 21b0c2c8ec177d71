// VornSheet: an image of any size shown as one picture. The whole image is loaded into a
// surface, cut into tiles of 256 x 256 pixels, each copied into a texture of its own, and the
// tiles are drawn side by side (plain, rotated, scaled, or rotated and scaled), clipped on the
// processor against the viewport or a rectangle of the caller's and drawn with DrawPrimitiveUP.
// The grid holds 16 x 16 tiles: a larger image is cut to its first 4,096 x 4,096 pixels.
//
// The tile textures restore themselves from their system-memory copies, so the sheet has no
// device-loss hooks. A sheet whose tile records could not be allocated logs the failure at
// creation and draws nothing. Main thread only. Files: sheet.cpp (module, creation),
// sheet_draw.cpp (placement and drawing).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/graphics/geometry.h"

class VornSurface;
class VornTexture;

struct VornSheetTile {
  int32_t x, y;  // top-left corner in image pixels
  int32_t w, h;  // size, at most 256 each
  VornTexture* texture;
  VornSpriteVertex vertices[4];  // as last placed: top-left, top-right, bottom-right, bottom-left
};

class VornSheet : public VornObject {
 public:
  static constexpr int32_t kTileSize = 256;
  static constexpr int32_t kMaxTiles = 16;  // a side

  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  static VornObjectList& List();

  // ReleaseSheet.
  ~VornSheet() override;

  // Places every tile with its top-left image corner at (x, y) (no screen offset).
  virtual void SetVertices(int32_t x, int32_t y, float depth, uint32_t colour);
  // Draws the tiles as last placed.
  virtual void Rendering(uint32_t blend);
  virtual void Draw(int32_t x, int32_t y, float depth, uint32_t colour, uint32_t blend);
  // Turned about (x + centreX, y + centreY).
  virtual void DrawRotate(int32_t x, int32_t y, float depth, uint16_t angle, int32_t centreX,
                          int32_t centreY, uint32_t colour, uint32_t blend);
  // Scaled about the image's centre.
  virtual void DrawScale(int32_t x, int32_t y, float depth, float scale, uint32_t colour,
                         uint32_t blend);
  virtual void DrawRotateScale(int32_t x, int32_t y, float depth, uint16_t angle, float scale,
                               int32_t centreX, int32_t centreY, uint32_t colour, uint32_t blend);
  // Four i32 values (left, top, right, bottom); null returns to the viewport.
  virtual void SetClipRect(const int32_t* rect);

  VornSurface* GetSurface() const { return surface_; }
  int32_t GetTilesAcross() const { return tilesAcross_; }
  int32_t GetTilesDown() const { return tilesDown_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  // The tile of row and column (null outside the grid or when the sheet is broken).
  const VornSheetTile* GetTile(int32_t row, int32_t column) const;

 private:
  friend VornSheet* CreateSheet(const char*, uint32_t, uint32_t);
  friend VornSheet* CreateSheet(const char*, const char*, uint32_t);
  friend VornSheet* CreateSheetFromPlugin(const char*, const char*, uint32_t);
  // The creation common to the three forms; `load` makes the surface of a format kind.
  static VornSheet* Create(const std::function<VornSurface*(uint32_t kind)>& load, uint32_t alpha);
  VornSheet();
  // Moves every placed vertex: p -> M + scale x R(angle)(p - M) + (s, s).
  void Transform(float mx, float my, float scale, uint16_t angle, bool turn);

  VornSurface* surface_;
  VornSheetTile (*tiles_)[kMaxTiles];  // [16][16] in whole pages
  int32_t tilesAcross_, tilesDown_;
  int32_t width_, height_;
  uint32_t clipOn_;
  int32_t clipRect_[4];
};

// From an image file (BMP, PNG, JPEG) with an optional ARGB colour key (0: none); alpha
// non-zero gives the alpha texture format. Null only when the object cannot be allocated.
VornSheet* CreateSheet(const char* fileName, uint32_t colourKey, uint32_t alpha);
// From an entry of a ZAG archive.
VornSheet* CreateSheet(const char* archive, const char* entry, uint32_t alpha);
// Through the image plug-ins of the folder (null: the executable's).
VornSheet* CreateSheetFromPlugin(const char* fileName, const char* folder, uint32_t alpha);
