// What the other platform back ends (the software Direct3D device, GDI) may know of a window.
// Not part of the interface the engine sees.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32_types.h"

struct SDL_Window;

namespace platform {

// True when windows are shown on a real display. False with no display or with
// SDL_VIDEODRIVER=dummy: windows then exist as records only (their client size, style, state
// and messages all behave the same) and nothing is drawn anywhere.
bool HasDisplay();

// The display window behind a window handle; null when there is no display, or for a handle
// that is not a live window (also for the desktop window).
SDL_Window* SdlWindowOf(HWND hwnd);

// Shows a picture (0x00RRGGBB pixels, rows `pitch` pixels apart; the top byte is not looked at)
// in the window's display: scaled to the display window with its aspect kept, point-sampled,
// centred between black bars. Nothing happens for a window without a display.
void ShowWindowPicture(HWND hwnd, const uint32_t* pixels, int width, int height, int pitch);

// The client size the program asked for (the back-buffer size), independent of how large the
// display window really is. False for an unknown handle.
bool GetWindowClientSize(HWND hwnd, int* width, int* height);

// Full screen on the display's desktop mode (the picture is scaled up, aspect kept) or back to a
// window. A window without a display only records the state.
void SetWindowFullscreen(HWND hwnd, bool fullscreen);
bool IsWindowFullscreen(HWND hwnd);

// Focus and minimised state as the last window events reported them.
bool IsWindowFocused(HWND hwnd);
bool IsWindowMinimized(HWND hwnd);

// Window state changes, reported on the thread that reads the message queue, when the display
// reports them (or a test simulates them), before the matching message is queued.
enum class WindowEvent {
  FocusLost,
  FocusGained,
  Minimized,
  Restored,
  Destroyed,
};
using WindowEventHook = void (*)(HWND hwnd, WindowEvent event, void* user);

// Registers a hook for every window; returns an id for RemoveWindowEventHook (never 0).
int AddWindowEventHook(WindowEventHook hook, void* user);
void RemoveWindowEventHook(int id);

// The input method's composition in progress, as the display reports it: the text being edited
// before it is committed (committed text arrives as WM_CHAR). Empty text: no composition.
struct TextComposition {
  std::string utf8;
  int cursor = 0;  // characters from the start of the text
};
TextComposition GetTextComposition();
// Null or "" ends the composition. The cursor is clamped to the text.
void SetTextComposition(const char* utf8, int cursor);

}  // namespace platform
