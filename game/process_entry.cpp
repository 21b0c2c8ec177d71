// The process entry on this system: keeps the arguments for GameMain and hands over to WinMain,
// the program's entry (game/main.cpp).
#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <thread>

#include "engine/app/app_hooks.h"
#include "engine/core/system_report.h"
#include "game/core/fade.h"
#include "game/frontend/logo.h"
#include "game/main.h"
#include "platform/dinput8.h"
#include "platform/dsound.h"
#include "platform/win32.h"

namespace {

// Start-up needs megabytes of new memory (the back buffer, pictures, sound buffers), and the
// first touch of each new page is a trap to the system. The block is taken from the heap here,
// on the main thread, so that it is the main heap's memory; a helper touches it while start-up
// waits out the engine's one-second clock measurement and gives it back, and start-up's buffers
// are then made in pages that are already there.
constexpr std::size_t kWarmBytes = std::size_t{16} << 20;
char* g_warmBlock = nullptr;

// While the clock is measured, with the main thread asleep: the display's joysticks are looked
// up and the sound output is opened (probing for a device, or finding none, takes up to a fifth
// of a second, which the first sound would otherwise wait for), one after the other; the heap
// block is touched on a thread of its own that start-up does not wait for.
void DuringClockMeasurement() {
  if (char* block = g_warmBlock) {
    g_warmBlock = nullptr;
    std::thread([block] {
      auto* bytes = static_cast<volatile char*>(block);
      for (std::size_t i = 0; i < kWarmBytes; i += 4096) bytes[i] = 0;
      std::free(block);
    }).detach();
  }
  platform::PrepareJoysticks();
  platform::StartSoundOutput();
  // The pictures the first frames show (the fades and the logos) are decoded now instead of
  // after the second.
  PrefetchFadePictures();
  PrefetchLogoPictures();
}

}  // namespace

int main(int argc, char** argv) {
  // The program allocates and frees pictures and sound buffers of a megabyte or more, above
  // all while it starts. Taken from the heap and kept there once freed, such a buffer is made
  // again in memory the process already has; mapped for itself, each one would be new memory,
  // zero-filled by the system page by page.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  g_warmBlock = static_cast<char*>(std::malloc(kWarmBytes));
  vorn_system_report::SetWorkDuringClockMeasurement(DuringClockMeasurement);
  VornSetProcessArguments(argc, argv);
  char empty[] = "";
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, empty, SW_SHOWDEFAULT);
  // A launcher must be able to tell a refused start from a normal end.
  return code == 0 && VornStartupRefused() ? 1 : code;
}
