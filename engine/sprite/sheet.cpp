#include "engine/sprite/sheet.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornSheet::Initialize() { vorn_trace::Hit("VornSheet::Initialize"); }
void VornSheet::Finalize() { vorn_trace::Hit("VornSheet::Finalize"); }
