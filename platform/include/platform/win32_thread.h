// Threads, waits and synchronisation objects: events, semaphores, mutexes (a named mutex is
// shared with other processes) and critical sections.
//
// Every kernel object (thread, event, semaphore, mutex) is reached through a HANDLE and closed
// with CloseHandle. Closing the last handle of a running thread leaves the thread running.
//
// Suspension is cooperative: SuspendThread marks the thread, which then stops at its next
// wait (WaitForSingleObject, WaitForMultipleObjects) or at platform::ThreadCheckPoint, and goes
// on once ResumeThread has brought its count back to 0; a thread that suspends itself stops at
// once. A suspended thread in a wait does not take the object it waits for, so another waiter
// can. CREATE_SUSPENDED holds the thread before its routine starts.
//
// Timed waits run on the real clock (CLOCK_MONOTONIC), never on the tests' virtual clock.
#pragma once

#include "platform/win32_types.h"

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u
#define MAXIMUM_WAIT_OBJECTS 64u

// Error codes of GetLastError set by these functions.
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L

// CreateThread flags.
#define CREATE_SUSPENDED 0x00000004u
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000u

// A stack size of 0 gives the system's default stack; any other size is rounded up to whole
// 64 KiB and to at least 1 MiB (the smallest stack a thread gets on the original platform).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                    LPTHREAD_START_ROUTINE routine, LPVOID parameter, DWORD flags,
                    LPDWORD thread_id);
// The exit code of an ended thread, STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exit_code);
// Both return the previous suspend count, or (DWORD)-1 for a handle that is not a thread.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
// Unique within the process for the life of the process, never 0. CreateThread reports the
// same id through thread_id.
DWORD GetCurrentThreadId(void);

// Closes a handle of any kernel object (and of other handle kinds registered by the platform).
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE object);

// Threads are signalled once they have ended; events while set; semaphores while their count is
// above 0; mutexes while no other thread owns them. A wait that is satisfied takes the object:
// an auto-reset event is reset, a semaphore count drops by one, a mutex becomes owned.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// count is 1 to MAXIMUM_WAIT_OBJECTS. Waiting for any returns WAIT_OBJECT_0 + the lowest index
// that is signalled and takes only that object; waiting for all takes every object at once.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL wait_all, DWORD milliseconds);

// Named events and semaphores are not shared between processes; a name is accepted and ignored.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// 0 <= initial_count <= maximum_count, maximum_count > 0. ReleaseSemaphore fails (and changes
// nothing) when the count would exceed the maximum.
HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES attributes, LONG initial_count, LONG maximum_count,
                        LPCSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG release_count, LPLONG previous_count);

// A mutex is owned recursively by one thread. A named mutex is also one per user session across
// processes (a lock file under $XDG_RUNTIME_DIR, else the temporary folder): a second process
// that waits on it gets WAIT_TIMEOUT until the owner releases it or ends. Creating a name this
// process already has returns a new handle of the same mutex and sets ERROR_ALREADY_EXISTS.
// A mutex whose owner thread ends stays owned (no abandonment is reported).
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name);
// FALSE unless the calling thread owns the mutex.
BOOL ReleaseMutex(HANDLE mutex);

inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                          LPCSTR name) {
  return CreateEventA(attributes, manual_reset, initial_state, name);
}
inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial_count,
                              LONG maximum_count, LPCSTR name) {
  return CreateSemaphoreA(attributes, initial_count, maximum_count, name);
}
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name) {
  return CreateMutexA(attributes, initial_owner, name);
}

// A recursive lock the engine embeds in its own objects. Plain data: only the functions below
// touch it; it needs InitializeCriticalSection before use and DeleteCriticalSection after.
typedef struct _RTL_CRITICAL_SECTION {
  alignas(16) unsigned char Opaque[64];
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
// Must be called by the thread that entered, once per enter.
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

namespace platform {

// A point where a thread suspended by SuspendThread stops until it is resumed. Waits call it;
// long-running loops that never wait may call it too. Does nothing on threads that were not
// started by CreateThread.
void ThreadCheckPoint();

}  // namespace platform
