// Whether the keyboard focus of an X display fell to no window with no window manager to hand it
// on. Kept apart: the window-system information brings in the X headers, whose macros the rest of
// the platform must not see.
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
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using DefaultRoot = ::Window (*)(Display*);
  using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                              unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto getFocus = reinterpret_cast<GetInputFocus>(dlsym(x11, "XGetInputFocus"));
  const auto internAtom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  const auto defaultRoot = reinterpret_cast<DefaultRoot>(dlsym(x11, "XDefaultRootWindow"));
  const auto getProperty = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
  const auto xFree = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  bool fell = false;
  if (getFocus && internAtom && defaultRoot && getProperty && xFree) {
    Display* display = info.info.x11.display;
    ::Window focus = None;
    int revertTo = 0;
    getFocus(display, &focus, &revertTo);
    fell = focus == None || focus == PointerRoot;
    // A window manager names its own window on the root window.
    const Atom check = fell ? internAtom(display, "_NET_SUPPORTING_WM_CHECK", True) : None;
    if (check != None) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (getProperty(display, defaultRoot(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                      &items, &after, &data) == Success &&
          type == XA_WINDOW && items == 1)
        fell = false;
      if (data) xFree(data);
    }
  }
  dlclose(x11);
  return fell;
#else
  (void)window;
  return false;
#endif
}

}  // namespace platform::win
