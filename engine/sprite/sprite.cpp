#include "engine/sprite/sprite.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornSprite::Initialize() { VornTrace::Hit("VornSprite::Initialize"); }
void VornSprite::Finalize() { VornTrace::Hit("VornSprite::Finalize"); }
void VornSprite::OnLostDeviceAll() { VornTrace::Hit("VornSprite::OnLostDeviceAll"); }
void VornSprite::OnResetDeviceAll() { VornTrace::Hit("VornSprite::OnResetDeviceAll"); }
