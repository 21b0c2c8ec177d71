// What the device module asks of the texture and surface modules: the Direct3D texture behind
// an engine texture, the depth buffer, and the texel offset of 2D drawing.
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

namespace vorn_graphics {

IDirect3DBaseTexture8* DeviceTextureOf(VornTexture* texture) {
  return texture ? texture->GetTexture() : nullptr;
}

void RestoreDepthBuffer(VornSurface* surface) {
  if (surface) surface->SetDepthBuffer();
}

void SetTexelOffset(float offset) { VornTexture::SetTexelOffset(offset); }

}  // namespace vorn_graphics
