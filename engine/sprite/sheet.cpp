/*
 * Loads an image into a surface and cuts it into a grid of equally sized textures. The CreateSheet
 * functions differ only in the loader they pass to VornSheet::Create, which does the rest: it
 * allocates the tile table, loads the surface, works out the grid and copies each tile. The sheet
 * keeps the surface as well as the tiles until it is destroyed. A failed load still returns a
 * sheet, one with no tiles, so callers have to check what GetTile gives them.
 */
#include "engine/sprite/sheet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/core/app.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/batch_common.h"

using vorn_sprite::LogId;

namespace {

VornObjectList sheetList;

constexpr int32_t kTile = VornSheet::kTileSize;
constexpr int32_t kLargest = VornSheet::kTileSize * VornSheet::kMaxTiles;

}  // namespace

VornObjectList& VornSheet::List() { return sheetList; }

uint32_t VornSheet::Initialize() {
  sheetList.Init();
  return 1;
}

void VornSheet::Finalize() {
  VornApp::Log("\n============================================== Destroy Sheet\n");
  sheetList.ReleaseAll();
}

VornSheet::VornSheet() {
  sheetList.InsertTop(this);
  surface_ = nullptr;
  tiles_ = nullptr;
  tilesAcross_ = tilesDown_ = width_ = height_ = 0;
  clipOn_ = 0;
  std::memset(clipRect_, 0, sizeof clipRect_);
  VornApp::Log("○ CreateSheet / ID [0x%08X] / ", LogId(this));
}

VornSheet* VornSheet::Create(const std::function<VornSurface*(uint32_t)>& load, uint32_t alpha) {
  auto* sheet = new (std::nothrow) VornSheet();
  if (!sheet) return nullptr;
  // The table always has room for the full grid, addressed as [row][column], however small the
  // image turns out to be.
  sheet->tiles_ = static_cast<VornSheetTile(*)[kMaxTiles]>(
      vorn_sprite::AllocatePages(sizeof(VornSheetTile) * kMaxTiles * kMaxTiles));
  if (!sheet->tiles_) {
    VornApp::Log("ERROR : メモリの確保に失敗\n");
    // The loader has not run yet, so this sheet has neither surface nor tiles, and GetTile answers
    // null for every position.
    return sheet;
  }
  VornApp::SetCurrentDirectoryToExe();
  VornApp::Log("{\n\t");
  // A null surface counts as size 0 by 0: the grid gets no rows or columns and the loops below do
  // not run.
  sheet->surface_ = load(alpha ? 3u : 2u);
  const int32_t width = sheet->surface_ ? sheet->surface_->GetWidth() : 0;
  const int32_t height = sheet->surface_ ? sheet->surface_->GetHeight() : 0;
  // The full image size is kept here even when it exceeds the grid; only the tiles are cut from
  // the clamped size.
  sheet->width_ = width;
  sheet->height_ = height;
  // The grid holds 16 x 16 tiles; the rest of a larger image is left out.
  if (width > kLargest || height > kLargest)
    VornApp::Log("ERROR : 画像サイズが4096を超えています\n");
  const int32_t shownW = std::clamp(width, 0, kLargest);
  const int32_t shownH = std::clamp(height, 0, kLargest);
  // Rounds up so that a partly filled tile still counts: with 256-pixel tiles a width of 600 gives
  // (600 + 255) / 256 = 3 columns.
  sheet->tilesAcross_ = (shownW + kTile - 1) / kTile;
  sheet->tilesDown_ = (shownH + kTile - 1) / kTile;
  VornApp::Log("} Create Sheet Data {\n");
  uint64_t bytes = 0;
  int32_t n = 0;
  for (int32_t row = 0; row < sheet->tilesDown_; ++row)
    for (int32_t column = 0; column < sheet->tilesAcross_; ++column, ++n) {
      VornSheetTile& tile = sheet->tiles_[row][column];
      VornApp::Log("\t");
      // Tiles at the right and bottom edges get a full-size texture too; w and h tell how much of
      // it holds image.
      tile.texture = CreateTexture(kTile, kTile, alpha, nullptr);
      if (tile.texture) bytes += tile.texture->GetByteSize();
      tile.x = column * kTile;
      tile.y = row * kTile;
      // In the 600-pixel example the third column starts at 512 and is 600 - 512 = 88 pixels wide.
      tile.w = std::min(shownW - tile.x, kTile);
      tile.h = std::min(shownH - tile.y, kTile);
      // A tile whose texture could not be made keeps its position and size but a null texture, so
      // users of the table must test the pointer.
      if (tile.texture) {
        tile.texture->CopyFromSurface(0, 0, tile.x, tile.y, tile.x + tile.w, tile.y + tile.h,
                                      sheet->surface_);
        tile.texture->Update();
      }
      VornApp::Log("\tSheetNo.%02d : (%d, %d) - (%d, %d)\n", n, tile.x, tile.y, tile.w, tile.h);
    }
  // Counts the tile textures and the sheet object; the surface and the tile table are not in this
  // figure.
  VornApp::Log("} %d KBytesUse / Complete!\n",
               static_cast<int32_t>((bytes + sizeof(VornSheet)) >> 10));
  return sheet;
}

VornSheet* CreateSheet(const char* fileName, uint32_t colourKey, uint32_t alpha) {
  // Capturing by reference works because Create calls the loader before it returns and does not
  // keep it.
  return VornSheet::Create(
      [&](uint32_t kind) { return CreateSurface(fileName, kind, colourKey, nullptr); }, alpha);
}

VornSheet* CreateSheet(const char* archive, const char* entry, uint32_t alpha) {
  return VornSheet::Create(
      [&](uint32_t kind) { return CreateSurface(archive, entry, kind, nullptr); }, alpha);
}

VornSheet* CreateSheetFromPlugin(const char* fileName, const char* folder, uint32_t alpha) {
  return VornSheet::Create(
      [&](uint32_t kind) { return CreateSurfaceFromPlugin(folder, fileName, kind, nullptr); },
      alpha);
}

VornSheet::~VornSheet() {
  if (surface_) surface_->Release();
  surface_ = nullptr;
  if (tiles_) {
    // Walks only the grid that Create filled in; entries beyond it were never written by this
    // code.
    for (int32_t row = 0; row < tilesDown_; ++row)
      for (int32_t column = 0; column < tilesAcross_; ++column) {
        VornTexture*& texture = tiles_[row][column].texture;
        if (texture) texture->Release();
        texture = nullptr;
      }
    vorn_sprite::FreePages(tiles_);
    tiles_ = nullptr;
  }
  VornApp::Log("● ReleaseSheet / ID [0x%08X]\n", LogId(this));
}

// The pointer leads into the sheet's own table and is valid only as long as the sheet lives.
const VornSheetTile* VornSheet::GetTile(int32_t row, int32_t column) const {
  if (!tiles_ || row < 0 || column < 0 || row >= tilesDown_ || column >= tilesAcross_)
    return nullptr;
  return &tiles_[row][column];
}

void VornSheet::SetClipRect(const int32_t* rect) {
  vorn_sprite::StoreClipRect(rect, &clipOn_, clipRect_);
}
