// Whether the keyboard focus of an X display fell to no window. Kept apart: the window-system
// information brings in the X headers, whose macros the rest of the platform must not see.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include "platform/win32/window_system.h"

namespace platform::win {

bool FocusFellToNoWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // SDL has the X library loaded already; it is looked up rather than linked.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return false;
  using GetInputFocus = int (*)(Display*, ::Window*, int*);
  const auto getFocus = reinterpret_cast<GetInputFocus>(dlsym(x11, "XGetInputFocus"));
  bool fell = false;
  if (getFocus) {
    ::Window focus = None;
    int revertTo = 0;
    getFocus(info.info.x11.display, &focus, &revertTo);
    fell = focus == None || focus == PointerRoot;
  }
  dlclose(x11);
  return fell;
#else
  (void)window;
  return false;
#endif
}

}  // namespace platform::win
