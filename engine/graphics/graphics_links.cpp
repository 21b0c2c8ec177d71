// Where the device module reaches into the modules above it: the device-loss and reset walks
// of the modules that hold video memory, the Direct3D texture behind an engine texture, the
// depth buffer, the texel offset of 2D drawing and the 3D layer's view-projection matrix.
//
// Every module's walk is also recorded as a step, in the order the modules are called. The
// sprite and 3D modules do not have these operations yet: until each lands, its walk is only
// that step, and the camera link answers as for an empty module.
#include "engine/core/app_trace.h"
#include "engine/core/matrix.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

namespace vorn_graphics {

void ReleaseDeviceObjects() {
  VornTrace::Step("VornSurface::OnLostDeviceAll");
  VornSurface::OnLostDeviceAll();
  VornTrace::Step("VornTexture::OnLostDeviceAll");
  VornTexture::OnLostDeviceAll();
  VornTrace::Step("VornSprite::OnLostDeviceAll");
  VornTrace::Step("VornListSprite::OnLostDeviceAll");
  VornTrace::Step("VornPrimitive::OnLostDeviceAll");
  VornTrace::Step("VornPrimitive3D::OnLostDeviceAll");
  VornTrace::Step("VornPerticle::OnLostDeviceAll");
  VornTrace::Step("VornModel::OnLostDeviceAll");
  VornTrace::Step("VornScene::OnLostDeviceAll");
}

void RebuildDeviceObjects() {
  // A reset after a display-mode change may have changed the back buffer's size.
  VornEffect::Initialize();
  VornTrace::Step("VornSurface::OnResetDeviceAll");
  VornSurface::OnResetDeviceAll();
  VornTrace::Step("VornTexture::OnResetDeviceAll");
  VornTexture::OnResetDeviceAll();
  VornTrace::Step("VornSprite::OnResetDeviceAll");
  VornTrace::Step("VornListSprite::OnResetDeviceAll");
  VornTrace::Step("VornPrimitive::OnResetDeviceAll");
  VornTrace::Step("VornPrimitive3D::OnResetDeviceAll");
  VornTrace::Step("VornPerticle::OnResetDeviceAll");
  VornTrace::Step("VornModel::OnResetDeviceAll");
  VornTrace::Step("VornScene::OnResetDeviceAll");
  VornTrace::Step("VornCamera::OnResetDeviceAll");
}

IDirect3DBaseTexture8* DeviceTextureOf(VornTexture* texture) {
  return texture ? texture->GetTexture() : nullptr;
}

void RestoreDepthBuffer(VornSurface* surface) {
  if (surface) surface->SetDepthBuffer();
}

void SetTexelOffset(float offset) { VornTexture::SetTexelOffset(offset); }

// VornCamera::GetViewProjection once cameras exist: no camera, no transform.
void GetViewProjection(VornMatrix* out) { out->Identity(); }

}  // namespace vorn_graphics
