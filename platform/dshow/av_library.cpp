/*
 * Opens the shared libraries and fills a table of function pointers on the first call of Av, which
 * hands the same table to later callers. Load works in two passes: it opens the libraries first,
 * then looks up by name the functions listed in the header. A failure in either pass makes Av
 * return null for the rest of the process, because the load is not tried again.
 */
#include "platform/dshow/av_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace platform::dshow {
namespace {

// The shared-object names, from the build (the libraries the headers belong to).
constexpr const char* kSonames[] = {PLATFORM_SONAME_AVUTIL, PLATFORM_SONAME_AVCODEC,
                                    PLATFORM_SONAME_AVFORMAT, PLATFORM_SONAME_SWRESAMPLE,
                                    PLATFORM_SONAME_SWSCALE};
// The order must match kSonames, since Load uses one index for both the names and the handles.
enum Library { avutil, avcodec, avformat, swresample, swscale, kLibraries };

// The libraries stay loaded for the rest of the process: decoders hold pointers into them.
bool Load(AvLibrary* av) {
  void* handles[kLibraries] = {};
  for (int i = 0; i < kLibraries; ++i) {
    handles[i] = dlopen(kSonames[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      std::fprintf(stderr, "movie: cannot load %s: %s\n", kSonames[i], dlerror());
      return false;
    }
  }
  // A missing function does not stop the lookups, so a single run reports all the absent names.
  bool complete = true;
#define PLATFORM_AV_LOOKUP(library, function)                                                 \
  av->function = reinterpret_cast<decltype(&::function)>(dlsym(handles[library], #function)); \
  if (!av->function) {                                                                        \
    std::fprintf(stderr, "movie: %s has no %s\n", kSonames[library], #function);              \
    complete = false;                                                                         \
  }
  PLATFORM_AV_FUNCTIONS(PLATFORM_AV_LOOKUP)
#undef PLATFORM_AV_LOOKUP
  if (complete) av->av_log_set_level(AV_LOG_QUIET);
  return complete;
}

}  // namespace

const AvLibrary* Av() {
  static AvLibrary av;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] { loaded = Load(&av); });
  return loaded ? &av : nullptr;
}

}  // namespace platform::dshow
