// The process entry on this system: keeps the arguments for GameMain and hands over to WinMain,
// the program's entry (game/main.cpp).
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <thread>

#include "engine/app/app_hooks.h"
#include "game/main.h"
#include "platform/win32.h"

namespace {

// Start-up needs megabytes of new memory (the back buffer, pictures, sound buffers), and the
// first touch of each new page is a trap to the system. A helper touches a block of the heap
// while the main thread starts the window and then waits out the engine's one-second clock
// measurement, and gives the block back; start-up's buffers are then made in pages that are
// already there.
void WarmHeap() {
  constexpr std::size_t kBytes = std::size_t{16} << 20;
  auto* block = static_cast<volatile char*>(std::malloc(kBytes));
  if (!block) return;
  std::thread([block] {
    for (std::size_t i = 0; i < kBytes; i += 4096) block[i] = 0;
    std::free(const_cast<char*>(block));
  }).detach();
}

}  // namespace

int main(int argc, char** argv) {
  // The program allocates and frees pictures and sound buffers of a megabyte or more, above
  // all while it starts. Taken from the heap and kept there once freed, such a buffer is made
  // again in memory the process already has; mapped for itself, each one would be new memory,
  // zero-filled by the system page by page.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  WarmHeap();
  VornSetProcessArguments(argc, argv);
  char empty[] = "";
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, empty, SW_SHOWDEFAULT);
  // A launcher must be able to tell a refused start from a normal end.
  return code == 0 && VornStartupRefused() ? 1 : code;
}
