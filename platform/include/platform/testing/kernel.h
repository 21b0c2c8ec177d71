// Test controls of threads, named mutexes and message boxes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform::testing {

// Named mutexes keep their lock files in this folder instead of the session's runtime folder,
// so that tests running side by side never see each other's mutexes. nullptr or "" returns to
// the default. Affects mutexes created afterwards. Also inherited by child processes started
// afterwards (through the environment variable HALVORINTH_MUTEX_DIR).
void SetMutexNamespace(const char* folder);

// Makes the next `count` CreateThread calls fail (ERROR_NOT_ENOUGH_MEMORY); 0 ends it.
void FailThreadCreations(int count);

// Makes the next VirtualAlloc fail (ERROR_NOT_ENOUGH_MEMORY); calls add up.
void FailNextVirtualAlloc();
// Page allocations of VirtualAlloc not yet freed.
std::size_t LiveVirtualAllocations();

// Kernel handles open in this process (threads, events, semaphores, mutexes and any other
// kind): lets a test see that an operation closes what it opens.
std::size_t OpenKernelHandleCount();

// A message box as MessageBoxA was called: caption and text as the caller's Shift-JIS bytes
// (a null caption is recorded as "Error").
struct CapturedMessageBox {
  std::string caption;
  std::string text;
  UINT type = 0;
};

// While an instance lives, message boxes are recorded instead of shown (they still go to
// stderr) and answered from the queued answers in order; once those run out, by the box's
// default button. Instances do not nest.
class MessageBoxCapture {
 public:
  MessageBoxCapture();
  ~MessageBoxCapture();
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  // The answer (IDOK, IDYES, ...) of the next box not yet answered.
  void QueueAnswer(int button);
  std::vector<CapturedMessageBox> Boxes() const;
};

}  // namespace platform::testing
