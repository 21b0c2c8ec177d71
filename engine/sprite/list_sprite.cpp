#include "engine/sprite/list_sprite.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornListSprite::Initialize() { VornTrace::Hit("VornListSprite::Initialize"); }
void VornListSprite::Finalize() { VornTrace::Hit("VornListSprite::Finalize"); }
void VornListSprite::OnLostDeviceAll() { VornTrace::Hit("VornListSprite::OnLostDeviceAll"); }
void VornListSprite::OnResetDeviceAll() { VornTrace::Hit("VornListSprite::OnResetDeviceAll"); }
