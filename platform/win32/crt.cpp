// The C runtime's random generator with the original platform's constants (see
// platform/crt_rand.h). These definitions take the place of the C library's rand and srand in
// every program, since the platform libraries are linked whole.
#include <atomic>
#include <cstdlib>

#include "platform/crt_rand.h"

namespace {
// Relaxed atomics only keep a stray call from another thread from being a data race; the
// sequence is defined for one caller, the main thread.
std::atomic<unsigned> g_randState{1};
}  // namespace

extern "C" int rand() noexcept {
  unsigned state = g_randState.load(std::memory_order_relaxed) * 214013u + 2531011u;
  g_randState.store(state, std::memory_order_relaxed);
  return static_cast<int>((state >> 16) & 0x7FFF);
}

extern "C" void srand(unsigned seed) noexcept {
  g_randState.store(seed, std::memory_order_relaxed);
}
