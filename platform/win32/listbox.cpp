// The system's "LISTBOX" window class: lines of text kept per window, drawn on the display
// when there is one.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/system.h"
#include "platform/win32.h"
#include "platform/win32/window_internal.h"

namespace {

// Both the number of visible rows and the y of each row come from this, so the two stay in step.
constexpr int kLineHeight = 16;
// Rows are drawn padded with blanks so that each one paints over what stood there before.
constexpr size_t kRowWidth = 96;

struct ListBox {
  std::vector<std::string> lines;
  // Index of the line shown in the first row.
  int top = 0;
};

// Not recursive: a message handler has to release it before calling Repaint, which takes it again.
std::mutex& BoxesMutex() {
  static std::mutex m;
  return m;
}

std::map<HWND, ListBox>& Boxes() {
  static std::map<HWND, ListBox> boxes;
  return boxes;
}

// Counts whole rows only: a client area 100 high holds 6. The result is at least 1, even for a
// tiny window or one whose size cannot be read.
int VisibleRows(HWND hwnd) {
  RECT client{};
  if (!GetClientRect(hwnd, &client)) return 1;
  return std::max(1, static_cast<int>((client.bottom - client.top) / kLineHeight));
}

// Copies the visible lines under the lock and draws from the copy after releasing it, so no GDI
// call runs with BoxesMutex() held.
void Repaint(HWND hwnd) {
  if (!platform::HasDisplay()) return;
  std::vector<std::string> rows;
  const int visible = VisibleRows(hwnd);
  {
    std::lock_guard<std::mutex> lock(BoxesMutex());
    auto it = Boxes().find(hwnd);
    if (it == Boxes().end()) return;
    for (int r = 0; r < visible; ++r) {
      // An index past the last line gives a blank row, which wipes out text left from before a
      // reset or a scroll.
      const size_t index = static_cast<size_t>(it->second.top + r);
      std::string row = index < it->second.lines.size() ? it->second.lines[index] : "";
      // A line of 5 characters gets 91 blanks. Longer lines are not cut.
      if (row.size() < kRowWidth) row.append(kRowWidth - row.size(), ' ');
      rows.push_back(row);
    }
  }
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  // The padding works only in this mode: TextOutA fills a blank's cell with the background colour,
  // where a transparent one would leave the old text showing.
  SetBkMode(dc, OPAQUE);
  for (size_t r = 0; r < rows.size(); ++r)
    TextOutA(dc, 2, static_cast<int>(r) * kLineHeight, rows[r].c_str(),
             static_cast<int>(rows[r].size()));
  ReleaseDC(hwnd, dc);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      std::lock_guard<std::mutex> lock(BoxesMutex());
      Boxes()[hwnd] = ListBox{};
      return 0;
    }
    case WM_DESTROY: {
      std::lock_guard<std::mutex> lock(BoxesMutex());
      Boxes().erase(hwnd);
      return 0;
    }
    case LB_ADDSTRING: {
      LRESULT index;
      {
        std::lock_guard<std::mutex> lock(BoxesMutex());
        auto it = Boxes().find(hwnd);
        if (it == Boxes().end()) return LB_ERR;
        const char* text = reinterpret_cast<const char*>(lParam);
        it->second.lines.emplace_back(text ? text : "");
        // Read while the lock is held, since another thread could add a line before the repaint is
        // done.
        index = static_cast<LRESULT>(it->second.lines.size() - 1);
      }
      Repaint(hwnd);
      return index;
    }
    case LB_RESETCONTENT: {
      {
        std::lock_guard<std::mutex> lock(BoxesMutex());
        auto it = Boxes().find(hwnd);
        if (it == Boxes().end()) return 0;
        // Resets the scroll position along with the lines; an old top would leave newly added
        // lines above the view.
        it->second = ListBox{};
      }
      Repaint(hwnd);
      return 0;
    }
    case LB_GETCOUNT: {
      std::lock_guard<std::mutex> lock(BoxesMutex());
      auto it = Boxes().find(hwnd);
      return it == Boxes().end() ? LB_ERR : static_cast<LRESULT>(it->second.lines.size());
    }
    case LB_GETTOPINDEX: {
      std::lock_guard<std::mutex> lock(BoxesMutex());
      auto it = Boxes().find(hwnd);
      return it == Boxes().end() ? LB_ERR : it->second.top;
    }
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
      std::lock_guard<std::mutex> lock(BoxesMutex());
      auto it = Boxes().find(hwnd);
      // wParam is unsigned, so an index of -1 turns into a huge one and fails here as well.
      if (it == Boxes().end() || wParam >= it->second.lines.size()) return LB_ERR;
      const std::string& line = it->second.lines[wParam];
      // The caller's buffer needs room for the length plus one byte, as the terminating null is
      // copied too. The returned length leaves it out.
      if (msg == LB_GETTEXT && lParam)
        std::memcpy(reinterpret_cast<char*>(lParam), line.c_str(), line.size() + 1);
      return static_cast<LRESULT>(line.size());
    }
    case WM_VSCROLL: {
      const int visible = VisibleRows(hwnd);
      {
        std::lock_guard<std::mutex> lock(BoxesMutex());
        auto it = Boxes().find(hwnd);
        if (it == Boxes().end()) return 0;
        // The view never scrolls past the point where the last line is the bottom row.
        const int last = std::max(0, static_cast<int>(it->second.lines.size()) - visible);
        if (LOWORD(wParam) == SB_LINEDOWN) it->second.top = std::min(it->second.top + 1, last);
        if (LOWORD(wParam) == SB_LINEUP) it->second.top = std::max(it->second.top - 1, 0);
      }
      Repaint(hwnd);
      return 0;
    }
    case WM_PAINT: Repaint(hwnd); return DefWindowProcA(hwnd, msg, wParam, lParam);
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

void RegisterListBoxClass() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ListBoxProc;
  wc.lpszClassName = "LISTBOX";
  RegisterClassA(&wc);
}

// The class is part of the system: it exists before the program's first window.
struct Registrar {
  Registrar() { RegisterListBoxClass(); }
} g_registrar;

}  // namespace

namespace platform::testing {

// The windows come in the map's handle order, which need not be the order of their creation.
std::vector<HWND> ListBoxWindows() {
  std::lock_guard<std::mutex> lock(BoxesMutex());
  std::vector<HWND> handles;
  // A test's reset takes windows away without their WM_DESTROY: list only the live ones.
  for (const auto& [hwnd, box] : Boxes())
    if (IsWindow(hwnd)) handles.push_back(hwnd);
  return handles;
}

// Returns a copy, so the caller can use it without the lock. An unknown window looks the same as
// an empty list.
std::vector<std::string> ListBoxLines(HWND listBox) {
  std::lock_guard<std::mutex> lock(BoxesMutex());
  auto it = Boxes().find(listBox);
  return it == Boxes().end() ? std::vector<std::string>{} : it->second.lines;
}

// An unknown window gives 0 here, where LB_GETTOPINDEX answers LB_ERR.
int ListBoxTopIndex(HWND listBox) {
  std::lock_guard<std::mutex> lock(BoxesMutex());
  auto it = Boxes().find(listBox);
  return it == Boxes().end() ? 0 : it->second.top;
}

// Repeats the registration that g_registrar makes during static initialisation.
void RegisterSystemWindowClasses() { RegisterListBoxClass(); }

}  // namespace platform::testing
