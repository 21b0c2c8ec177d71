#include "engine/sprite/list_sprite.h"

#include "engine/core/app_trace.h"

// Stand-ins until the module is built: each notes its call and does nothing else.
void VornListSprite::Initialize() { vorn_trace::Hit("VornListSprite::Initialize"); }
void VornListSprite::Finalize() { vorn_trace::Hit("VornListSprite::Finalize"); }
void VornListSprite::OnLostDeviceAll() { vorn_trace::Hit("VornListSprite::OnLostDeviceAll"); }
void VornListSprite::OnResetDeviceAll() { vorn_trace::Hit("VornListSprite::OnResetDeviceAll"); }
