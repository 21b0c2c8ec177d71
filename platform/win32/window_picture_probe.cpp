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
