// Whether OpenGL on this display runs on a GPU. Kept apart: the window-system information
// brings in the X headers, whose macros the rest of the platform must not see.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/win32/window_picture.h"

namespace platform::win {
namespace {

// A GPU the process could render with shows up as a render node.
bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (!dir) return false;
  bool found = false;
  while (const dirent* entry = readdir(dir))
    if (std::strncmp(entry->d_name, "renderD", 7) == 0) found = true;
  closedir(dir);
  return found;
}

// An X server without the direct-rendering extensions (a virtual frame buffer, most remote
// sessions) leaves GL to the processor whatever GPU the machine has. SDL has the X library
// loaded already; it is looked up rather than linked.
bool XServerRendersDirectly(void* display) {
  using QueryExtension = int (*)(void*, const char*, int*, int*, int*);
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return true;
  auto query = reinterpret_cast<QueryExtension>(dlsym(x11, "XQueryExtension"));
  bool direct = true;
  if (query) {
    int opcode = 0, event = 0, error = 0;
    direct = query(display, "DRI3", &opcode, &event, &error) != 0 ||
             query(display, "DRI2", &opcode, &event, &error) != 0;
  }
  dlclose(x11);
  return direct;
}

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return true;
  using InternAtom = unsigned long (*)(void*, const char*, int);
  using DefaultRoot = unsigned long (*)(void*);
  using GetProperty =
      int (*)(void*, unsigned long, unsigned long, long, long, int, unsigned long, unsigned long*,
              int*, unsigned long*, unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  const auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
  const auto root = reinterpret_cast<DefaultRoot>(dlsym(x11, "XDefaultRootWindow"));
  const auto get = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
  const auto release = reinterpret_cast<Free>(dlsym(x11, "XFree"));
  bool runs = true;
  if (intern && root && get && release) {
    // A manager announces itself with a window named on the root window (the desktop
    // conventions' check property); an atom nobody ever made means none ever ran.
    void* display = info.info.x11.display;
    const unsigned long check = intern(display, "_NET_SUPPORTING_WM_CHECK", 1);
    runs = false;
    if (check != 0) {
      constexpr unsigned long kWindowType = 33;  // XA_WINDOW
      unsigned long type = 0, count = 0, after = 0;
      int format = 0;
      unsigned char* data = nullptr;
      if (get(display, root(display), check, 0, 1, 0, kWindowType, &type, &format, &count, &after,
              &data) == 0 &&
          data) {
        runs = count == 1 && format == 32;
        release(data);
      }
    }
  }
  dlclose(x11);
  return runs;
#else
  (void)window;
  return true;
#endif
}

bool OpenGlIsEmulated(SDL_Window* window) {
  const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && std::strcmp(forced, "0") != 0) return true;
  if (!HasRenderNode()) return true;
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return !XServerRendersDirectly(info.info.x11.display);
#else
  (void)window;
#endif
  return false;
}

}  // namespace platform::win
