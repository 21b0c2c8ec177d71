// GDI objects behind the handles: fonts, device contexts and the pixels GDI draws into a
// window's client area. Internal to platform/win32. Everything here is called with Lock() held.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/font.h"
#include "platform/win32_gdi.h"

namespace platform::gdi {

std::mutex& Lock();

struct FontObject {
  std::unique_ptr<Font> font;  // null only for a stock font no installed face could back
  bool stock = false;
  bool deleted = false;  // DeleteObject came while the font was still selected
  int selections = 0;
};

// The client-area pixels of one window as GDI drew them: 0x00RRGGBB, rows top-down.
struct Canvas {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

struct DcObject {
  HWND hwnd = nullptr;  // null: the screen
  HGDIOBJ font = nullptr;
  COLORREF textColor = 0x000000;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  // Text went into the window's canvas through this context: releasing it shows the canvas.
  // Contexts only used to measure and rasterise glyphs leave the display alone.
  bool drew = false;
};

FontObject* FindFont(HGDIOBJ handle);
DcObject* FindDc(HDC handle);
HGDIOBJ InsertFont(std::unique_ptr<FontObject> font);
HDC InsertDc(std::unique_ptr<DcObject> dc);
void EraseFont(HGDIOBJ handle);
void EraseDc(HDC handle);
// The font of the system font stock object (a new context's font); created on first use.
HGDIOBJ StockFont();
// The live font selected into a context, or null.
Font* SelectedFont(const DcObject& dc);
// Drops one selection of a font, freeing a deleted font with its last one.
void Deselect(HGDIOBJ font);

// The window's canvas, sized to its client area (cleared to black when created or resized).
Canvas* CanvasOf(HWND hwnd, int width, int height);
Canvas* FindCanvas(HWND hwnd);
void DropCanvas(HWND hwnd);

// Shows a window's canvas on the display (no display: nothing). Called without Lock().
void ShowCanvas(HWND hwnd, const Canvas& canvas);

size_t LiveObjectCount();

}  // namespace platform::gdi
