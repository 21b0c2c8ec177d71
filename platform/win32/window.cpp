// Window classes and windows: records, geometry, styles and system metrics.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/win32_text.h"
#include "platform/win32/window_system.h"

namespace platform::win {

namespace {

// Keeps the registered classes and the list of live windows, and answers the window calls from
// those records, with the Display functions carrying changes to the screen. A handle is the
// address of its Window, and FromHandle accepts it only while that address is in the list.
// Creation copies what it needs from the class, enters the window in the list and then calls its
// procedure; destruction calls the procedure first and takes the window off the list afterwards.
// Geometry is stored as the outer rectangle, from which the client area is worked out through
// FrameOf whenever it is needed.
struct ClassRecord {
  WNDCLASSA wc{};
  std::string name;
};

std::map<std::string, ClassRecord>& Classes() {
  static std::map<std::string, ClassRecord> classes;
  return classes;
}

// Guards the list of windows, not the fields of each Window. It is not recursive, and FromHandle
// takes it, so it must be released before a window procedure or hook runs: those may call straight
// back into the functions here.
std::mutex& WindowsMutex() {
  static std::mutex m;
  return m;
}

// Never destroyed: windows still open when the process ends stay reachable (and usable by
// whatever runs during exit), as the process's own windows are until it is gone.
std::vector<Window*>& Windows() {
  static auto* windows = new std::vector<Window*>();
  return *windows;
}

// Class names compare without case, as window classes do.
std::string ClassKey(LPCSTR name) {
  std::string key = name ? name : "";
  for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return key;
}

// Only the address of the one instance matters: it gives the desktop a non-null handle that cannot
// equal that of a real window.
struct DesktopTag {
  int unused;
};
DesktopTag g_desktop;

// Metrics of a classic window frame: an outer size of client + 2 * 3 across and
// client + 2 * 3 + caption down, which is exactly what edge + fixed frame + border add up to.
constexpr int kEdge = 2;
constexpr int kFixedFrame = 3;
constexpr int kBorder = 1;
constexpr int kSizeFrame = 4;
constexpr int kCaption = 19;
constexpr int kMenu = 19;

}  // namespace

int g_desktopOverrideW = 0;
int g_desktopOverrideH = 0;

// The handle is compared with the live windows and never dereferenced, so a stale or invented one
// gives null instead of a bad read. The desktop also gives null, which is why callers that support
// it test for DesktopHandle first. The lock ends with the call, so the result stays valid only
// until the window is destroyed.
Window* FromHandle(HWND hwnd) {
  if (!hwnd || reinterpret_cast<void*>(hwnd) == &g_desktop) return nullptr;
  std::lock_guard<std::mutex> lock(WindowsMutex());
  for (Window* w : Windows())
    if (ToHandle(w) == hwnd) return w;
  return nullptr;
}

HWND ToHandle(Window* w) { return reinterpret_cast<HWND>(w); }
HWND DesktopHandle() { return reinterpret_cast<HWND>(&g_desktop); }

// The oldest live window that is not message-only. When it is destroyed, the next oldest takes its
// place.
HWND MainWindow() {
  std::lock_guard<std::mutex> lock(WindowsMutex());
  for (Window* w : Windows())
    if (!w->messageOnly) return ToHandle(w);
  return nullptr;
}

bool IsLiveHandle(HWND hwnd) { return FromHandle(hwnd) != nullptr; }

// Frame widths for a style: `side` serves left, right and bottom, `top` adds the caption and menu
// rows. A captioned fixed window has side (2 + 3 + 1) / 2 = 3 and top 3 + 19 = 22, or 41 with a
// menu. A thick frame takes precedence over the other borders.
void FrameOf(DWORD style, bool hasMenu, int* side, int* top) {
  int s = 0;
  if (style & WS_THICKFRAME)
    s = kSizeFrame;
  else if (style & (WS_DLGFRAME | WS_BORDER))
    s = (kEdge + kFixedFrame + kBorder) / 2;
  int t = s;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; a plain border
  // has no caption row.
  if ((style & WS_CAPTION) == WS_CAPTION) t += kCaption;
  if (hasMenu) t += kMenu;
  *side = s;
  *top = t;
}

// Takes the frame off the outer rectangle. With a caption and no menu, an outer size of 646 x 505
// at 0,0 gives a client area from 3,22 to 643,502, which is 640 x 480.
RECT ClientRectOnScreen(const Window& w) {
  int side = 0, top = 0;
  FrameOf(w.style, w.menu != nullptr, &side, &top);
  RECT r{w.outer.left + side, w.outer.top + top, w.outer.right - side, w.outer.bottom - side};
  // A window smaller than its frame has an empty client area, never a negative size.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// Pending windows are collected under the lock and flushed after it is released, so that no
// display work runs while the list is held.
void FlushWindowGeometry() {
  std::vector<Window*> pending;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    for (Window* w : Windows())
      if (w->geometryPending) pending.push_back(w);
  }
  for (Window* w : pending) DisplayFlush(*w);
}

// Silent because no WM_DESTROY is sent and no Destroyed event reaches the hooks. The list is
// emptied first, so each handle is already dead when its window is freed. The registered classes
// go too and must be registered again before another window is created.
void DestroyAllWindowsSilently() {
  std::vector<Window*> all;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    all.swap(Windows());
  }
  for (Window* w : all) {
    DisplayDestroy(*w);
    w->magic = 0;
    delete w;
  }
  Classes().clear();
}

}  // namespace platform::win

using namespace platform::win;

ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !wc->lpfnWndProc || !*wc->lpszClassName) return 0;
  std::string key = ClassKey(wc->lpszClassName);
  // A name already taken, in whatever case, is refused and the first registration stays as it was.
  if (Classes().count(key)) return 0;
  ClassRecord rec;
  rec.wc = *wc;
  rec.name = wc->lpszClassName;
  // The name has been copied, and the caller's strings may not outlive the call, so no pointer to
  // them is kept.
  rec.wc.lpszClassName = nullptr;
  rec.wc.lpszMenuName = nullptr;
  Classes()[key] = rec;
  return static_cast<ATOM>(0xC000 + Classes().size());
}

// Open windows of the class keep working, since each holds its own copy of the procedure, name and
// style.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  return Classes().erase(ClassKey(className)) ? TRUE : FALSE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  auto it = Classes().find(ClassKey(className));
  if (it == Classes().end()) return nullptr;
  if (DisplayFailed()) return nullptr;
  const bool messageOnly = parent == HWND_MESSAGE;
  // Must be decided before the new window joins the list, or MainWindow would find the new window
  // itself.
  const bool first = !messageOnly && MainWindow() == nullptr;
  auto* w = new Window;
  w->magic = kWindowMagic;
  w->className = it->second.name;
  w->proc = it->second.wc.lpfnWndProc;
  w->classStyle = it->second.wc.style;
  w->title = windowName ? windowName : "";
  // The window starts hidden even if WS_VISIBLE was asked for. ShowWindow sets the bit at the end,
  // after the procedure has handled WM_CREATE, WM_SIZE and WM_MOVE; the CREATESTRUCT still carries
  // the style as requested.
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w->exStyle = exStyle;
  w->outer = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w->menu = menu;
  w->instance = instance;
  w->needsPaint = !messageOnly;
  w->messageOnly = messageOnly;
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    // Listed before WM_CREATE is sent, so the procedure can already use its handle in other window
    // calls.
    Windows().push_back(w);
  }
  if (first) LoadScriptFromEnvironment();
  if (!messageOnly) DisplayCreate(*w);
  HWND hwnd = ToHandle(w);

  CREATESTRUCTA cs{
      param,      instance,  menu,   nullptr, height, width, y, x, static_cast<LONG>(style),
      windowName, className, exStyle};
  // A result of -1 refuses the creation. The window then goes through the full DestroyWindow path,
  // so its procedure also receives WM_DESTROY.
  if (w->proc(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  // Measured after WM_CREATE, because the procedure may have moved or resized the window while
  // handling it.
  RECT c = ClientRectOnScreen(*w);
  w->proc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
  w->proc(hwnd, WM_MOVE, 0, MAKELONG(c.left, c.top));
  if ((style & WS_VISIBLE) && !messageOnly) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // The procedure and then the hooks run while the handle is still live, so both can query the
  // window. Only afterwards does it leave the list, lose its display side and get freed.
  w->proc(hwnd, WM_DESTROY, 0, 0);
  NotifyWindowEvent(hwnd, platform::WindowEvent::Destroyed);
  {
    std::lock_guard<std::mutex> lock(WindowsMutex());
    auto& all = Windows();
    all.erase(std::remove(all.begin(), all.end(), w), all.end());
  }
  DisplayDestroy(*w);
  w->magic = 0;
  delete w;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return IsLiveHandle(hwnd) ? TRUE : FALSE; }

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
  if (hwnd == DesktopHandle()) return TRUE;
  Window* w = FromHandle(hwnd);
  if (!w || w->messageOnly) return FALSE;
  const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE: w->style &= ~static_cast<DWORD>(WS_VISIBLE); break;
    // A minimized window still counts as visible: WS_VISIBLE is set and only the minimized state
    // changes.
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      w->style |= WS_VISIBLE;
      ReportMinimized(*w, true);
      break;
    case SW_RESTORE:
      w->style |= WS_VISIBLE;
      ReportMinimized(*w, false);
      break;
    // Other commands, SW_SHOW among them, make the window visible but do not restore it from the
    // minimized state.
    default: w->style |= WS_VISIBLE; break;
  }
  w->shown = (w->style & WS_VISIBLE) != 0;
  DisplaySync(*w);
  return wasVisible;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // WM_PAINT goes straight to the procedure, ahead of anything queued, and only if a paint is due
  // on a visible window.
  if (w->needsPaint && (w->style & WS_VISIBLE)) w->proc(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL IsIconic(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  return w && w->minimized ? TRUE : FALSE;
}

HWND GetDesktopWindow(void) { return DesktopHandle(); }

// Only the main window can be reported: if another window has the focus, the result is null.
HWND GetForegroundWindow(void) {
  HWND main = MainWindow();
  Window* w = FromHandle(main);
  return w && w->focused ? main : nullptr;
}

HWND GetActiveWindow(void) { return GetForegroundWindow(); }

// Neither this nor SetFocus moves the focus; they only check that the handle is live.
BOOL SetForegroundWindow(HWND hwnd) { return IsLiveHandle(hwnd) ? TRUE : FALSE; }

HWND SetFocus(HWND hwnd) { return IsLiveHandle(hwnd) ? hwnd : nullptr; }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  w->title = text ? text : "";
  DisplaySync(*w);
  return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR text, int maxCount) {
  Window* w = FromHandle(hwnd);
  if (!w || !text || maxCount <= 0) return 0;
  // One place is kept for the terminator: "Hello" with maxCount 4 copies "Hel" and returns 3.
  const int n = std::min<int>(static_cast<int>(w->title.size()), maxCount - 1);
  std::memcpy(text, w->title.data(), static_cast<size_t>(n));
  text[n] = '\0';
  return n;
}

// Returns the previous value. Zero can mean an unknown handle or index, or simply that the old
// value was zero.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  Window* w = FromHandle(hwnd);
  if (!w) return 0;
  LONG old = 0;
  switch (index) {
    case GWL_STYLE: {
      old = static_cast<LONG>(w->style);
      STYLESTRUCT change{w->style, static_cast<DWORD>(value)};
      w->proc(hwnd, WM_STYLECHANGING, static_cast<WPARAM>(GWL_STYLE),
              reinterpret_cast<LPARAM>(&change));
      // Taken from the struct rather than from `value`, because the procedure may have altered
      // styleNew during WM_STYLECHANGING.
      w->style = change.styleNew;
      w->shown = (w->style & WS_VISIBLE) != 0;
      DisplaySync(*w);
      w->proc(hwnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE),
              reinterpret_cast<LPARAM>(&change));
      break;
    }
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(value);
      break;
    case GWL_USERDATA:
      old = static_cast<LONG>(w->userData);
      w->userData = value;
      break;
    default: return 0;
  }
  return old;
}

LONG GetWindowLongA(HWND hwnd, int index) {
  Window* w = FromHandle(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_USERDATA: return static_cast<LONG>(w->userData);
    default: return 0;
  }
}

// Moving keeps the size and sizing keeps the top left corner, so either can be left out by its
// flag. The messages go directly to the procedure, and only for what really changed in the client
// area: repeating the same position and size sends none.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  const RECT before = ClientRectOnScreen(*w);
  if (!(flags & SWP_NOMOVE)) {
    const LONG width = w->outer.right - w->outer.left;
    const LONG height = w->outer.bottom - w->outer.top;
    w->outer = RECT{x, y, x + width, y + height};
  }
  if (!(flags & SWP_NOSIZE)) {
    w->outer.right = w->outer.left + std::max(cx, 0);
    w->outer.bottom = w->outer.top + std::max(cy, 0);
  }
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  DisplaySync(*w);
  const RECT after = ClientRectOnScreen(*w);
  if (after.left != before.left || after.top != before.top)
    w->proc(hwnd, WM_MOVE, 0, MAKELONG(after.left, after.top));
  if (after.right - after.left != before.right - before.left ||
      after.bottom - after.top != before.bottom - before.top)
    w->proc(hwnd, WM_SIZE, SIZE_RESTORED,
            MAKELONG(after.right - after.left, after.bottom - after.top));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  // Without SWP_NOMOVE or SWP_NOSIZE, both the position and the size are applied.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == DesktopHandle()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  // Client coordinates start at 0,0, so right and bottom are the width and height;
  // GetWindowClientSize relies on this.
  RECT c = ClientRectOnScreen(*w);
  *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (hwnd == DesktopHandle()) return GetClientRect(hwnd, rect);
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  *rect = w->outer;
  return TRUE;
}

// The reverse of ClientRectOnScreen: a 640 x 480 client area at 0,0 with a caption and no menu
// becomes -3,-22 to 643,483, an outer size of 646 x 505.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  if (!rect) return FALSE;
  int side = 0, top = 0;
  FrameOf(style, menu != FALSE, &side, &top);
  rect->left -= side;
  rect->right += side;
  rect->top -= top;
  rect->bottom += side;
  return TRUE;
}

// The rectangle is ignored: the window as a whole is marked for painting.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  w->needsPaint = true;
  WakeQueue();
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  // The desktop's client area starts at the screen's origin, so the point is already right.
  if (hwnd == DesktopHandle()) return TRUE;
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  RECT c = ClientRectOnScreen(*w);
  point->x -= c.left;
  point->y -= c.top;
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  if (!point) return FALSE;
  if (hwnd == DesktopHandle()) return TRUE;
  Window* w = FromHandle(hwnd);
  if (!w) return FALSE;
  RECT c = ClientRectOnScreen(*w);
  point->x += c.left;
  point->y += c.top;
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYFULLSCREEN: {
      int w = 0, h = 0;
      DisplayDesktopSize(&w, &h);
      if (index == SM_CXSCREEN) return w;
      if (index == SM_CYSCREEN) return h;
      if (index == SM_CXFULLSCREEN) return w;
      // The full-screen client height leaves room for a caption: a desktop 768 high gives 749.
      return h - kCaption;
    }
    case SM_CXEDGE:
    case SM_CYEDGE: return kEdge;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME: return kFixedFrame;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXFRAME:
    case SM_CYFRAME: return kSizeFrame;
    case SM_CYCAPTION: return kCaption;
    case SM_CYMENU: return kMenu;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_MOUSEPRESENT:
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

// The executable carries no resources: stock icons and cursors are fixed non-null handles.
HICON LoadIconA(HINSTANCE, LPCSTR) {
  static int icon;
  return reinterpret_cast<HICON>(&icon);
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) {
  static int cursor;
  return reinterpret_cast<HCURSOR>(&cursor);
}

// No menu is ever loaded, so a window created with this result gets no menu row in its frame.
HMENU LoadMenuA(HINSTANCE, LPCSTR) { return nullptr; }
BOOL DestroyMenu(HMENU menu) { return menu ? TRUE : FALSE; }

HCURSOR SetCursor(HCURSOR cursor) { return cursor; }

namespace platform {

// Either pointer may be null if the caller wants only one dimension. The desktop handle works too
// and gives the screen size.
bool GetWindowClientSize(HWND hwnd, int* width, int* height) {
  RECT r{};
  if (!GetClientRect(hwnd, &r)) return false;
  if (width) *width = r.right;
  if (height) *height = r.bottom;
  return true;
}

void SetWindowFullscreen(HWND hwnd, bool fullscreen) {
  Window* w = FromHandle(hwnd);
  // Asking for the current state does nothing, so the display is not switched again.
  if (!w || w->fullscreen == fullscreen) return;
  w->fullscreen = fullscreen;
  DisplaySetFullscreen(*w, fullscreen);
}

bool IsWindowFullscreen(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  return w && w->fullscreen;
}

bool IsWindowFocused(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  return w && w->focused;
}

bool IsWindowMinimized(HWND hwnd) {
  Window* w = FromHandle(hwnd);
  return w && w->minimized;
}

}  // namespace platform
