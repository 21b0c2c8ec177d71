// A window's place and size changed in one request to an X server. Kept apart: the
// window-system information brings in the X headers, whose macros the rest of the platform must
// not see.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/win32/window_system.h"

namespace platform::win {

void PlaceWindowAtOnce(SDL_Window* window, int x, int y, int width, int height) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  // SDL has the X library loaded already; it is looked up rather than linked.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return;
  using MoveResize = int (*)(Display*, ::Window, int, int, unsigned, unsigned);
  using Sync = int (*)(Display*, int);
  const auto moveResize = reinterpret_cast<MoveResize>(dlsym(x11, "XMoveResizeWindow"));
  const auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
  if (moveResize && sync) {
    moveResize(info.info.x11.display, info.info.x11.window, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height));
    sync(info.info.x11.display, 0);
    // SDL learns the window's new size from the server's notice, which the sync has brought
    // in: its events are read now (they stay queued for the next pump of messages).
    SDL_PumpEvents();
  }
  dlclose(x11);
#else
  (void)window, (void)x, (void)y, (void)width, (void)height;
#endif
}

}  // namespace platform::win
