// The input context, its open and conversion state, and the default input-method windows.
#include "platform/imm32/ime_state.h"
#include "platform/win32.h"
#include "platform/win32/window_internal.h"

namespace platform::imm {

namespace {

constexpr const char* kDefaultWindowClass = "IME";

// Only the address of the one instance matters: it serves as the context handle.
struct ContextTag {
  int unused;
};
ContextTag g_context;

// WM_CLOSE is counted and swallowed, because DefWindowProcA would answer it by destroying the
// window.
LRESULT CALLBACK DefaultWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    std::lock_guard<std::mutex> lock(State().mutex);
    ++State().closeCount;
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// A reused handle passes IsWindow, so the serial in the user data must match as well.
bool StillThere(const ImeState::DefaultWindow& d) {
  return IsWindow(d.window) && GetWindowLongA(d.window, GWL_USERDATA) == d.serial;
}

// A default window goes with its owner.
void OnWindowEvent(HWND hwnd, WindowEvent event, void*) {
  if (event != WindowEvent::Destroyed) return;
  ImeState::DefaultWindow standIn{};
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().defaultWindows.find(hwnd);
    if (it == State().defaultWindows.end()) return;
    standIn = it->second;
    // The entry goes while the mutex is held, but the window is destroyed only after its release:
    // the mutex is not recursive, and destroying a window can lead back into this hook.
    State().defaultWindows.erase(it);
  }
  if (StillThere(standIn)) DestroyWindow(standIn.window);
}

HWND CreateDefaultWindow() {
  // The static initialiser registers the hook once, on the first call, however many windows
  // follow.
  static const int hook = AddWindowEventHook(OnWindowEvent, nullptr);
  (void)hook;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefaultWindowProc;
  wc.lpszClassName = kDefaultWindowClass;
  RegisterClassA(&wc);  // fails harmlessly once the class exists
  return CreateWindowExA(0, kDefaultWindowClass, "Default IME", 0, 0, 0, 0, 0, HWND_MESSAGE,
                         nullptr, nullptr, nullptr);
}

}  // namespace

ImeState& State() {
  static ImeState state;
  return state;
}

HIMC TheContext() { return reinterpret_cast<HIMC>(&g_context); }
bool IsTheContext(HIMC himc) { return himc && himc == TheContext(); }

// nextSerial is left to run on, so a window made before the reset cannot match an entry made after
// it.
void ResetState() {
  ImeState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.contextAvailable = true;
  s.openOverride = -1;
  s.conversion = IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN;
  s.sentence = IME_SMODE_PHRASEPREDICT;
  s.candidates.clear();
  s.selection = s.pageStart = s.pageSize = 0;
  s.defaultWindows.clear();
  s.closeCount = 0;
}

}  // namespace platform::imm

using namespace platform::imm;

HWND ImmGetDefaultIMEWnd(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  ImeState::DefaultWindow known{};
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    auto it = State().defaultWindows.find(hwnd);
    if (it != State().defaultWindows.end()) known = it->second;
  }
  // A stale entry falls through to the creation below and is overwritten there under the same
  // owner.
  if (known.window && StillThere(known)) return known.window;
  HWND standIn = CreateDefaultWindow();
  if (!standIn) return nullptr;
  std::lock_guard<std::mutex> lock(State().mutex);
  // The window and its map entry must carry the same serial, or StillThere would reject the window
  // on the next call and another would be made.
  const LONG serial = State().nextSerial++;
  SetWindowLongA(standIn, GWL_USERDATA, serial);
  State().defaultWindows[hwnd] = ImeState::DefaultWindow{standIn, serial};
  return standIn;
}

HIMC ImmGetContext(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  std::lock_guard<std::mutex> lock(State().mutex);
  // Every window gets the same context, so there is nothing to count or free in ImmReleaseContext.
  return State().contextAvailable ? TheContext() : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC himc) { return IsTheContext(himc) ? TRUE : FALSE; }

BOOL ImmGetOpenStatus(HIMC himc) {
  if (!IsTheContext(himc)) return FALSE;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    // An override of 0 or 1 decides alone; -1 falls through to the composition, which is read
    // after the lock is released.
    if (State().openOverride >= 0) return State().openOverride ? TRUE : FALSE;
  }
  return platform::GetTextComposition().utf8.empty() ? FALSE : TRUE;
}

BOOL ImmGetConversionStatus(HIMC himc, LPDWORD conversion, LPDWORD sentence) {
  if (!IsTheContext(himc)) return FALSE;
  std::lock_guard<std::mutex> lock(State().mutex);
  // Either pointer may be null when the caller wants just the other value.
  if (conversion) *conversion = State().conversion;
  if (sentence) *sentence = State().sentence;
  return TRUE;
}
