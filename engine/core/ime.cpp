#include "engine/core/ime.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
uint32_t VornIME::Initialize() {
  VornTrace::Hit("VornIME::Initialize");
  return 1;
}
void VornIME::Finalize() { VornTrace::Hit("VornIME::Finalize"); }
void VornIME::OnChar(int32_t character) { VornTrace::Value("VornIME::OnChar", character); }
