// The engine's log: a file beside the executable, opened, appended to and closed by every call,
// so that one line may be built by several calls and a crash loses nothing already written.
#include <cstdarg>
#include <cstdio>

#include "engine/core/app.h"
#include "engine/core/app_state.h"

void VornApp::SetLogFile(const char* name) {
  char path[kNameSize];
  vorn_app::FormatBounded(path, sizeof(path), "%s\\%s", vorn_app::S().exeDirectory,
                          name ? name : "");
  vorn_app::CopyBounded(vorn_app::S().logPath, path, kNameSize);
  DeleteFileA(path);
}

void VornApp::Log(const char* format, ...) {
  const char* path = vorn_app::S().logPath;
  if (path[0] == '\0') return;
  FILE* file = PlatformFopen(path, "at");
  if (!file) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fclose(file);
}
