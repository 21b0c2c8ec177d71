// Module storage of VornThread (internal).
#pragma once

#include <mutex>

#include "engine/core/thread.h"

namespace vorn_thread {

struct State {
  VornThreadEntry entries[VornThread::kThreads];
  std::atomic<uint32_t> suspended;
  std::atomic<float> mainLoad;
  int64_t lastMainTime;
  std::atomic<uint32_t> shuttingDown;
  // Guards the entries' handles, links and names: the ring is rebuilt by exiting threads while
  // the main thread may create, stop or suspend others.
  std::mutex lock;
};

State& S();
bool ValidIndex(int32_t index);
int64_t Now();
// Clears an entry's fields (not its lock-free flags' identity).
void ClearEntry(VornThreadEntry& e);

}  // namespace vorn_thread
