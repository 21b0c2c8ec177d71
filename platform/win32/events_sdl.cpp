// The display back end: windows on SDL, and SDL's events turned into window messages.
// Every SDL call runs on the thread that brought the display up (the one that creates the
// windows); other threads only post messages.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/font.h"
#include "platform/win32_text.h"
#include "platform/win32/keys_sdl_to_virtual.h"
#include "platform/win32/window_picture.h"
#include "platform/win32/window_system.h"

namespace platform::win {

namespace {

constexpr const char* kHandleKey = "platform.hwnd";

enum class DisplayState { Unknown, Up, Headless, Failed };
DisplayState g_state = DisplayState::Unknown;
std::thread::id g_displayThread;

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Running without a window is only ever chosen explicitly, through the video driver.
bool HeadlessRequested() {
  const char* driver = Env("SDL_VIDEODRIVER");
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

// The display the video system is about to open, as the user named it.
std::string DisplayName() {
  std::string name;
  if (const char* wayland = Env("WAYLAND_DISPLAY"))
    name = std::string("WAYLAND_DISPLAY=") + wayland;
  if (const char* x11 = Env("DISPLAY"))
    name += (name.empty() ? "" : ", ") + std::string("DISPLAY=") + x11;
  if (const char* driver = Env("SDL_VIDEODRIVER"))
    name += (name.empty() ? "" : ", ") + std::string("SDL_VIDEODRIVER=") + driver;
  return name;
}

DisplayState StartDisplay() {
  if (HeadlessRequested()) {
    std::fprintf(stderr, "display: running without a window (SDL_VIDEODRIVER=%s)\n",
                 Env("SDL_VIDEODRIVER"));
    return DisplayState::Headless;
  }
  const std::string name = DisplayName();
  if (name.empty()) {
    std::fprintf(stderr,
                 "display: no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set; "
                 "SDL_VIDEODRIVER=dummy runs without a window)\n");
    return DisplayState::Failed;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // Only the drivers of the named displays are tried: left to itself the video system falls
  // back to drawing off screen, and the program would run with no window and no word.
  std::vector<std::string> drivers;
  if (const char* driver = Env("SDL_VIDEODRIVER"))
    drivers.push_back(driver);
  else {
    if (Env("WAYLAND_DISPLAY")) drivers.push_back("wayland");
    if (Env("DISPLAY")) drivers.push_back("x11");
  }
  std::string reasons;
  for (const std::string& driver : drivers) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      reasons.clear();
      break;
    }
    // The video system's own words say why (refused, no such server, a missing library).
    const std::string why = SDL_GetError();
    reasons += (reasons.empty() ? "the " : ", the ") + driver +
               " video driver could not connect to it" + (why.empty() ? "" : " (" + why + ")");
  }
  if (!reasons.empty()) {
    std::fprintf(stderr, "display: cannot open the display (%s): %s\n", name.c_str(),
                 reasons.c_str());
    return DisplayState::Failed;
  }
  g_displayThread = std::this_thread::get_id();
  if (TextInputWanted())
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  return DisplayState::Up;
}

bool OnDisplayThread() {
  return g_state == DisplayState::Up && std::this_thread::get_id() == g_displayThread;
}

Window* WindowOfId(Uint32 id) {
  SDL_Window* sdl = SDL_GetWindowFromID(id);
  if (!sdl) return nullptr;
  auto* w = static_cast<Window*>(SDL_GetWindowData(sdl, kHandleKey));
  return w ? FromHandle(ToHandle(w)) : nullptr;
}

// Display pixels of a window to its client coordinates: the client picture is scaled into the
// display window with its aspect kept (full screen shows it letter-boxed).
POINT ToClient(const Window& w, int x, int y) {
  RECT c = ClientRectOnScreen(w);
  const int cw = std::max<int>(1, c.right - c.left), ch = std::max<int>(1, c.bottom - c.top);
  int ww = cw, wh = ch;
  if (w.sdl) SDL_GetWindowSize(w.sdl, &ww, &wh);
  const double scale = std::min(static_cast<double>(ww) / cw, static_cast<double>(wh) / ch);
  const double ox = (ww - cw * scale) / 2, oy = (wh - ch * scale) / 2;
  return POINT{static_cast<LONG>((x - ox) / scale), static_cast<LONG>((y - oy) / scale)};
}

LPARAM PointLParam(POINT p) { return MAKELONG(p.x, p.y); }

void TranslateKey(const SDL_KeyboardEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w) return;
  const SdlKey key = VirtualKeyOf(e.keysym);
  if (key.vk == 0) return;
  const bool down = e.type == SDL_KEYDOWN;
  const bool sys = (e.keysym.mod & KMOD_ALT) || key.vk == VK_F10 || key.vk == VK_MENU;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  QueueMessage(
      ToHandle(w), msg, static_cast<WPARAM>(key.vk),
      KeyLParam(key.vk, down, e.repeat != 0, ScanCodeForKey(e.keysym, key.vk), key.extended));
}

void TranslateText(const SDL_TextInputEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w) return;
  QueueCommittedText(ToHandle(w), e.text);
}

// The composition as a whole: SDL reports it again after every change, with the cursor in
// characters. Long compositions come in the extended form (the hint is set at start-up).
void TranslateEditing(const char* text, int cursor) { platform::SetTextComposition(text, cursor); }

void TranslateButton(const SDL_MouseButtonEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w || e.which == SDL_TOUCH_MOUSEID) return;
  int kind = 0;
  if (e.button == SDL_BUTTON_LEFT)
    kind = 0;
  else if (e.button == SDL_BUTTON_RIGHT)
    kind = 1;
  else if (e.button == SDL_BUTTON_MIDDLE)
    kind = 2;
  else
    return;
  static const UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT kDouble[3] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  const POINT p = ToClient(*w, e.x, e.y);
  SetCursorClientPos(ToHandle(w), p.x, p.y);
  UINT msg = kUp[kind];
  if (e.type == SDL_MOUSEBUTTONDOWN)
    msg = (e.clicks >= 2 && e.clicks % 2 == 0 && (w->classStyle & CS_DBLCLKS)) ? kDouble[kind]
                                                                               : kDown[kind];
  QueueMessage(ToHandle(w), msg, MouseKeyFlags(), PointLParam(p));
}

void TranslateMotion(const SDL_MouseMotionEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w || e.which == SDL_TOUCH_MOUSEID) return;
  const POINT p = ToClient(*w, e.x, e.y);
  SetCursorClientPos(ToHandle(w), p.x, p.y);
  QueueMessage(ToHandle(w), WM_MOUSEMOVE, MouseKeyFlags(), PointLParam(p));
}

void TranslateWheel(const SDL_MouseWheelEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w || e.which == SDL_TOUCH_MOUSEID || e.y == 0) return;
  int notches = e.y;
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  POINT p{};
  GetCursorPos(&p);
  const auto delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
  const auto wParam = static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(MouseKeyFlags(), delta)));
  QueueMessage(ToHandle(w), WM_MOUSEWHEEL, wParam, PointLParam(p));
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  Window* w = WindowOfId(e.windowID);
  if (!w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: ReportFocus(*w, true); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: ReportFocus(*w, false); break;
    case SDL_WINDOWEVENT_MINIMIZED: ReportMinimized(*w, true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: ReportMinimized(*w, false); break;
    case SDL_WINDOWEVENT_MOVED:
      if (!w->fullscreen) ReportMove(*w, e.data1, e.data2);
      break;
    case SDL_WINDOWEVENT_EXPOSED: w->needsPaint = true; break;
    case SDL_WINDOWEVENT_CLOSE: QueueMessage(ToHandle(w), WM_CLOSE, 0, 0); break;
    default: break;
  }
}

}  // namespace

bool DisplayUp() {
  if (g_state == DisplayState::Unknown) {
    g_state = StartDisplay();
    std::fflush(stderr);
    // A program with windows, shown or not, makes fonts sooner or later (the engine's font
    // module makes one as it starts).
    if (g_state != DisplayState::Failed) gdi::PrepareFontsInBackground();
  }
  return g_state == DisplayState::Up;
}

bool DisplayFailed() {
  DisplayUp();
  return g_state == DisplayState::Failed;
}

void DisplayCreate(Window& w) {
  if (!DisplayUp() || !OnDisplayThread()) return;
  const RECT c = ClientRectOnScreen(w);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  const std::string title = platform::Cp932ToUtf8(w.title);
  w.sdl = SDL_CreateWindow(title.c_str(), c.left, c.top, std::max<int>(1, c.right - c.left),
                           std::max<int>(1, c.bottom - c.top), flags);
  if (!w.sdl) return;
  SDL_SetWindowData(w.sdl, kHandleKey, &w);
  PrepareWindowPicture(w);
}

void DisplayDestroy(Window& w) {
  if (!w.sdl) return;
  DropWindowPicture(w);
  SDL_SetWindowData(w.sdl, kHandleKey, nullptr);
  SDL_DestroyWindow(w.sdl);
  w.sdl = nullptr;
}

namespace {

// A window's size and place asked of the display only where they differ from what it last
// reported: on X each request waits for the server to carry it out (a few round trips), and
// a style or position change of the program's window brings several requests of the same
// geometry in a row.
void PlaceWindow(SDL_Window* window, int x, int y, int width, int height, bool moveFirst) {
  int w = 0, h = 0, atX = 0, atY = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowPosition(window, &atX, &atY);
  const bool move = atX != x || atY != y;
  if (move && moveFirst) SDL_SetWindowPosition(window, x, y);
  if (w != width || h != height) SDL_SetWindowSize(window, width, height);
  if (move && !moveFirst) SDL_SetWindowPosition(window, x, y);
}

// The frame and the place of the window's record given to its display window (not while it
// covers the screen: full screen has its own).
void ApplyGeometry(Window& w) {
  w.geometryPending = false;
  if (w.fullscreen) return;
  const RECT c = ClientRectOnScreen(w);
  SDL_SetWindowBordered(w.sdl, (w.style & WS_CAPTION) == WS_CAPTION ? SDL_TRUE : SDL_FALSE);
  PlaceWindow(w.sdl, c.left, c.top, std::max<int>(1, c.right - c.left),
              std::max<int>(1, c.bottom - c.top), false);
}

}  // namespace

void DisplaySync(Window& w) {
  if (!w.sdl) return;
  const std::string title = platform::Cp932ToUtf8(w.title);
  if (title != SDL_GetWindowTitle(w.sdl)) SDL_SetWindowTitle(w.sdl, title.c_str());
  // A change of frame or place waits for the next picture or look at the events: a style change
  // and the moves and sizes that follow it (the switch between windowed and full screen makes
  // three) then reach the display as one, and each move of a shown window is a wait for the
  // server to carry it out. Showing or hiding is done at once, with the record's geometry.
  const bool shown = (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_SHOWN) != 0;
  if (shown == ((w.style & WS_VISIBLE) != 0)) {
    w.geometryPending = true;
    return;
  }
  ApplyGeometry(w);
  if (w.style & WS_VISIBLE)
    SDL_ShowWindow(w.sdl);
  else
    SDL_HideWindow(w.sdl);
}

void DisplayFlush(Window& w) {
  if (w.sdl && w.geometryPending && OnDisplayThread()) ApplyGeometry(w);
}

void DisplaySetFullscreen(Window& w, bool on) {
  if (!w.sdl) return;
  const bool manager = WindowManagerRuns(w.sdl);
  if (on) {
    // The frame and place the record had before are of no use to a window that covers its
    // display: they are given to it when it leaves full screen.
    w.geometryPending = false;
    // Full screen is asked of the window manager; where none runs, nobody would carry it out and
    // the window would keep its size while the picture is laid out for the whole screen. So the
    // window covers its display itself first, and a manager then only confirms it.
    SDL_Rect bounds{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(w.sdl));
    if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
      SDL_SetWindowBordered(w.sdl, SDL_FALSE);
      // Where no manager runs, the window covers its display in one step; what SDL does not
      // know of yet is then asked of it, with nothing left for the server to carry out.
      if (!manager) PlaceWindowAtOnce(w.sdl, bounds.x, bounds.y, bounds.w, bounds.h);
      PlaceWindow(w.sdl, bounds.x, bounds.y, bounds.w, bounds.h, true);
    }
  }
  // Without a manager the window that covers its display is all that full screen would be;
  // asking SDL for it anyway costs a tenth of a second of waiting for a change that nobody
  // makes, and as much again when the window leaves full screen or goes.
  if ((SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_FULLSCREEN) != 0 || manager)
    SDL_SetWindowFullscreen(w.sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!on) DisplaySync(w);
}

void DisplayApplyTextInput() {
  if (!OnDisplayThread()) return;
  const bool wanted = TextInputWanted();
  if (wanted == (SDL_IsTextInputActive() == SDL_TRUE)) return;
  if (wanted)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

namespace {

// Where no window manager runs, the focus that another window took falls to no window when that
// window goes, and nobody hands it on: the main window would stay inactive, its frames held, for
// good. The desktop activates the next window then; here the shown main window takes the focus
// back once no window has it (looked at ten times a second at most while it lacks the focus).
void TakeBackDroppedFocus() {
  Window* w = FromHandle(MainWindow());
  if (!w || !w->sdl || !w->shown || w->focused || w->minimized) return;
  static Uint32 lastLook = 0;
  const Uint32 now = SDL_GetTicks();
  if (now - lastLook < 100) return;
  lastLook = now;
  if (FocusFellToNoWindow(w->sdl) && !WindowManagerRuns(w->sdl)) SDL_SetWindowInputFocus(w->sdl);
}

}  // namespace

void DisplayPumpEvents() {
  if (!OnDisplayThread()) return;
  FlushWindowGeometry();
  DisplayApplyTextInput();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: TranslateKey(e.key); break;
      case SDL_TEXTINPUT: TranslateText(e.text); break;
      case SDL_TEXTEDITING: TranslateEditing(e.edit.text, e.edit.start); break;
      case SDL_TEXTEDITING_EXT:
        TranslateEditing(e.editExt.text, e.editExt.start);
        SDL_free(e.editExt.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: TranslateButton(e.button); break;
      case SDL_MOUSEMOTION: TranslateMotion(e.motion); break;
      case SDL_MOUSEWHEEL: TranslateWheel(e.wheel); break;
      case SDL_WINDOWEVENT: TranslateWindowEvent(e.window); break;
      default: break;
    }
  }
  TakeBackDroppedFocus();
}

bool DisplayWaitEvent(int timeoutMs) {
  if (!OnDisplayThread()) return false;
  SDL_WaitEventTimeout(nullptr, timeoutMs);
  return true;
}

void DisplayShowCursor(bool visible) {
  if (OnDisplayThread()) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void DisplayDesktopSize(int* w, int* h) {
  *w = 1024;
  *h = 768;
  if (g_desktopOverrideW > 0 && g_desktopOverrideH > 0) {
    *w = g_desktopOverrideW;
    *h = g_desktopOverrideH;
    return;
  }
  SDL_DisplayMode mode;
  if (DisplayUp() && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
    *w = mode.w;
    *h = mode.h;
  }
}

}  // namespace platform::win

namespace platform {

bool HasDisplay() { return win::DisplayUp(); }

SDL_Window* SdlWindowOf(HWND hwnd) {
  win::Window* w = win::FromHandle(hwnd);
  if (!w) return nullptr;
  win::DisplayFlush(*w);
  return w->sdl;
}

}  // namespace platform
