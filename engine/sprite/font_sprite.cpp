#include "engine/sprite/font_sprite.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornFontSprite::Initialize() { VornTrace::Hit("VornFontSprite::Initialize"); }
void VornFontSprite::Finalize() { VornTrace::Hit("VornFontSprite::Finalize"); }
