#include "engine/graphics/texture.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornTexture::Initialize() { VornTrace::Hit("VornTexture::Initialize"); }
void VornTexture::Finalize() { VornTrace::Hit("VornTexture::Finalize"); }
