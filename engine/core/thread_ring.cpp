// VornThread: the baton ring the threads pass round, and the load of each slice.
#include "engine/core/app.h"
#include "engine/core/thread.h"
#include "engine/core/thread_state.h"

using vorn_thread::Now;
using vorn_thread::S;
using vorn_thread::ValidIndex;

namespace {

// Ticks as a share of one frame at the application's frame rate.
float FrameShare(int64_t ticks) {
  // The counter frequency is ticks per second, so ticks / frequency is seconds, and times the
  // frame rate it is frames. At a rate of 60, a slice of 1/120 s gives 0.5.
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart) *
                            VornApp::GetFrameRate());
}

// The link is copied under the lock because CreateList rewrites it. The lock is dropped on return,
// so Switch and Exit never signal or wait while holding it.
HANDLE NextSemaphore(int32_t index) {
  std::lock_guard<std::mutex> hold(S().lock);
  return S().entries[index].nextSemaphore;
}

}  // namespace

// Takes the non-recursive lock itself, so a caller must not already hold it.
void VornThread::CreateList() {
  VornApp::Log("■ Create Thread List...\n");
  std::lock_guard<std::mutex> hold(S().lock);
  VornThreadEntry* entries = S().entries;
  for (int32_t i = 0; i < kThreads; ++i) {
    if (!entries[i].exists) continue;
    // The search starts behind i and wraps round. With four slots of which 0 and 2 exist, 0 links
    // to 2 and 2 to 0; a lone entry links to itself.
    int32_t j = (i + 1) % kThreads;
    while (!entries[j].exists) j = (j + 1) % kThreads;
    VornApp::Log("  [%s] -> [%s]\n", entries[i].name, entries[j].name);
    entries[i].nextSemaphore = entries[j].semaphore;
    entries[i].nextThreadId = entries[j].threadId;
    entries[i].nextThread = entries[j].thread;
  }
}

// Blocks until the baton first reaches this entry, then runs onStart within that turn. sliceStart
// is taken afterwards, so the first load leaves onStart out.
void VornThread::Start(int32_t index) {
  if (!ValidIndex(index)) return;
  VornThreadEntry& e = S().entries[index];
  HANDLE own = nullptr;
  {
    std::lock_guard<std::mutex> hold(S().lock);
    own = e.semaphore;
  }
  e.running = 1;
  WaitForSingleObject(own, INFINITE);
  VornApp::Log("■ Thread [0x%08X] [%s] Start\n", GetCurrentThreadId(), e.name);
  if (e.onStart) e.onStart(e.context);
  e.sliceStart = Now();
}

// Passes the baton on and sleeps until it comes back. handOff is stamped before the release, so
// the load measures this thread's own work and not its wait. The running flag is read after
// waking, so a change made meanwhile is seen.
uint32_t VornThread::Switch(int32_t index) {
  if (!ValidIndex(index)) return 0;
  VornThreadEntry& e = S().entries[index];
  e.handOff = Now();
  ReleaseSemaphore(NextSemaphore(index), 1, nullptr);
  WaitForSingleObject(e.semaphore, INFINITE);
  e.load = FrameShare(e.handOff - e.sliceStart);
  e.sliceStart = Now();
  return e.running;
}

void VornThread::Exit(int32_t index) {
  if (!ValidIndex(index)) return;
  VornThreadEntry& e = S().entries[index];
  if (e.onExit) e.onExit(e.context);
  VornApp::Log("■ Thread [0x%08X] [%s] Exit\n", GetCurrentThreadId(), e.name);
  const HANDLE next = NextSemaphore(index);
  e.exists = 0;
  // The ring is rebuilt without this entry before the next thread is woken, so that thread never
  // hands the baton to one that has gone.
  CreateList();
  ReleaseSemaphore(next, 1, nullptr);
}

uint32_t VornThread::IsAlive(int32_t index) {
  return ValidIndex(index) ? S().entries[index].exists.load() : 0;
}

float VornThread::GetLoad(int32_t index) {
  // A negative index asks for the main thread's load; an index past the table gives 0.
  if (index < 0) return S().mainLoad * 100.0f;
  return ValidIndex(index) ? S().entries[index].load * 100.0f : 0.0f;
}

// Splits the frame at SyncFrame: the time since the previous call's sync ended is stored as the
// main load, and the time spent inside SyncFrame is returned as a percentage. At a rate of 60, 12
// ms of work stores 0.72 and 4 ms of waiting returns 24.
float VornThread::UpdateMainLoad() {
  const int64_t t0 = Now();
  VornApp::SyncFrame();
  const int64_t t1 = Now();
  S().mainLoad = FrameShare(t0 - S().lastMainTime);
  S().lastMainTime = t1;
  return FrameShare(t1 - t0) * 100.0f;
}
