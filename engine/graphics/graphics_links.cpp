// Where the device module reaches into the modules above it: the device-loss and reset walks
// of the modules that hold video memory, the Direct3D texture behind an engine texture, the
// depth buffer, the texel offset of 2D drawing and the 3D layer's view-projection matrix.
//
// The texture, surface, sprite and 3D modules do not have these operations yet: until each
// lands, its walk is recorded as a step (in the order the modules must be called) and the
// other links answer as for an empty module.
#include "engine/core/app_trace.h"
#include "engine/core/matrix.h"
#include "engine/graphics/graphics_internal.h"

namespace vorn_graphics {

void ReleaseDeviceObjects() {
  VornTrace::Step("VornSurface::OnLostDeviceAll");
  VornTrace::Step("VornTexture::OnLostDeviceAll");
  VornTrace::Step("VornSprite::OnLostDeviceAll");
  VornTrace::Step("VornListSprite::OnLostDeviceAll");
  VornTrace::Step("VornPrimitive::OnLostDeviceAll");
  VornTrace::Step("VornPrimitive3D::OnLostDeviceAll");
  VornTrace::Step("VornPerticle::OnLostDeviceAll");
  VornTrace::Step("VornModel::OnLostDeviceAll");
  VornTrace::Step("VornScene::OnLostDeviceAll");
}

void RebuildDeviceObjects() {
  VornTrace::Step("VornSurface::OnResetDeviceAll");
  VornTrace::Step("VornTexture::OnResetDeviceAll");
  VornTrace::Step("VornSprite::OnResetDeviceAll");
  VornTrace::Step("VornListSprite::OnResetDeviceAll");
  VornTrace::Step("VornPrimitive::OnResetDeviceAll");
  VornTrace::Step("VornPrimitive3D::OnResetDeviceAll");
  VornTrace::Step("VornPerticle::OnResetDeviceAll");
  VornTrace::Step("VornModel::OnResetDeviceAll");
  VornTrace::Step("VornScene::OnResetDeviceAll");
  VornTrace::Step("VornCamera::OnResetDeviceAll");
}

// VornTexture::GetTexture once textures exist.
IDirect3DBaseTexture8* DeviceTextureOf(VornTexture*) { return nullptr; }

// VornSurface::SetDepthBuffer once surfaces exist.
void RestoreDepthBuffer(VornSurface*) { VornTrace::Hit("VornSurface::SetDepthBuffer"); }

// VornTexture::SetTexelOffset once textures exist.
void SetTexelOffset(float) { VornTrace::Hit("VornTexture::SetTexelOffset"); }

// VornCamera::GetViewProjection once cameras exist: no camera, no transform.
void GetViewProjection(VornMatrix* out) { out->Identity(); }

}  // namespace vorn_graphics
