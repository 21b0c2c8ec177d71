// VornGraphics: the program's one Direct3D 8 device. It loads "D3D8.DLL", examines the adapter,
// chooses the back-buffer and texture formats, creates the device and brings it back after a
// loss; it keeps a cache of the render states so that repeated settings cost nothing and can be
// sent again after a reset; it holds the scene calls, back-buffer access and screenshots, the
// format and error tables and the geometry helpers the picture and 3D modules share.
//
// Main thread only. Files: graphics.cpp (requests, getters, start and stop),
// graphics_adapter.cpp (adapter and device creation), graphics_restore.cpp (recovery),
// graphics_state.cpp (state cache), graphics_scene.cpp (viewport, scene, present),
// format.cpp, geometry.cpp, pixel_buffer.cpp, backbuffer.cpp, screenshot.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/geometry.h"
#include "engine/graphics/pixel_buffer.h"
#include "platform/d3d8.h"
#include "platform/d3dx8math.h"

class VornMatrix;
class VornVector;
class VornTexture;
class VornSurface;

// Blend modes, mapped onto D3DRS_SRCBLEND / D3DRS_DESTBLEND (3 is drawn with invert passes).
typedef uint32_t VornBlendType;
enum : uint32_t {
  kVornBlendNone = 0,
  kVornBlendNormal = 1,
  kVornBlendAdd = 2,
  kVornBlendSub = 3,
  kVornBlendMul = 4,
  kVornBlendOneOne = 5,
  kVornBlendBright = 6,
  kVornBlendReverse = 7,
};

// Device modes, best first.
enum : uint32_t {
  kVornDevicePure = 0,
  kVornDeviceHardwareTnL = 1,
  kVornDeviceSoftwareTnL = 2,
  kVornDeviceReference = 3,
};

class VornGraphics {
 public:
  static constexpr uint32_t kStateCount = 256;  // cached render states and stage-state types
  static constexpr uint32_t kStageCount = 4;    // cached texture stages
  static constexpr uint32_t kUnset = 0xFFFFFFFFu;
  static constexpr int kResetTries = 10;

  // Module start and stop (started first of the graphics modules). Initialize: 1 when the
  // device is up, 0 when it cannot be started (the program then ends).
  static uint32_t Initialize();
  static void Finalize();
  // Brings the device back: modeChange 0 after a failed present, 1 after a switch between
  // windowed and full-screen display (always resets). While the device is lost and cannot be
  // reset yet it does nothing; the next present tries again. Ten failed resets in a row end
  // the program through VornApp::Exit.
  static void RestoreDevice(uint32_t modeChange);

  // Requests, set before Initialize; never cleared (ResetState aside). The 32-bit texture
  // request is read by the texture-format getters at every call.
  static void SetSoftwareEmulation();
  static void SetUse32BitScreen();
  static void SetUse32BitTexture();
  static void SetVSync();
  static void SetTextureStageRequirement(int32_t stages, uint32_t strict);
  static void SetUsePixelShader();

  static IDirect3DDevice8* GetDevice();
  static IDirect3D8* GetDirect3D();
  static D3DFORMAT GetBackBufferFormat();
  static uint32_t GetBackBufferWidth();
  static uint32_t GetBackBufferHeight();
  static D3DFORMAT GetNormalTextureFormat();
  static D3DFORMAT GetAlphaTextureFormat();
  static D3DFORMAT GetFullColorTextureFormat();
  // 1 when the device does vertex processing in software (modes 2 and 3).
  static uint32_t GetCapsValue();
  static uint32_t GetDeviceMode();
  static uint32_t GetMaxShaderMatrices();
  static uint32_t GetBonePaletteSize() { return GetMaxShaderMatrices(); }
  static uint32_t GetMaxTextureBlendStages();
  static uint32_t GetMaxSimultaneousTextures();
  static int32_t GetMaxTextureWidth();
  static int32_t GetMaxTextureHeight();
  // Free texture memory in MB.
  static uint32_t GetAvailableTextureMem();
  static uint32_t IsVertexShaderSupported(uint32_t major, uint32_t minor);
  static uint32_t IsPixelShaderSupported(uint32_t major, uint32_t minor);

  // Video memory in use, bytes; creators add, releases subtract. The peak is logged at the end.
  static void AddVideoMemoryUse(int32_t bytes);
  static int32_t GetVideoMemoryUse();
  static int32_t GetVideoMemoryPeak();

  // Fills the kept present parameters: windowed flag as given; desktopSize set: the desktop's
  // size as back-buffer size, else the screen size. Returns 1.
  static uint32_t SetupPresentParameters(uint32_t windowed, uint32_t desktopSize);
  static const D3DPRESENT_PARAMETERS& GetPresentParameters();

  // Steps of Initialize, public for the tests of each step.
  static uint32_t CheckAdapter();
  static uint32_t CreateDevice();
  static uint32_t InitializeRenderStates();

  // ---- State cache. States >= 256, types >= 256 and stages >= 4 bypass the cache.
  static void SetRenderState(uint32_t state, uint32_t value);
  static void GetRenderState(uint32_t state, uint32_t* value);
  static void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
  static void GetTextureStageState(uint32_t stage, uint32_t type, uint32_t* value);
  // Binds the texture (null: none) when the cached engine object differs.
  static void SetTexture(VornTexture* texture, uint32_t stage);
  // The cached texture, AddRef'd for the caller when not null.
  static void GetTexture(VornTexture** texture, uint32_t stage);
  // The texture module calls this from a texture's destructor: every stage that holds it is
  // unbound, so that a later texture at the same address is never taken for it.
  static void ForgetTexture(VornTexture* texture);
  static void SetDepthSurface(VornSurface* surface);
  static void GetDepthSurface(VornSurface** surface);
  // The surface module calls this from a surface's destructor.
  static void ForgetDepthSurface(VornSurface* surface);
  static void SetBlendingType(VornBlendType blend);
  static void SetDrawMode(uint32_t mode);
  static void SetBlendOp(uint32_t op);
  static void SetFog(float start, float end, uint32_t argb);
  static float GetFogStart();
  static float GetFogEnd();
  // 1 when fvf is the format last noted in this scene; else notes it and returns 0.
  static uint32_t CheckVertexFormat(uint32_t fvf);

  // ---- Viewport and shaders.
  static HRESULT SetViewport(const RECT* rect);
  static void GetViewport(RECT* rect);
  static void GetViewport(int32_t rect[4]);
  // R: any rectangle of floats with GetLeft, GetTop, GetWidth, GetHeight and Set(l, t, r, b).
  template <class R>
  static HRESULT SetViewportF(const R& r) {
    RECT rect;
    rect.left = static_cast<LONG>(r.GetLeft());
    rect.top = static_cast<LONG>(r.GetTop());
    rect.right = rect.left + static_cast<LONG>(r.GetWidth());
    rect.bottom = rect.top + static_cast<LONG>(r.GetHeight());
    return SetViewport(&rect);
  }
  template <class R>
  static void GetViewportF(R& r) {
    RECT rect;
    GetViewport(&rect);
    r.Set(static_cast<float>(rect.left), static_cast<float>(rect.top),
          static_cast<float>(rect.right), static_cast<float>(rect.bottom));
  }
  // S: a shader object with GetHandle; null selects handle 0. 1 when the device took it.
  template <class S>
  static uint32_t SetVertexShader(S* shader) {
    return SetVertexShaderHandle(shader ? shader->GetHandle() : 0);
  }
  template <class S>
  static uint32_t SetPixelShader(S* shader) {
    return SetPixelShaderHandle(shader ? shader->GetHandle() : 0);
  }
  static uint32_t SetVertexShaderHandle(DWORD handle);
  static uint32_t SetPixelShaderHandle(DWORD handle);
  static HRESULT SetPixelShaderConstant(uint32_t reg, const void* data, uint32_t count);

  // ---- Scene calls: BeginScene, Clear, drawing, EndScene, Present once a frame.
  static uint32_t BeginScene();
  static HRESULT EndScene();
  static HRESULT Clear(uint32_t argb);
  static HRESULT ClearRect(const RECT* rect, uint32_t argb);
  static HRESULT ClearDepth(float z);
  static HRESULT ClearDepthRect(const RECT* rect, float z);
  // Each present recovers a lost device and counts the frame.
  static void Present();
  static void PresentToWindow(HWND window);
  static void PresentRect(const RECT* dest, const RECT* source);
  static void PresentRectToWindow(HWND window, const RECT* dest, const RECT* source);
  // The back buffer becomes the render target again, without a depth buffer.
  static void ResetRenderTarget();

  // ---- Back buffer (lockable) and screenshots.
  static uint32_t GetBackBuffer(IDirect3DSurface8** surface);
  // 1 with bits and pitch of the whole back buffer; while already locked the same pointer and
  // pitch again, without a second lock.
  static uint32_t LockBackBuffer(void** bits, int32_t* pitch);
  static void UnlockBackBuffer();
  static uint32_t IsBackBufferLocked();
  // Writes the back buffer as a 24-bit bottom-up BMP file at exactly this path, whole: a
  // failure leaves no file (and an older file at the path as it was).
  static void SaveScreenShot(const char* fileName);

  // ---- Format and error tables; the two texts live in one static buffer each.
  static uint32_t GetFormatBytes(D3DFORMAT format);
  static const char* GetFormatName(D3DFORMAT format);
  static const char* GetErrorString(HRESULT result);
  static const char* GetErrorString(HRESULT result, void*) { return GetErrorString(result); }
  // Logs the capability report of the copied device caps.
  static void LogCapabilities();

  // ---- Geometry and pixel-rectangle copies.
  static uint32_t CopyPixelRectAt(const VornPixelBuffer* dest, int32_t x, int32_t y,
                                  const VornPixelBuffer* source, const RECT* sourceRect,
                                  D3DFORMAT format, VornProgressCallback callback);
  static uint32_t CopyPixelRect(const VornPixelBuffer* dest, const VornPixelBuffer* source,
                                D3DFORMAT format, VornProgressCallback callback);
  static int32_t ClipPolygon(const VornClipVertex* source, VornClipVertex* dest, const RECT* clip,
                             uint32_t count);
  static int32_t ClipPolygon(const VornClipVertex* source, VornClipVertex* dest,
                             const int32_t clip[4], int32_t count);
  static void TransformBox(const float min[3], const float max[3], float corners[8][3],
                           D3DXPLANE planes[6], const VornMatrix& matrix);
  static int32_t CheckHexahedronOverlap(const float cornersA[8][3], const float planesA[6][4],
                                        const float cornersB[8][3], const float planesB[6][4]);
  static uint32_t CheckBoxInFrustum(const float cornersA[8][3], const float planesA[6][4],
                                    const float cornersB[8][3], const float planesB[6][4]) {
    return static_cast<uint32_t>(CheckHexahedronOverlap(cornersA, planesA, cornersB, planesB));
  }
  static uint32_t SegmentCrossesFace(const float segment[2][3], const float face[4][3],
                                     const float plane[4]);
  static BOOL RayHitsBox(const VornMatrix& matrix, const VornVector& min, const VornVector& max,
                         const VornVector& p, const VornVector& q);
  static BOOL ProbeBox(const VornMatrix& matrix, const VornVector& min, const VornVector& max,
                       const VornVector& p, const VornVector& q) {
    return RayHitsBox(matrix, min, max, p, q);
  }
  static void WorldToScreen(VornVector* out, const VornVector& in);
  static void ScreenToWorld(VornVector* out, const VornVector& in);
  static void UnprojectScreenPoint(VornVector* out, const VornVector& in) {
    ScreenToWorld(out, in);
  }
  // The same back-transform with the division by w: the world point that a screen point (x, y
  // in back-buffer pixels, depth z from 0 to 1) shows, also through a perspective projection.
  static void UnprojectScreenPointW(VornVector* out, const VornVector& in);

  // Returns every request, format, count and cached state to program start and drops the
  // device without logging. The program starts once; tests start it many times.
  static void ResetState();
};
