// VornThread: the optional thread mode (option bit 0x100). Up to 16 engine threads run strictly
// one at a time, handing a baton round a ring of semaphores, while the main thread pumps
// messages.
//
// A thread's routine calls Start(index) once, then loops on Switch(index) (which hands the baton
// on and waits for it to come back) until that returns 0, then calls Exit(index). A thread must
// call Switch regularly, or every other starves; Abort and Finalize wait for a thread without
// limit, so it must leave its loop once Switch returns 0.
//
// Indices are 0-15; every operation refuses any other (GetLoad takes a negative index for the
// main thread).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32.h"

typedef void (*VornThreadCallback)(void* context);
// Called by Kill while it waits for a thread to end (it runs the caller's message pump).
typedef void (*VornThreadPump)();

struct VornThreadEntry {
  VornThreadCallback onStart;
  VornThreadCallback onExit;
  LPTHREAD_START_ROUTINE routine;  // set: registered
  uint32_t stackSize;
  void* context;
  std::atomic<uint32_t> running;  // 1 while the thread may go on; cleared to ask it to end
  HANDLE thread;
  HANDLE nextThread;
  DWORD threadId;
  DWORD nextThreadId;
  HANDLE semaphore;  // the baton's stop at this thread (0 or 1)
  HANDLE nextSemaphore;
  int64_t sliceStart;  // performance-counter ticks
  int64_t handOff;
  std::atomic<float> load;       // share of a frame the last slice took
  std::atomic<uint32_t> exists;  // from creation until the thread exits
  char name[256];
};

class VornThread {
 public:
  static constexpr int32_t kThreads = 16;
  static constexpr uint32_t kNameSize = 256;

  // Thread mode's start and stop, in place of the module start-up. Finalize stops every thread
  // (15 down to 0) and clears the module.
  static uint32_t Initialize();
  static void Finalize();

  // Fills entry `index`; fails (0) for an index outside 0-15, a null routine, or an entry that
  // already has one (logged). A null name becomes "THREAD_%02d"; names are cut to 255 bytes.
  static uint32_t Register(int32_t index, VornThreadCallback onStart, VornThreadCallback onExit,
                           LPTHREAD_START_ROUTINE routine, void* context, uint32_t stackSize,
                           const char* name);
  // Creates every registered thread, gives thread 0's slot the baton first, runs the message
  // pump until it ends, then stops every thread. Returns 1.
  static uint32_t Boot();
  // Creates the registered entries that have no thread yet and links them into the ring.
  static uint32_t BootNew();

  // Called by the thread itself.
  static void Start(int32_t index);
  static uint32_t Switch(int32_t index);
  static void Exit(int32_t index);

  // Stops the entry's thread (waiting for it without limit) and clears the entry; 0 when it has
  // no thread. AbortIfAlive also clears a registered entry that has none.
  static uint32_t Abort(int32_t index);
  static uint32_t AbortIfAlive(int32_t index);
  // Asks the thread to end and polls until it has, calling `pump` between polls and once after;
  // 0 without a thread, while shutting down, or when shutdown starts meanwhile.
  static uint32_t Kill(int32_t index, VornThreadPump pump);

  static uint32_t IsAlive(int32_t index);
  // Percent of a frame the thread's last slice took; a negative index gives the main thread's.
  static float GetLoad(int32_t index);
  // Frame sync (VornApp::SyncFrame) measured: the main thread's load is the time since the last
  // call's end; returns the percent of a frame the sync itself took.
  static float UpdateMainLoad();

  // Hold every existing thread / let them go on (deactivation, display-mode change).
  static void SuspendAll();
  static void ResumeAll();

  // Links every existing entry to the next existing one (wrapping; one alone links to itself).
  static void CreateList();
};
