#include "engine/core/thread.h"

#include "engine/core/app_trace.h"

// Stand-ins until the thread system is built: no thread exists, so there is nothing to hold.
uint32_t VornThread::Initialize() {
  VornTrace::Hit("VornThread::Initialize");
  return 1;
}
void VornThread::Finalize() { VornTrace::Hit("VornThread::Finalize"); }
void VornThread::SuspendAll() { VornTrace::Hit("VornThread::SuspendAll"); }
void VornThread::ResumeAll() { VornTrace::Hit("VornThread::ResumeAll"); }
