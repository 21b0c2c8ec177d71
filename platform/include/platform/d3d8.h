// The Direct3D 8 interfaces as the engine calls them: the Direct3D object (adapter model), the
// device, textures and surfaces. Plain C++ abstract classes with reference counts: Release
// returns the count left, and the object goes away at 0.
//
// The program reaches the device through "D3D8.DLL" (LoadLibraryA / GetProcAddress of
// "Direct3DCreate8"), a built-in module of the platform.
#pragma once

#include "platform/d3d8caps.h"
#include "platform/d3d8shader.h"
#include "platform/d3d8types.h"
#include "platform/d3dmatrix.h"
#include "platform/win32_types.h"

#define D3D_SDK_VERSION 220

// Results.
#define _FACD3D 0x876
#define MAKE_D3DHRESULT(code) MAKE_HRESULT(1, _FACD3D, code)
#define D3D_OK S_OK
#define D3DERR_WRONGTEXTUREFORMAT MAKE_D3DHRESULT(2072)
#define D3DERR_UNSUPPORTEDCOLOROPERATION MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS MAKE_D3DHRESULT(2077)
#define D3DERR_CONFLICTINGTEXTUREFILTER MAKE_D3DHRESULT(2078)
#define D3DERR_UNSUPPORTEDFACTORVALUE MAKE_D3DHRESULT(2079)
#define D3DERR_CONFLICTINGRENDERSTATE MAKE_D3DHRESULT(2081)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER MAKE_D3DHRESULT(2082)
#define D3DERR_CONFLICTINGTEXTUREPALETTE MAKE_D3DHRESULT(2086)
#define D3DERR_DRIVERINTERNALERROR MAKE_D3DHRESULT(2087)
#define D3DERR_NOTFOUND MAKE_D3DHRESULT(2150)
#define D3DERR_MOREDATA MAKE_D3DHRESULT(2151)
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_INVALIDDEVICE MAKE_D3DHRESULT(2155)
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_DRIVERINVALIDCALL MAKE_D3DHRESULT(2157)

// Behaviour flags of IDirect3D8::CreateDevice.
#define D3DCREATE_FPU_PRESERVE 0x00000002u
#define D3DCREATE_MULTITHREADED 0x00000004u
#define D3DCREATE_PUREDEVICE 0x00000010u
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020u
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040u
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080u

#define D3DADAPTER_DEFAULT 0
// Flag of GetAdapterIdentifier: skip the (slow) certification lookup; WHQLLevel is then 0.
#define D3DENUM_NO_WHQL_LEVEL 0x00000002u

#define D3DPRESENTFLAG_LOCKABLE_BACKBUFFER 0x00000001u
#define D3DPRESENT_RATE_DEFAULT 0x00000000u

#define MAX_DEVICE_IDENTIFIER_STRING 512

typedef enum _D3DBACKBUFFER_TYPE {
  D3DBACKBUFFER_TYPE_MONO = 0,
  D3DBACKBUFFER_TYPE_LEFT = 1,
  D3DBACKBUFFER_TYPE_RIGHT = 2,
  D3DBACKBUFFER_TYPE_FORCE_DWORD = 0x7fffffff
} D3DBACKBUFFER_TYPE;

typedef struct _D3DADAPTER_IDENTIFIER8 {
  char Driver[MAX_DEVICE_IDENTIFIER_STRING];
  char Description[MAX_DEVICE_IDENTIFIER_STRING];
  LARGE_INTEGER DriverVersion;  // product, version, sub-version, build: one word each, high first
  DWORD VendorId;
  DWORD DeviceId;
  DWORD SubSysId;
  DWORD Revision;
  GUID DeviceIdentifier;
  // 0 not certified, 1 certified without a date, else year << 16 | month << 8 | day
  DWORD WHQLLevel;
} D3DADAPTER_IDENTIFIER8;

typedef struct _D3DDISPLAYMODE {
  UINT Width;
  UINT Height;
  UINT RefreshRate;
  D3DFORMAT Format;
} D3DDISPLAYMODE;

typedef struct _D3DPRESENT_PARAMETERS_ {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  D3DMULTISAMPLE_TYPE MultiSampleType;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT FullScreen_PresentationInterval;
} D3DPRESENT_PARAMETERS;

typedef struct _D3DSURFACE_DESC {
  D3DFORMAT Format;
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;  // bytes of the pixel storage
  D3DMULTISAMPLE_TYPE MultiSampleType;
  UINT Width;
  UINT Height;
} D3DSURFACE_DESC;

typedef struct _D3DVERTEXBUFFER_DESC {
  D3DFORMAT Format;  // D3DFMT_VERTEXDATA
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
  DWORD FVF;
} D3DVERTEXBUFFER_DESC;

typedef struct _D3DINDEXBUFFER_DESC {
  D3DFORMAT Format;  // D3DFMT_INDEX16 or D3DFMT_INDEX32
  D3DRESOURCETYPE Type;
  DWORD Usage;
  D3DPOOL Pool;
  UINT Size;
} D3DINDEXBUFFER_DESC;

typedef struct _D3DLOCKED_RECT {
  INT Pitch;  // bytes from one row to the next
  void* pBits;
} D3DLOCKED_RECT;

struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DResource8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;
struct IDirect3DSurface8;
struct IDirect3DVertexBuffer8;
struct IDirect3DIndexBuffer8;

typedef IDirect3D8* LPDIRECT3D8;
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;
typedef IDirect3DIndexBuffer8* LPDIRECT3DINDEXBUFFER8;

// A surface: the back buffer, a render target, a depth buffer, an image surface or one level
// of a texture. Pixels are kept in the format's own layout, rows `Pitch` bytes apart.
struct IDirect3DSurface8 {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // rect null locks the whole surface. D3DERR_INVALIDCALL (with pBits null and Pitch 0) when
  // already locked, when the rectangle leaves the surface, and for a surface that cannot be
  // locked (D16 depth buffers, render targets created not lockable, a back buffer without
  // D3DPRESENTFLAG_LOCKABLE_BACKBUFFER, levels of a default-pool texture not created
  // D3DUSAGE_DYNAMIC). A texture level does not check the rectangle: pBits is the level's first
  // pixel plus top * Pitch + left * bytes per pixel.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  // D3DERR_INVALIDCALL when not locked, except on a texture level (D3D_OK).
  virtual HRESULT UnlockRect() = 0;

 protected:
  virtual ~IDirect3DSurface8() = default;
};

struct IDirect3DResource8 {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice8** device) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
  virtual DWORD SetPriority(DWORD priority) = 0;
  virtual DWORD GetPriority() = 0;
  virtual void PreLoad() = 0;

 protected:
  virtual ~IDirect3DResource8() = default;
};

struct IDirect3DBaseTexture8 : IDirect3DResource8 {
  virtual DWORD GetLevelCount() = 0;

 protected:
  ~IDirect3DBaseTexture8() override = default;
};

// A texture of one level or more, in the pool and format it was created with.
struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // The surface of a level, with a reference added for the caller.
  virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) = 0;
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
  // Marks a region to send with UpdateTexture (for a managed texture: to bring into what draws
  // read); null marks the whole texture. A lock with D3DLOCK_NO_DIRTY_UPDATE marks nothing.
  virtual HRESULT AddDirtyRect(const RECT* rect) = 0;

 protected:
  ~IDirect3DTexture8() override = default;
};

// Vertex and index buffers: plain bytes in the pool they were created in. Lock gives the
// address of `offset` inside the buffer; a size of 0 runs to the end. Locks nest (each needs its
// Unlock). D3DLOCK_DISCARD on a dynamic buffer hands out fresh memory whose contents are
// undefined; D3DLOCK_NOOVERWRITE and plain locks keep the contents. D3DERR_INVALIDCALL (and a
// null pointer) when the range leaves the buffer.
struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

 protected:
  ~IDirect3DVertexBuffer8() override = default;
};

struct IDirect3DIndexBuffer8 : IDirect3DResource8 {
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

 protected:
  ~IDirect3DIndexBuffer8() override = default;
};

struct IDirect3DDevice8 {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

  // D3D_OK while usable; D3DERR_DEVICELOST while lost and not yet resettable;
  // D3DERR_DEVICENOTRESET once Reset can bring it back.
  virtual HRESULT TestCooperativeLevel() = 0;
  // Bytes left of the texture-memory budget (0 when used up): default-pool textures, render
  // targets and depth buffers consume it while they exist. Creation does not fail for want of
  // it, so that a program can create, measure and shrink.
  virtual UINT GetAvailableTextureMem() = 0;
  // Every managed texture is taken whole into what draws read again (as after a Reset).
  virtual HRESULT ResourceManagerDiscardBytes(DWORD bytes) = 0;
  virtual HRESULT GetDirect3D(IDirect3D8** direct3d) = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  // Fails with D3DERR_DEVICELOST while the device cannot be reset yet, and also while a
  // default-pool resource (texture, render target, depth buffer, the back buffer) is still
  // referenced by the program: the device is then lost (TestCooperativeLevel answers
  // D3DERR_DEVICENOTRESET) and a Reset after the last such reference is gone succeeds. A windowed
  // back buffer of width or height 0 takes the window's client size; the caller's zero stays.
  // Afterwards default-pool contents are undefined, managed and system-memory ones are intact,
  // and render states are back at their defaults.
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
  // Shows the source rectangle (null: all) of the back buffer in the device window or in
  // destWindowOverride, scaled to the window with its aspect kept; the back buffer keeps its
  // contents. D3DERR_DEVICELOST while the device is lost or not reset. The destination rectangle
  // and the dirty region are not used (pass null).
  virtual HRESULT Present(const RECT* source, const RECT* dest, HWND destWindowOverride,
                          const void* dirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                                IDirect3DSurface8** surface) = 0;

  // Refused: D3DUSAGE_WRITEONLY, D3DUSAGE_RENDERTARGET with D3DUSAGE_DYNAMIC or outside the
  // default pool. This and the two creators below leave *texture / *surface untouched when
  // the format is D3DFMT_UNKNOWN and null it on their other failures.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** texture) = 0;
  virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                     IDirect3DSurface8** surface) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample,
                                            IDirect3DSurface8** surface) = 0;
  // A lockable system-memory surface.
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                     IDirect3DSurface8** surface) = 0;
  // Copies rectangles between surfaces of one format without scaling. Null rectangles copy the
  // whole source; null points place each rectangle at its own position. A rectangle or point
  // that leaves either surface fails the whole call with D3DERR_INVALIDCALL, copying nothing.
  virtual HRESULT CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT count,
                            IDirect3DSurface8* dest, const POINT* destPoints) = 0;
  // The dirty region of a system-memory texture into a default-pool texture. Levels pair up by
  // size from the destination's top level; a smaller source goes into the top-left corner of
  // each level, level for level; levels only one side has are left alone. Formats: the same,
  // A8R8G8B8 and X8R8G8B8 either way (byte for byte), or A8R8G8B8 into R5G6B5 (converted).
  // A source level still locked is sent as it is; a locked destination is refused.
  virtual HRESULT UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* dest) = 0;

  // A null render target keeps the current one; the depth buffer is always replaced (null: none).
  // The viewport becomes the whole render target.
  virtual HRESULT SetRenderTarget(IDirect3DSurface8* renderTarget,
                                  IDirect3DSurface8* depthStencil) = 0;
  virtual HRESULT GetRenderTarget(IDirect3DSurface8** surface) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface8** surface) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // rects null clears the whole viewport, whatever the count; a count of 0 with rectangles
  // clears nothing.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
  // User clip plane index (0..5) as (a, b, c, d): points with a x + b y + c z + d >= 0 are kept,
  // in world space for fixed-function vertices, while bit index of D3DRS_CLIPPLANEENABLE is set.
  virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
  virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT8* viewport) = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  // The device holds a reference to a bound texture until it is replaced or the device reset.
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type,
                                       DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
  // No primitive draws nothing and succeeds, whatever the vertices and stride.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride) = 0;
  // Buffers. Usage: D3DUSAGE_WRITEONLY, _SOFTWAREPROCESSING, _DYNAMIC (not in the managed
  // pool), _DONOTCLIP, _POINTS, _RTPATCHES, _NPATCHES; pools DEFAULT, MANAGED, SYSTEMMEM. A
  // vertex buffer of a non-zero FVF holds at least one vertex; index formats are D3DFMT_INDEX16
  // and D3DFMT_INDEX32. Default-pool buffers count in Reset's rule like default-pool textures.
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) = 0;
  virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer8** buffer) = 0;
  // Stream 0 only; null unbinds. A bound buffer lives on while bound (like a bound texture), but
  // Release counts only the program's references.
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
  // Index i of an indexed draw reads vertex baseVertexIndex + i of stream 0.
  virtual HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) = 0;
  // From stream 0: vertices startVertex on. D3DERR_INVALIDCALL, drawing nothing, without a
  // stream or when the vertices run past the buffer's end.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
  // Indices startIndex on; every index must lie in [minIndex, minIndex + numVertices), the
  // indices and the vertices they name inside their buffers: else D3DERR_INVALIDCALL and nothing
  // drawn.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices,
                                       UINT startIndex, UINT primitiveCount) = 0;
  // Even handles are flexible vertex formats (D3DFVF_*); odd ones name vertex shaders.
  virtual HRESULT SetVertexShader(DWORD handle) = 0;
  virtual HRESULT GetVertexShader(DWORD* handle) = 0;
  // A handle from CreatePixelShader, or 0 for the fixed-function stages; an unknown handle is
  // D3DERR_INVALIDCALL and leaves the current one. Constants c0-c7 outlive shader changes and
  // Reset.
  virtual HRESULT SetPixelShader(DWORD handle) = 0;
  virtual HRESULT GetPixelShader(DWORD* handle) = 0;
  virtual HRESULT SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
  // Vertex shaders: a declaration of stream 0 and vs.1.0/1.1 tokens (later versions are
  // refused); the handle is odd. Usage 0 or D3DUSAGE_SOFTWAREPROCESSING. Shaders survive Reset.
  // A draw with a shader set reads the vertices as its declaration says; a draw with a deleted
  // handle draws nothing.
  virtual HRESULT CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                     DWORD usage) = 0;
  virtual HRESULT DeleteVertexShader(DWORD handle) = 0;
  // The constant registers (MaxVertexShaderConst of the caps, zero at creation): kept across
  // shader changes and Reset.
  virtual HRESULT SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) = 0;
  virtual HRESULT GetVertexShaderConstant(DWORD reg, void* data, DWORD count) = 0;
  // Pixel shaders: ps.1.0 and ps.1.1 token programs; anything else is D3DERR_INVALIDCALL.
  virtual HRESULT CreatePixelShader(const DWORD* function, DWORD* handle) = 0;
  virtual HRESULT DeletePixelShader(DWORD handle) = 0;

 protected:
  virtual ~IDirect3DDevice8() = default;
};

// The Direct3D object: adapter 0 and its modes, formats and capabilities.
struct IDirect3D8 {
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER8* identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter) = 0;
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
  // The current mode of the display: the desktop, or the full-screen mode of a device.
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* displayMode) = 0;
  // adapterFormat is a display format (X8R8G8B8, R5G6B5, X1R5G5B5); D3DFMT_UNKNOWN is
  // D3DERR_INVALIDCALL, any other (A8R8G8B8 among them) D3DERR_NOTAVAILABLE.
  virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                    DWORD usage, D3DRESOURCETYPE resourceType,
                                    D3DFORMAT checkFormat) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS8* caps) = 0;
  // Full screen, FullScreen_PresentationInterval must be one of D3DPRESENT_INTERVAL_DEFAULT,
  // _ONE, _TWO, _THREE, _FOUR and _IMMEDIATE (D3DERR_INVALIDCALL otherwise; Reset alike).
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow,
                               DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters,
                               IDirect3DDevice8** device) = 0;

 protected:
  virtual ~IDirect3D8() = default;
};

// The export of "D3D8.DLL". Null when sdkVersion is not D3D_SDK_VERSION.
typedef IDirect3D8*(WINAPI* LPDIRECT3DCREATE8)(UINT sdkVersion);
extern "C" IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion);
