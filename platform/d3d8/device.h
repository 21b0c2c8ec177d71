// The software Direct3D 8 device: state, resources, presentation and device loss.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "platform/d3d8.h"
#include "raster.h"

namespace d3d8dev {

class Direct3D;
class Surface;
class Texture;
class BufferCore;
class VertexBuffer;
class IndexBuffer;
struct VertexShaders;
struct PixelShaders;

enum class Cooperative { Usable, Lost };

constexpr DWORD kRenderStateCount = d3d8raster::kRenderStateCount;
constexpr DWORD kStageCount = d3d8raster::kStageCount;
constexpr DWORD kStageStateCount = d3d8raster::kStageStateCount;

class Device final : public IDirect3DDevice8 {
 public:
  // Validates and completes the parameters; the result is D3D_OK or the failure of creation.
  static HRESULT Create(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                        D3DPRESENT_PARAMETERS* parameters, Device** out);

  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT TestCooperativeLevel() override;
  UINT GetAvailableTextureMem() override;
  HRESULT ResourceManagerDiscardBytes(DWORD bytes) override;
  HRESULT GetDirect3D(IDirect3D8** direct3d) override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride,
                  const void* dirtyRegion) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) override;
  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                             D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                             IDirect3DSurface8** surface) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multiSample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                             IDirect3DSurface8** surface) override;
  HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                    IDirect3DSurface8* dest, const POINT* destPoints) override;
  HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) override;
  HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget,
                          IDirect3DSurface8* depthStencil) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** surface) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
  HRESULT SetClipPlane(DWORD index, const float* plane) override;
  HRESULT GetClipPlane(DWORD index, float* plane) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;
  HRESULT GetViewport(D3DVIEWPORT8* viewport) override;
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                          UINT stride) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                               UINT startIndex, UINT primitiveCount) override;
  HRESULT SetVertexShader(DWORD handle) override;
  HRESULT GetVertexShader(DWORD* handle) override;
  HRESULT SetPixelShader(DWORD handle) override;
  HRESULT GetPixelShader(DWORD* handle) override;
  HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                             DWORD usage) override;
  HRESULT DeleteVertexShader(DWORD handle) override;
  HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
  HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
  HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) override;
  HRESULT DeletePixelShader(DWORD handle) override;

  // Resource bookkeeping (under D3D8Lock): every texture and every surface that is not a texture
  // level registers itself for its lifetime.
  void Register(Surface* surface);
  void Unregister(Surface* surface);
  void Register(Texture* texture);
  void Unregister(Texture* texture);
  void Register(BufferCore* buffer);
  void Unregister(BufferCore* buffer);

  // Device loss: by a test, or by the focus of a full-screen device's window.
  void Lose(bool heldByTest, bool heldByWindow);
  void ReleaseTestHold() { heldByTest_ = false; }
  void WindowStateChanged(HWND hwnd);
  // Pixel storage of the surfaces released while the device is lost (the program's default-pool
  // objects, the swap chain) is kept for the surfaces made again after the reset, which take it
  // zeroed like new memory; what is left is let go at the first frame presented after the reset.
  std::vector<uint8_t> TakeStorage(size_t bytes);
  void KeepStorage(std::vector<uint8_t>&& storage);
  size_t KeptStorageBytes() const { return keptBytes_; }
  HWND Window() const { return window_; }
  bool Windowed() const { return params_.Windowed != FALSE; }

 private:
  Device(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior);
  ~Device() override;

  // Checks present parameters against the adapter and fills in the defaults; D3D_OK or
  // D3DERR_INVALIDCALL. `fullscreenMode` receives the display mode of a full-screen request.
  HRESULT CompleteParameters(D3DPRESENT_PARAMETERS* parameters,
                             D3DDISPLAYMODE* fullscreenMode) const;
  // Builds the swap chain and the default state for completed parameters.
  void BuildSwapChain(const D3DPRESENT_PARAMETERS& parameters,
                      const D3DDISPLAYMODE& fullscreenMode);
  void DropSwapChain();
  void SetDefaultStates();
  void SetTarget(Surface* renderTarget);
  void SetDepth(Surface* depth);
  void BindTexture(DWORD stage, Texture* texture);
  UINT TextureMemoryUsed() const;
  void SetFullscreenDisplay(bool fullscreen, const D3DDISPLAYMODE& mode);
  bool DefaultPoolInUse() const;
  void ReloadManaged();
  void DestroyIfUnused();
  void BindStream(VertexBuffer* buffer);
  void BindIndices(IndexBuffer* buffer);
  // The end of every draw call once its arguments passed: `vertexCount` vertices, `stride`
  // bytes apart, in the order the primitives consume them. Recorded and rasterized.
  void DrawVertices(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride,
                    UINT vertexCount, bool buffered);

  Direct3D* direct3d_;
  D3DDEVTYPE type_;
  HWND focusWindow_;
  DWORD behavior_;
  HWND window_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
  D3DCAPS8 caps_{};

  ULONG refs_ = 1;
  std::unordered_set<Surface*> surfaces_;
  std::unordered_set<Texture*> textures_;
  std::unordered_set<BufferCore*> buffers_;
  bool releasing_ = false;

  Cooperative cooperative_ = Cooperative::Usable;
  bool heldByTest_ = false;
  bool heldByWindow_ = false;
  std::vector<std::vector<uint8_t>> keptStorage_;
  size_t keptBytes_ = 0;

  Surface* backBuffer_ = nullptr;
  Surface* autoDepth_ = nullptr;
  Surface* renderTarget_ = nullptr;
  Surface* depth_ = nullptr;
  Texture* stageTextures_[kStageCount] = {};
  VertexBuffer* stream_ = nullptr;
  UINT streamStride_ = 0;
  IndexBuffer* indices_ = nullptr;
  UINT baseVertex_ = 0;
  std::vector<uint8_t> gathered_;  // the vertices of an indexed draw, in index order
  // Render states, stage states and viewport; textures and depth are filled in per draw.
  d3d8raster::DrawState state_{};
  // Every change of state_ (or of the vertex format) gives it a new generation, so the
  // rasterizer keeps its compiled pipeline between draws without comparing states.
  void StateChanged() { state_.generation = d3d8raster::NextGeneration(); }
  DWORD vertexShader_ = 0;
  // Vertex shaders by handle, their constant registers, and the draw of a shader's vertices
  // (device_shader.cpp).
  std::shared_ptr<VertexShaders> vertexShaders_;
  void DrawShaded(const d3d8raster::Target& target, D3DPRIMITIVETYPE type, UINT primitiveCount,
                  const void* vertices, UINT stride, UINT vertexCount);
  DWORD pixelShader_ = 0;
  // Pixel shaders by handle (device_pshader.cpp) and c0-c7, which outlive shader changes and
  // Reset (SetDefaultStates puts them back into state_).
  std::shared_ptr<PixelShaders> pixelShaders_;
  float pixelConstants_[8][4] = {};
  D3DMATRIX transforms_[512] = {};
  bool inScene_ = false;
  bool fullscreenShown_ = false;  // this device holds the display in full screen
};

// Vertices a draw of `count` primitives of the type reads; 0 for an unknown type or no primitive.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT count);

// The device behind an interface pointer of this layer, or null.
Surface* AsSurface(IDirect3DSurface8* surface);
Texture* AsTexture(IDirect3DBaseTexture8* texture);

}  // namespace d3d8dev
