// VornThread: registration, creation, stopping and suspension of the engine threads.
#include "engine/core/thread.h"

#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/thread_state.h"

namespace vorn_thread {

// The one state behind all the functions here, built on first use and so independent of the order
// in which globals are initialised.
State& S() {
  static State state;
  return state;
}

bool ValidIndex(int32_t index) { return index >= 0 && index < VornThread::kThreads; }

int64_t Now() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

// Closes no handles and takes no lock: callers close the handles first and hold the state's lock.
// Clearing the routine is what frees the slot for Register.
void ClearEntry(VornThreadEntry& e) {
  e.onStart = nullptr;
  e.onExit = nullptr;
  e.routine = nullptr;
  e.stackSize = 0;
  e.context = nullptr;
  e.running = 0;
  e.thread = nullptr;
  e.nextThread = nullptr;
  e.threadId = 0;
  e.nextThreadId = 0;
  e.semaphore = nullptr;
  e.nextSemaphore = nullptr;
  e.sliceStart = 0;
  e.handOff = 0;
  e.load = 0.0f;
  e.exists = 0;
  std::memset(e.name, 0, sizeof(e.name));
}

}  // namespace vorn_thread

using vorn_thread::S;
using vorn_thread::ValidIndex;

namespace {

// Keeps the low 32 bits, to fit the eight hex digits in the log.
uint32_t Hex(const void* handle) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
}

// Only forgets the entries; a thread still running would lose its handles, which is why Finalize
// aborts threads first.
void ClearAll() {
  vorn_thread::State& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  for (VornThreadEntry& e : s.entries) vorn_thread::ClearEntry(e);
  s.suspended = 0;
  s.mainLoad = 0.0f;
  s.lastMainTime = 0;
  s.shuttingDown = 0;
}

// Creates the entry's semaphore and thread and waits until the thread is inside Start. An entry
// whose thread cannot be created is left registered without one.
bool CreateEntryThread(int32_t index, bool newInRing) {
  VornThreadEntry& e = S().entries[index];
  {
    std::lock_guard<std::mutex> hold(S().lock);
    // Starts at 0, so a wait on it blocks until the baton arrives; the maximum of 1 keeps turns
    // from piling up. It is made before the thread, which may need it as soon as it runs.
    HANDLE semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    if (!semaphore) return false;
    e.semaphore = semaphore;
    DWORD id = 0;
    e.thread = CreateThread(nullptr, e.stackSize, e.routine, e.context, 0, &id);
    if (!e.thread) {
      // Undoes the semaphore, so the entry is back to registered without a thread and BootNew can
      // try it again.
      CloseHandle(semaphore);
      e.semaphore = nullptr;
      VornApp::Log("ERROR : スレッドの生成に失敗しました No.%02d [%s]\n", index, e.name);
      return false;
    }
    e.threadId = id;
    // Set only once both handles are valid, since SuspendAll, ResumeAll and the choice of the
    // first baton holder rely on it.
    e.exists = 1;
  }
  // The flag changes only the log layout and how the wait below yields: Sleep(0) for a thread
  // joining later, Sleep(1) during Boot.
  if (newInRing)
    VornApp::Log("■ Thread Boot [0x%08X] [0x%08X] [%s]\n", Hex(e.thread), e.threadId, e.name);
  else
    VornApp::Log("■ Thread Boot [%s] [0x%08X] [0x%08X]\n", e.name, Hex(e.thread), e.threadId);
  // A routine that ends without calling Start would never set the flag.
  while (!e.running && WaitForSingleObject(e.thread, 0) == WAIT_TIMEOUT) Sleep(newInRing ? 0 : 1);
  return true;
}

// Closes the handles of a thread that has ended and clears its entry.
void CloseEntry(VornThreadEntry& e) {
  // Call only after a wait has shown that the thread ended. The lock keeps SuspendAll and
  // ResumeAll from using a handle while it is being closed.
  std::lock_guard<std::mutex> hold(S().lock);
  CloseHandle(e.thread);
  if (e.semaphore) CloseHandle(e.semaphore);
  vorn_thread::ClearEntry(e);
}

}  // namespace

uint32_t VornThread::Initialize() {
  VornApp::Log("\n============================================== Initialize Thread\n");
  ClearAll();
  return 1;
}

void VornThread::Finalize() {
  VornApp::Log("\n============================================== Destroy Thread\n");
  // Abort does nothing for an entry registered without a thread; ClearAll then clears it.
  for (int32_t i = kThreads - 1; i >= 0; --i)
    if (S().entries[i].routine) Abort(i);
  ClearAll();
}

uint32_t VornThread::Register(int32_t index, VornThreadCallback onStart, VornThreadCallback onExit,
                              LPTHREAD_START_ROUTINE routine, void* context, uint32_t stackSize,
                              const char* name) {
  if (!ValidIndex(index) || !routine) return 0;
  VornThreadEntry& e = S().entries[index];
  std::lock_guard<std::mutex> hold(S().lock);
  // A routine marks the slot as taken, even if its thread was not created. Abort or AbortIfAlive
  // must clear it before it can be registered again.
  if (e.routine) {
    VornApp::Log("ERROR : このIDのスレッドはすでに存在します\n");
    return 0;
  }
  e.onStart = onStart;
  e.onExit = onExit;
  e.routine = routine;
  e.context = context;
  e.stackSize = stackSize;
  if (name)
    std::snprintf(e.name, sizeof(e.name), "%s", name);
  else
    std::snprintf(e.name, sizeof(e.name), "THREAD_%02d", index);
  VornApp::Log("■ Createw New Thread No.%02d / ", index);
  VornApp::Log("[0x%08X] [%uKB] [%s]\n", Hex(reinterpret_cast<const void*>(routine)),
               stackSize / 1024, e.name);
  return 1;
}

uint32_t VornThread::Boot() {
  S().suspended = 0;
  for (int32_t i = 0; i < kThreads; ++i)
    if (S().entries[i].routine) CreateEntryThread(i, false);
  // The ring is linked after all creations and before the first baton is released, so the first
  // hand-off already has a neighbour to go to.
  CreateList();
  VornApp::Log("■ Boot Thread System\n");
  // The baton starts at the lowest thread: at entry 0 when it exists; without one, a baton
  // given to entry 0 would reach nobody and every thread would wait for its first turn for ever.
  {
    std::lock_guard<std::mutex> hold(S().lock);
    for (const VornThreadEntry& e : S().entries) {
      if (!e.exists) continue;
      ReleaseSemaphore(e.semaphore, 1, nullptr);
      break;
    }
  }
  while (VornApp::Run()) {
  }
  // A suspended thread could not reach its end, and the unlimited wait in Abort would hang.
  if (S().suspended) ResumeAll();
  VornApp::Log("■ VornThread AllThread Abort\n");
  // Set before the aborts so that a thread polling inside Kill gives up and can end itself when
  // its own turn to be stopped comes.
  S().shuttingDown = 1;
  for (int32_t i = kThreads - 1; i >= 0; --i) Abort(i);
  return 1;
}

uint32_t VornThread::BootNew() {
  for (int32_t i = 0; i < kThreads; ++i) {
    const VornThreadEntry& e = S().entries[i];
    // Entries that already have a thread are passed over, so repeated calls are allowed. No
    // semaphore is released here: once Boot has started the baton, a second one would let two
    // threads run at once.
    if (e.routine && !e.thread) CreateEntryThread(i, true);
  }
  CreateList();
  return 1;
}

uint32_t VornThread::Abort(int32_t index) {
  if (!ValidIndex(index) || !S().entries[index].thread) return 0;
  VornThreadEntry& e = S().entries[index];
  VornApp::Log("■ Thread Abort No.%02d [0x%08X] [%s]\n", index, Hex(e.thread), e.name);
  // The request to end must come before the wait. A thread must not abort itself, as it would wait
  // for its own end for ever.
  e.running = 0;
  WaitForSingleObject(e.thread, INFINITE);
  CloseEntry(e);
  return 1;
}

uint32_t VornThread::AbortIfAlive(int32_t index) {
  if (!ValidIndex(index) || !S().entries[index].routine) return 0;
  // Abort returns 0 for an entry without a thread and leaves it registered, so the clear below is
  // what frees it. After a successful abort that clear changes nothing.
  Abort(index);
  std::lock_guard<std::mutex> hold(S().lock);
  vorn_thread::ClearEntry(S().entries[index]);
  return 1;
}

uint32_t VornThread::Kill(int32_t index, VornThreadPump pump) {
  if (!ValidIndex(index) || S().shuttingDown || !S().entries[index].thread) return 0;
  VornThreadEntry& e = S().entries[index];
  VornApp::Log("■ Thread Kill No.%02d [0x%08X] [%s]\n", index, Hex(e.thread), e.name);
  e.running = 0;
  // Polls with a zero timeout instead of blocking, so that the pump keeps running while the thread
  // winds down.
  while (WaitForSingleObject(e.thread, 0) == WAIT_TIMEOUT) {
    if (pump) pump();
    // Checked after the pump, which may itself have seen the program begin to close. The handles
    // stay open and the entry stays filled, for the abort loop in Boot to finish.
    if (S().shuttingDown) return 0;
    Sleep(0);
  }
  CloseEntry(e);
  if (pump) pump();
  return 1;
}

void VornThread::SuspendAll() {
  std::lock_guard<std::mutex> hold(S().lock);
  // Windows counts suspensions for each thread, so a second round would need a second resume; the
  // flag keeps it to one. Do not call this from an engine thread: it would suspend itself while
  // holding the lock.
  if (S().suspended) return;
  for (VornThreadEntry& e : S().entries)
    if (e.exists && e.thread) SuspendThread(e.thread);
  S().suspended = 1;
}

void VornThread::ResumeAll() {
  std::lock_guard<std::mutex> hold(S().lock);
  // Resumes only what SuspendAll held. A thread created in between was not suspended, and
  // ResumeThread leaves it running.
  if (!S().suspended) return;
  for (VornThreadEntry& e : S().entries)
    if (e.exists && e.thread) ResumeThread(e.thread);
  S().suspended = 0;
}
