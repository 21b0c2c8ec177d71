// The GDI handle tables, font creation and selection, device contexts and their settings.
#include "platform/win32/gdi_objects.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/win32/window_internal.h"
#include "platform/win32_text.h"
#include "platform/win32_window.h"

namespace platform::gdi {
namespace {

// Handles are never reused, so a stale handle is never mistaken for a newer object.
uintptr_t g_nextHandle = 0x6D00;
// Allocated once and not freed, so the table outlives static destruction and stays usable by code
// running during exit. Lock() guards it, as it does the two tables below.
std::unordered_map<uintptr_t, std::unique_ptr<FontObject>>& Fonts() {
  static auto* fonts = new std::unordered_map<uintptr_t, std::unique_ptr<FontObject>>();
  return *fonts;
}
std::unordered_map<uintptr_t, std::unique_ptr<DcObject>>& Dcs() {
  static auto* dcs = new std::unordered_map<uintptr_t, std::unique_ptr<DcObject>>();
  return *dcs;
}
// Map nodes do not move, so a Canvas pointer survives the adding of other windows and ends only
// with DropCanvas.
std::map<HWND, Canvas>& Canvases() {
  static auto* canvases = new std::map<HWND, Canvas>();
  return *canvases;
}
HGDIOBJ g_stockFont = nullptr;

// Fonts and device contexts draw from one counter, so a handle of one kind is simply not found in
// the other's table. The caller holds Lock().
uintptr_t NewHandle() {
  g_nextHandle += 8;
  return g_nextHandle;
}

// A destroyed window's canvas goes with it: its handle value may come back for a new window.
void OnWindowEvent(HWND hwnd, platform::WindowEvent event, void*) {
  if (event != platform::WindowEvent::Destroyed) return;
  // Lock() is not recursive, so this hook must not run on a thread that already holds it.
  std::lock_guard<std::mutex> lock(Lock());
  DropCanvas(hwnd);
}

void WatchWindows() {
  static std::once_flag once;
  std::call_once(once, [] { platform::AddWindowEventHook(OnWindowEvent, nullptr); });
}

}  // namespace

// The entry points at the end of the file take this lock once; the helpers between expect it to be
// held and do not take it themselves.
std::mutex& Lock() {
  static auto* mutex = new std::mutex();
  return *mutex;
}

// The pointer is good only while Lock() is held and the entry has not been erased.
FontObject* FindFont(HGDIOBJ handle) {
  auto it = Fonts().find(reinterpret_cast<uintptr_t>(handle));
  return it == Fonts().end() ? nullptr : it->second.get();
}

DcObject* FindDc(HDC handle) {
  auto it = Dcs().find(reinterpret_cast<uintptr_t>(handle));
  return it == Dcs().end() ? nullptr : it->second.get();
}

HGDIOBJ InsertFont(std::unique_ptr<FontObject> font) {
  const uintptr_t h = NewHandle();
  Fonts().emplace(h, std::move(font));
  return reinterpret_cast<HGDIOBJ>(h);
}

HDC InsertDc(std::unique_ptr<DcObject> dc) {
  const uintptr_t h = NewHandle();
  Dcs().emplace(h, std::move(dc));
  return reinterpret_cast<HDC>(h);
}

void EraseFont(HGDIOBJ handle) { Fonts().erase(reinterpret_cast<uintptr_t>(handle)); }
void EraseDc(HDC handle) { Dcs().erase(reinterpret_cast<uintptr_t>(handle)); }

// Made on first use with the default height. If no font can be made, the object is still inserted
// with a null font, so GetDC gets a valid handle and SelectedFont returns null.
HGDIOBJ StockFont() {
  if (!g_stockFont) {
    auto object = std::make_unique<FontObject>();
    FontRequest request;
    request.weight = FW_NORMAL;
    object->font = Font::Create(request);
    object->stock = true;
    g_stockFont = InsertFont(std::move(object));
  }
  return g_stockFont;
}

Font* SelectedFont(const DcObject& dc) {
  FontObject* font = FindFont(dc.font);
  return font ? font->font.get() : nullptr;
}

// Second half of deferred deletion: a font that DeleteObject marked while selected is erased here
// when its last selection goes.
void Deselect(HGDIOBJ handle) {
  FontObject* font = FindFont(handle);
  if (!font) return;
  if (font->selections > 0) --font->selections;
  if (font->deleted && font->selections == 0) EraseFont(handle);
}

Canvas* CanvasOf(HWND hwnd, int width, int height) {
  Canvas& canvas = Canvases()[hwnd];
  // A changed size clears the canvas and may move its pixels. With the size unchanged, the drawing
  // of earlier device contexts is kept.
  if (canvas.width != width || canvas.height != height) {
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  }
  return &canvas;
}

Canvas* FindCanvas(HWND hwnd) {
  auto it = Canvases().find(hwnd);
  return it == Canvases().end() ? nullptr : &it->second;
}

void DropCanvas(HWND hwnd) { Canvases().erase(hwnd); }

size_t LiveObjectCount() {
  size_t count = Dcs().size() + Fonts().size();
  // The stock font is made behind the caller's back, so it is not counted.
  return g_stockFont ? count - 1 : count;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontA(int cHeight, int, int, int, int cWeight, DWORD bItalic, DWORD, DWORD,
                  DWORD iCharSet, DWORD, DWORD, DWORD, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  FontRequest request;
  request.height = cHeight;
  request.weight = cWeight;
  request.italic = bItalic != 0;
  request.charSet = static_cast<BYTE>(iCharSet);
  request.pitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
  if (pszFaceName) request.faceUtf8 = platform::Cp932ToUtf8(pszFaceName);
  // Held across Font::Create too, since the font lookup and its table of matches have no lock of
  // their own.
  std::lock_guard<std::mutex> lock(Lock());
  auto object = std::make_unique<FontObject>();
  object->font = Font::Create(request);
  if (!object->font) return nullptr;
  return static_cast<HFONT>(InsertFont(std::move(object)));
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  std::lock_guard<std::mutex> lock(Lock());
  DcObject* dc = FindDc(hdc);
  FontObject* font = FindFont(h);
  if (!dc || !font || font->deleted) return nullptr;
  const HGDIOBJ previous = dc->font;
  // The new font is counted before the old one is let go. The handle returned may already be dead:
  // if the old font was deleted while selected, Deselect erases it here, and selecting it again
  // returns null.
  ++font->selections;
  dc->font = h;
  Deselect(previous);
  return previous;
}

BOOL DeleteObject(HGDIOBJ ho) {
  std::lock_guard<std::mutex> lock(Lock());
  FontObject* font = FindFont(ho);
  if (!font || font->deleted) return FALSE;
  if (font->stock) return TRUE;  // stock objects outlive every attempt to delete them
  // A font still selected stays usable by its device contexts; it is only marked, and a second
  // DeleteObject returns FALSE.
  if (font->selections > 0)
    font->deleted = true;
  else
    EraseFont(ho);
  return TRUE;
}

HDC GetDC(HWND hwnd) {
  int width = 0, height = 0;
  if (hwnd) {
    // Done before taking Lock(), which OnWindowEvent takes itself; the hook is in place before the
    // canvas is made.
    if (!IsWindow(hwnd) || !platform::GetWindowClientSize(hwnd, &width, &height)) return nullptr;
    WatchWindows();
  }
  std::lock_guard<std::mutex> lock(Lock());
  auto dc = std::make_unique<DcObject>();
  dc->hwnd = hwnd;
  dc->font = StockFont();
  // No null check is needed: StockFont inserts its object even without a font, and that object is
  // never marked deleted.
  ++FindFont(dc->font)->selections;
  if (hwnd) CanvasOf(hwnd, width, height);
  return InsertDc(std::move(dc));
}

int ReleaseDC(HWND hwnd, HDC hdc) {
  // The canvas is copied under the lock and shown after it is released, so another thread may
  // resize or drop the original meanwhile.
  Canvas shown;
  {
    std::lock_guard<std::mutex> lock(Lock());
    DcObject* dc = FindDc(hdc);
    if (!dc || dc->hwnd != hwnd) return 0;
    // Read now, because EraseDc destroys the object.
    const bool drew = dc->drew;
    Deselect(dc->font);
    EraseDc(hdc);
    if (!hwnd || !drew || !platform::HasDisplay()) return 1;
    if (const Canvas* canvas = FindCanvas(hwnd)) shown = *canvas;
  }
  ShowCanvas(hwnd, shown);
  return 1;
}

int SetBkMode(HDC hdc, int mode) {
  std::lock_guard<std::mutex> lock(Lock());
  DcObject* dc = FindDc(hdc);
  // Zero reports failure and leaves the mode as it was.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  std::lock_guard<std::mutex> lock(Lock());
  DcObject* dc = FindDc(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF previous = dc->textColor;
  // Dropping the top byte means a colour stored here can never equal CLR_INVALID, the failure
  // result.
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}
