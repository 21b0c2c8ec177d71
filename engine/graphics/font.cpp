#include "engine/graphics/font.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornFont::Initialize() { VornTrace::Hit("VornFont::Initialize"); }
void VornFont::Finalize() { VornTrace::Hit("VornFont::Finalize"); }
