// Where the device module reaches into the modules above it: the device-loss and reset walks
// of the modules that hold video memory, the Direct3D texture behind an engine texture, the
// depth buffer, the texel offset of 2D drawing and the 3D layer's view-projection matrix.
//
// Every module's walk is also recorded as a step, in the order the modules are called. The
// sprite and 3D modules' walks and the camera's matrix are still their modules' stand-ins, which
// record their own step and answer as for an empty module.
#include "engine/core/app_trace.h"
#include "engine/core/matrix.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/scene/camera.h"
#include "engine/scene/model.h"
#include "engine/scene/perticle.h"
#include "engine/scene/primitive3d.h"
#include "engine/scene/scene.h"
#include "engine/sprite/list_sprite.h"
#include "engine/sprite/primitive.h"
#include "engine/sprite/sprite.h"

namespace vorn_graphics {

void ReleaseDeviceObjects() {
  VornTrace::Step("VornSurface::OnLostDeviceAll");
  VornSurface::OnLostDeviceAll();
  VornTrace::Step("VornTexture::OnLostDeviceAll");
  VornTexture::OnLostDeviceAll();
  VornSprite::OnLostDeviceAll();
  VornListSprite::OnLostDeviceAll();
  VornPrimitive::OnLostDeviceAll();
  VornPrimitive3D::OnLostDeviceAll();
  VornPerticle::OnLostDeviceAll();
  VornModel::OnLostDeviceAll();
  VornScene::OnLostDeviceAll();
}

void RebuildDeviceObjects() {
  // A reset after a display-mode change may have changed the back buffer's size.
  VornEffect::Initialize();
  VornTrace::Step("VornSurface::OnResetDeviceAll");
  VornSurface::OnResetDeviceAll();
  VornTrace::Step("VornTexture::OnResetDeviceAll");
  VornTexture::OnResetDeviceAll();
  VornSprite::OnResetDeviceAll();
  VornListSprite::OnResetDeviceAll();
  VornPrimitive::OnResetDeviceAll();
  VornPrimitive3D::OnResetDeviceAll();
  VornPerticle::OnResetDeviceAll();
  VornModel::OnResetDeviceAll();
  VornScene::OnResetDeviceAll();
  VornCamera::OnResetDeviceAll();
}

IDirect3DBaseTexture8* DeviceTextureOf(VornTexture* texture) {
  return texture ? texture->GetTexture() : nullptr;
}

void RestoreDepthBuffer(VornSurface* surface) {
  if (surface) surface->SetDepthBuffer();
}

void SetTexelOffset(float offset) { VornTexture::SetTexelOffset(offset); }

void GetViewProjection(VornMatrix* out) { VornCamera::GetViewProjection(out); }

}  // namespace vorn_graphics
