// Internal state of the window system, shared by window*.cpp, message*.cpp, keys*.cpp and
// events_sdl*.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/win32_window.h"
#include "platform/win32/window_internal.h"

struct SDL_Window;

namespace platform::win {

struct WindowPicture;

struct Window {
  uint32_t magic = 0;
  std::string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  std::string title;  // CP932
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT outer{};  // screen coordinates
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  bool shown = false;
  bool focused = true;
  bool minimized = false;
  bool fullscreen = false;
  bool needsPaint = false;
  bool messageOnly = false;      // created with the parent HWND_MESSAGE
  bool geometryPending = false;  // frame or place not yet given to `sdl` (DisplayFlush)
  SDL_Window* sdl = nullptr;
  WindowPicture* picture = nullptr;  // how pictures reach `sdl` (window_picture.cpp)
};

constexpr uint32_t kWindowMagic = 0x574E4457u;  // "WDNW"

// Live window of a handle, or null. Main-thread use; the desktop window is not a Window.
Window* FromHandle(HWND hwnd);
HWND ToHandle(Window* w);
HWND DesktopHandle();
// The first live top-level window that is not message-only (the one fed input belongs to), or
// null.
HWND MainWindow();
bool IsLiveHandle(HWND hwnd);  // any thread

// Frame metrics of a style: per-side border and the caption (and menu) height above the client.
void FrameOf(DWORD style, bool hasMenu, int* side, int* top);
RECT ClientRectOnScreen(const Window& w);

// Display back end (events_sdl.cpp). All calls on the thread that created the windows.
bool DisplayUp();  // starts the display on first use; false when headless or failed
// True when a display was wanted (no SDL_VIDEODRIVER=dummy or offscreen) but could not be
// opened; the reason has been written on stderr once. No window can be made then.
bool DisplayFailed();
void DisplayCreate(Window& w);
void DisplayDestroy(Window& w);
// Title and visibility at once; position, size and border at the next DisplayFlush of the
// window (before a picture, a look at the events, or a hand-over of its display window).
void DisplaySync(Window& w);
void DisplayFlush(Window& w);
// DisplayFlush of every window (window.cpp).
void FlushWindowGeometry();
// Starts or stops the display's text input as TextInputWanted says (on the display's thread;
// elsewhere the next pump of events does it).
void DisplayApplyTextInput();
bool TextInputWanted();
void DisplaySetFullscreen(Window& w, bool on);
void DisplayPumpEvents();
bool DisplayWaitEvent(int timeoutMs);  // false: not the display thread, nothing waited
void DisplayShowCursor(bool visible);
void DisplayDesktopSize(int* w, int* h);
// True on an X display whose keyboard focus is on no window (window_focus_probe.cpp); whether a
// window manager runs to hand it on is `WindowManagerRuns`.
bool FocusFellToNoWindow(SDL_Window* window);
// Moves and sizes the display window in one request (X only; elsewhere nothing): a move and then
// a size would uncover the screen's background where the window was, for the server to paint
// (on a virtual frame buffer its first paint of it costs ten milliseconds). SDL may still hold
// the old place afterwards; asking it for the same place again settles that without a move.
void PlaceWindowAtOnce(SDL_Window* window, int x, int y, int width, int height);
// Chooses how the window's pictures reach its display and prepares what the first one needs.
void PrepareWindowPicture(Window& w);
// Drops the window's presentation state (its renderer and texture); before its display window
// goes.
void DropWindowPicture(Window& w);

// Queue (message_queue.cpp).
void QueueMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void ClearQueue();
void WakeQueue();
// Called when a pump finds the queue empty: counts the frame and runs due test scripts.
void OnQueueEmpty();
void ResetScripts();
void LoadScriptFromEnvironment();

// Text the input method committed (text_input.cpp): ends the composition and queues one WM_CHAR
// per CP932 byte.
void QueueCommittedText(HWND hwnd, const char* utf8);

// Key and mouse state (keys.cpp).
void UpdateKeyStateFromMessage(const MSG& msg);
void ResetKeyState();
void SetCursorClientPos(HWND hwnd, int x, int y);
LPARAM KeyLParam(int virtKey, bool down, bool repeat, int scanCode, bool extended);
int ScanCodeOf(int virtKey);
WPARAM MouseKeyFlags();

// Window-state hooks (window_events.cpp).
void NotifyWindowEvent(HWND hwnd, WindowEvent event);
// Focus and minimise changes: update the record, call the hooks, queue the messages.
void ReportFocus(Window& w, bool focused);
void ReportMinimized(Window& w, bool minimized);
void ReportMove(Window& w, int clientX, int clientY);

// The desktop size that tests set, or 0.
extern int g_desktopOverrideW;
extern int g_desktopOverrideH;

}  // namespace platform::win
