// The process entry on this system: keeps the arguments for GameMain and hands over to WinMain,
// the program's entry (game/main.cpp).
#include <malloc.h>

#include "engine/app/app_hooks.h"
#include "game/main.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  // The program allocates and frees pictures and sound buffers of a megabyte or more, above
  // all while it starts. Taken from the heap and kept there once freed, such a buffer is made
  // again in memory the process already has; mapped for itself, each one would be new memory,
  // zero-filled by the system page by page.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  VornSetProcessArguments(argc, argv);
  char empty[] = "";
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, empty, SW_SHOWDEFAULT);
  // A launcher must be able to tell a refused start from a normal end.
  return code == 0 && VornStartupRefused() ? 1 : code;
}
