// Window-state changes: the records, the back ends' hooks and the messages they cause.
#include <vector>

#include "platform/win32/window_system.h"

namespace platform::win {

namespace {

// Records changes of focus, minimized state and position in the Window, and passes them on. Each
// Report function first compares with the record and stops if nothing changed. Focus and minimize
// changes then call the hooks at once and queue their messages afterwards, while a move only
// queues WM_MOVE.
struct Hook {
  int id;
  WindowEventHook fn;
  void* user;
};

std::mutex& HooksMutex() {
  static std::mutex m;
  return m;
}

std::vector<Hook>& Hooks() {
  static std::vector<Hook> hooks;
  return hooks;
}

// Starts at 1 because AddWindowEventHook returns 0 for a null hook.
int g_nextHookId = 1;

}  // namespace

void NotifyWindowEvent(HWND hwnd, WindowEvent event) {
  std::vector<Hook> copy;
  {
    std::lock_guard<std::mutex> lock(HooksMutex());
    // The hooks run from a copy, without the lock, so a hook may add or remove hooks. One removed
    // during a round is still called in that round.
    copy = Hooks();
  }
  for (const Hook& h : copy) h.fn(hwnd, event, h.user);
}

void ReportFocus(Window& w, bool focused) {
  if (w.focused == focused) return;
  w.focused = focused;
  HWND hwnd = ToHandle(&w);
  NotifyWindowEvent(hwnd, focused ? WindowEvent::FocusGained : WindowEvent::FocusLost);
  QueueMessage(hwnd, WM_ACTIVATEAPP, focused ? TRUE : FALSE, 0);
  QueueMessage(hwnd, WM_ACTIVATE, focused ? WA_ACTIVE : WA_INACTIVE, 0);
}

void ReportMinimized(Window& w, bool minimized) {
  if (w.minimized == minimized) return;
  w.minimized = minimized;
  HWND hwnd = ToHandle(&w);
  NotifyWindowEvent(hwnd, minimized ? WindowEvent::Minimized : WindowEvent::Restored);
  if (minimized) {
    QueueMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    // The minimized message carried size 0, so restoring sends the real client size again.
    RECT c = ClientRectOnScreen(w);
    QueueMessage(hwnd, WM_SIZE, SIZE_RESTORED, MAKELONG(c.right - c.left, c.bottom - c.top));
  }
}

void ReportMove(Window& w, int clientX, int clientY) {
  const RECT c = ClientRectOnScreen(w);
  // The outer rectangle shifts by the client area's offset, which keeps its size: a client area at
  // 3,22 reported at 103,72 moves all edges by 100 and 50.
  const LONG dx = clientX - c.left, dy = clientY - c.top;
  if (dx == 0 && dy == 0) return;
  w.outer.left += dx;
  w.outer.right += dx;
  w.outer.top += dy;
  w.outer.bottom += dy;
  QueueMessage(ToHandle(&w), WM_MOVE, 0, MAKELONG(clientX, clientY));
}

}  // namespace platform::win

namespace platform {

int AddWindowEventHook(WindowEventHook hook, void* user) {
  if (!hook) return 0;
  std::lock_guard<std::mutex> lock(win::HooksMutex());
  const int id = win::g_nextHookId++;
  win::Hooks().push_back(win::Hook{id, hook, user});
  return id;
}

// An unknown id, 0 included, changes nothing.
void RemoveWindowEventHook(int id) {
  std::lock_guard<std::mutex> lock(win::HooksMutex());
  auto& hooks = win::Hooks();
  for (auto it = hooks.begin(); it != hooks.end(); ++it) {
    if (it->id == id) {
      hooks.erase(it);
      return;
    }
  }
}

}  // namespace platform
