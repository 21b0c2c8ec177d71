// The process's one message queue. Posting is allowed from any thread; reading, dispatching
// and the display's events belong to the thread that runs the windows.
#include <condition_variable>
#include <deque>

#include "platform/win32_time.h"
#include "platform/win32/window_system.h"

namespace platform::win {

namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<MSG> messages;
  bool quitPosted = false;
  int quitCode = 0;
};

Queue& Q() {
  static Queue q;
  return q;
}

bool InFilter(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
  if (hwnd && m.hwnd != hwnd) return false;
  if (lo == 0 && hi == 0) return true;
  return m.message >= lo && m.message <= hi;
}

// Takes (or peeks) the first matching message; WM_QUIT comes only when nothing else is queued.
bool TakeQueued(MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove) {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  for (auto it = q.messages.begin(); it != q.messages.end(); ++it) {
    if (!InFilter(*it, hwnd, lo, hi)) continue;
    *out = *it;
    if (remove) q.messages.erase(it);
    return true;
  }
  if (q.quitPosted && (hwnd == nullptr) &&
      ((lo == 0 && hi == 0) || (lo <= WM_QUIT && WM_QUIT <= hi))) {
    *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, timeGetTime(), POINT{}};
    if (remove) q.quitPosted = false;
    return true;
  }
  return false;
}

// A window waiting to be painted gives WM_PAINT once the queue holds nothing else.
bool TakePaint(MSG* out, HWND hwnd, UINT lo, UINT hi) {
  if (!((lo == 0 && hi == 0) || (lo <= WM_PAINT && WM_PAINT <= hi))) return false;
  HWND main = MainWindow();
  HWND target = hwnd ? hwnd : main;
  Window* w = FromHandle(target);
  if (!w || !w->needsPaint || !(w->style & WS_VISIBLE)) return false;
  *out = MSG{target, WM_PAINT, 0, 0, timeGetTime(), POINT{}};
  return true;
}

bool PeekInternal(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT flags, bool countFrame) {
  DisplayPumpEvents();
  if (TakeQueued(msg, hwnd, lo, hi, (flags & PM_REMOVE) != 0)) {
    if (flags & PM_REMOVE) UpdateKeyStateFromMessage(*msg);
    return true;
  }
  if (TakePaint(msg, hwnd, lo, hi)) return true;
  if (countFrame) OnQueueEmpty();
  return false;
}

bool QueueEmpty() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.messages.empty() && !q.quitPosted;
}

// Sleeps until something is posted; with a display, wakes up now and then to read its events.
void WaitForMessage() {
  if (DisplayWaitEvent(10)) return;
  Queue& q = Q();
  std::unique_lock<std::mutex> lock(q.mutex);
  q.ready.wait_for(lock, std::chrono::milliseconds(10),
                   [&] { return !q.messages.empty() || q.quitPosted; });
}

}  // namespace

void QueueMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Queue& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.messages.push_back(MSG{hwnd, msg, wParam, lParam, timeGetTime(), POINT{}});
  }
  q.ready.notify_all();
}

void ClearQueue() {
  Queue& q = Q();
  std::lock_guard<std::mutex> lock(q.mutex);
  q.messages.clear();
  q.quitPosted = false;
  q.quitCode = 0;
}

void WakeQueue() { Q().ready.notify_all(); }

}  // namespace platform::win

using namespace platform::win;

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  return PeekInternal(msg, hwnd, filterMin, filterMax, removeMsg, true) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  for (;;) {
    if (PeekInternal(msg, hwnd, filterMin, filterMax, PM_REMOVE, false))
      return msg->message == WM_QUIT ? FALSE : TRUE;
    OnQueueEmpty();
    if (QueueEmpty()) WaitForMessage();
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  // Printable characters come from the display's text input; the keys that type a control
  // character produce it here.
  WPARAM ch = 0;
  switch (msg->wParam) {
    case VK_BACK: ch = 0x08; break;
    case VK_TAB: ch = 0x09; break;
    case VK_RETURN: ch = 0x0D; break;
    case VK_ESCAPE: ch = 0x1B; break;
    default: return TRUE;
  }
  QueueMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  Window* w = FromHandle(msg->hwnd);
  if (!w) return 0;
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  Window* w = FromHandle(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT: w->needsPaint = false; return 0;
    case WM_ERASEBKGND: return 1;
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsLiveHandle(hwnd)) return FALSE;
  QueueMessage(hwnd, msg, wParam, lParam);
  return TRUE;
}

// The window procedure runs on the calling thread; the engine sends only from the thread that
// owns its window.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = FromHandle(hwnd);
  if (!w) return 0;
  return w->proc(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
  auto& q = Q();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quitPosted = true;
    q.quitCode = exitCode;
  }
  q.ready.notify_all();
}

BOOL WaitMessage(void) {
  for (;;) {
    DisplayPumpEvents();
    if (!QueueEmpty()) return TRUE;
    MSG m;
    if (TakePaint(&m, nullptr, 0, 0)) return TRUE;
    WaitForMessage();
  }
}
