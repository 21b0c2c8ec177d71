#include "engine/sprite/sheet.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornSheet::Initialize() { VornTrace::Hit("VornSheet::Initialize"); }
void VornSheet::Finalize() { VornTrace::Hit("VornSheet::Finalize"); }
