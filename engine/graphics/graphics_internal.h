// The device module's process-wide state, shared by its source files only.
#pragma once

#include <cstdint>

#include "engine/graphics/graphics.h"

namespace vorn_graphics {

struct Requests {
  uint32_t softwareEmulation = 0;
  uint32_t screen32 = 0;
  uint32_t texture32 = 0;
  uint32_t vsync = 0;
  int32_t textureStages = 0;
  uint32_t strictStages = 0;
  uint32_t pixelShader = 0;
};

// The copied device capabilities.
struct Caps {
  uint32_t hwRasterization = 0;
  uint32_t hwTnL = 0;
  uint32_t pureDevice = 0;
  uint32_t wBuffer = 0;
  uint32_t anisotropy = 0;
  uint32_t maxTextureWidth = 0;
  uint32_t maxTextureHeight = 0;
  uint32_t maxTextureBlendStages = 0;
  uint32_t maxSimultaneousTextures = 0;
  uint32_t maxPrimitiveCount = 0;
  uint32_t maxVertexIndex = 0;
  float maxPointSize = 0.0f;
  uint32_t maxActiveLights = 0;
  uint32_t pixelShaderVersion = 0;
  uint32_t vertexShaderVersion = 0;
  uint32_t maxVertexShaderConst = 0;
  uint32_t maxVertexBlendMatrixIndex = 0;
  uint32_t blendOp = 0;
  uint32_t nonPow2 = 0;
  uint32_t nonSquare = 0;
  uint32_t mipmap = 0;
  uint32_t cubeMap = 0;
  uint32_t volumeMap = 0;
};

// What the cache last sent; kUnset marks a slot whose device value is unknown.
struct RenderStateBlock {
  VornSurface* depthSurface = nullptr;
  VornTexture* textures[VornGraphics::kStageCount] = {};
  uint32_t renderStates[VornGraphics::kStateCount] = {};
  uint32_t stageStates[VornGraphics::kStageCount][VornGraphics::kStateCount] = {};
};

struct State {
  HMODULE library = nullptr;
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = nullptr;

  Requests requests;
  uint32_t requiredPixelShader = 0;
  uint32_t requiredVertexShader = 0;

  D3DFORMAT desktopFormat = D3DFMT_UNKNOWN;
  D3DFORMAT screenFormat = D3DFMT_UNKNOWN;
  D3DFORMAT fullScreen16 = D3DFMT_UNKNOWN;
  D3DFORMAT fullScreen32 = D3DFMT_UNKNOWN;
  D3DFORMAT normalFormat = D3DFMT_UNKNOWN;
  D3DFORMAT alphaFormat = D3DFMT_UNKNOWN;
  D3DFORMAT fullColorFormat = D3DFMT_UNKNOWN;

  Caps caps;
  uint32_t shaderMatrices = 23;
  uint32_t deviceMode = kVornDeviceSoftwareTnL;
  uint32_t softwareVertexProcessing = 1;
  D3DPRESENT_PARAMETERS present = {};

  int32_t videoMemory = 0;
  int32_t videoMemoryPeak = 0;

  // Set once the device-loss walk has released the modules' video-memory objects; cleared by
  // the reset that rebuilds them. A device that stays lost is walked only once.
  bool objectsReleased = false;

  RenderStateBlock cache;
  D3DVIEWPORT8 viewport = {0, 0, 0, 0, 0.0f, 1.0f};
  uint32_t lastVertexFormat = 0;
  float fogStart = 0.0f;
  float fogEnd = 0.0f;

  uint32_t backBufferLocked = 0;
  void* backBufferBits = nullptr;
  int32_t backBufferPitch = 0;
};

State& S();

// Copies the device caps into the state and derives the shader matrix count.
void CopyCaps(const D3DCAPS8& caps);
// Marks every cached slot unset and forgets the cached textures.
void ClearCache();

// The walks of every module that holds video memory, in their loss and reset orders, and the 3D
// layer's view-projection matrix: the application frame, which knows the modules above this
// one, supplies them (engine/app).
void ReleaseDeviceObjects();
void RebuildDeviceObjects();
void GetViewProjection(VornMatrix* out);
// The texture and surface modules' parts the device needs (texture_surface_links.cpp).
IDirect3DBaseTexture8* DeviceTextureOf(VornTexture* texture);
void RestoreDepthBuffer(VornSurface* surface);
void SetTexelOffset(float offset);

}  // namespace vorn_graphics
