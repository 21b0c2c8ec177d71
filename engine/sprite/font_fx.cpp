#include "engine/sprite/font_fx.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornFontFx::Initialize() { VornTrace::Hit("VornFontFx::Initialize"); }
void VornFontFx::Finalize() { VornTrace::Hit("VornFontFx::Finalize"); }
