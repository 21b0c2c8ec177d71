/*
 * Brings up and shuts down Direct3D 8 and answers questions about it for other modules. The
 * program's wishes are first recorded as requests; Initialize then loads the DLL, creates the
 * Direct3D object, picks a device mode from the caps and the requests, fills in the presentation
 * parameters and creates the device. Everything is kept in the one State returned by S(), which
 * the getters read directly. Finalize releases the interfaces but leaves the requests in place,
 * while ResetState puts the whole State back to its defaults.
 */
#include "engine/graphics/graphics.h"

#include "engine/core/app.h"
#include "engine/graphics/graphics_internal.h"
#include "platform/win32.h"

namespace vorn_graphics {

// The static is constructed on the first call, so the request setters can store into it before
// Initialize has run.
State& S() {
  static State state;
  return state;
}

// Runs twice during Initialize, first with the adapter's caps and then with the created device's,
// the second overwriting the first. A report of zero vertex shader constants leaves shaderMatrices
// at its previous value.
void CopyCaps(const D3DCAPS8& c) {
  Caps& k = S().caps;
  k.hwRasterization = (c.DevCaps & D3DDEVCAPS_HWRASTERIZATION) ? 1 : 0;
  k.hwTnL = (c.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? 1 : 0;
  k.pureDevice = (c.DevCaps & D3DDEVCAPS_PUREDEVICE) ? 1 : 0;
  k.wBuffer = (c.RasterCaps & D3DPRASTERCAPS_WBUFFER) ? 1 : 0;
  k.anisotropy = (c.RasterCaps & D3DPRASTERCAPS_ANISOTROPY) ? 1 : 0;
  k.maxTextureWidth = c.MaxTextureWidth;
  k.maxTextureHeight = c.MaxTextureHeight;
  k.maxTextureBlendStages = c.MaxTextureBlendStages;
  k.maxSimultaneousTextures = c.MaxSimultaneousTextures;
  k.maxPrimitiveCount = c.MaxPrimitiveCount;
  k.maxVertexIndex = c.MaxVertexIndex;
  k.maxPointSize = c.MaxPointSize;
  k.maxActiveLights = c.MaxActiveLights;
  k.pixelShaderVersion = c.PixelShaderVersion;
  k.vertexShaderVersion = c.VertexShaderVersion;
  k.maxVertexShaderConst = c.MaxVertexShaderConst;
  k.maxVertexBlendMatrixIndex = c.MaxVertexBlendMatrixIndex;
  k.blendOp = (c.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP) ? 1 : 0;
  // These two bits state restrictions, so the test is reversed compared with the lines around it:
  // a set bit means the feature is missing.
  k.nonPow2 = (c.TextureCaps & D3DPTEXTURECAPS_POW2) ? 0 : 1;
  k.nonSquare = (c.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) ? 0 : 1;
  k.mipmap = (c.TextureCaps & D3DPTEXTURECAPS_MIPMAP) ? 1 : 0;
  k.cubeMap = (c.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) ? 1 : 0;
  k.volumeMap = (c.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP) ? 1 : 0;
  // 27 constants are reserved; each further 4x3 matrix takes three.
  if (c.MaxVertexShaderConst > 27)
    S().shaderMatrices = (c.MaxVertexShaderConst - 27) / 3;
  else if (c.MaxVertexShaderConst > 0)
    S().shaderMatrices = 0;
}

}  // namespace vorn_graphics

using vorn_graphics::S;

namespace {

// Indexed by deviceMode, so the order has to follow the values of the device mode constants.
const char* const kModeNames[] = {"ピュアデバイス", "ハードウェアＴｎＬ", "ソフトウェアＴｎＬ",
                                  "リファレンスラスタライザー"};

const char* YesNo(uint32_t on) { return on ? "する" : "しない"; }

// The mode the device can be created in, from its caps and the program's requests.
uint32_t ChooseMode() {
  // The tests run from the least capable mode to the best, each return ruling out the modes after
  // it. Wanting 4 stages strictly on hardware with 2 simultaneous textures gives the reference
  // device, even if its vertex processing would qualify for more.
  vorn_graphics::State& st = S();
  const vorn_graphics::Caps& k = st.caps;
  const vorn_graphics::Requests& r = st.requests;
  if (r.softwareEmulation || st.requiredPixelShader > k.pixelShaderVersion ||
      (r.strictStages && static_cast<uint32_t>(r.textureStages) > k.maxSimultaneousTextures) ||
      !k.hwRasterization)
    return kVornDeviceReference;
  // Version words compare as plain integers because the major number sits above the minor one and
  // both sides carry the same tag.
  if (st.requiredVertexShader > k.vertexShaderVersion || !k.hwTnL) return kVornDeviceSoftwareTnL;
  if (!k.pureDevice) return kVornDeviceHardwareTnL;
  return kVornDevicePure;
}

void LogRequests() {
  vorn_graphics::State& st = S();
  const vorn_graphics::Requests& r = st.requests;
  VornApp::Log("\n    □ ユーザー要求仕様\n");
  VornApp::Log("       %sによる処理\n",
               r.softwareEmulation ? "ソフトウェアエミュレーション" : "ハードウェア");
  VornApp::Log("       VSyncによる画面書き換えを%s\n", YesNo(r.vsync));
  VornApp::Log("       32Bitカラーの画面を使用%s\n", YesNo(r.screen32));
  VornApp::Log("       32Bitカラーのテクスチャを使用%s\n", YesNo(r.texture32));
  VornApp::Log("       %sモードで起動\n",
               VornApp::IsWindowMode() ? "ウィンドウ" : "フルスクリーン");
  VornApp::Log("       %sウィンドウで起動\n", VornApp::IsEventMode() ? "サイズ変更" : "サイズ固定");
  VornApp::Log("       テクスチャブレンド数        [%u]\n", static_cast<unsigned>(r.textureStages));
  VornApp::Log("       ピクセルシェーダー          [%u.%u]\n",
               (st.requiredPixelShader >> 8) & 0xFFu, st.requiredPixelShader & 0xFFu);
  VornApp::Log("       頂点シェーダー              [%u.%u]\n",
               (st.requiredVertexShader >> 8) & 0xFFu, st.requiredVertexShader & 0xFFu);
}

}  // namespace

// Requests have to be set before this call. On a 0 return, whatever was already loaded or created
// stays in State, and Finalize releases each part that is not null.
uint32_t VornGraphics::Initialize() {
  vorn_graphics::State& st = S();
  VornApp::Log("\n============================================== Initialize DirectXGraphics\n");
  st.cache = vorn_graphics::RenderStateBlock{};
  st.caps = vorn_graphics::Caps{};
  st.requiredPixelShader = st.requests.pixelShader ? D3DPS_VERSION(1, 1) : 0;
  st.requiredVertexShader = D3DVS_VERSION(1, 1);
  // This is the value CopyCaps computes for 96 constants, (96 - 27) / 3 = 23. It remains in force
  // when the caps cannot be read or report no constants.
  st.shaderMatrices = 23;
  st.objectsReleased = false;

  // Loading the DLL at run time lets the program start without it and show a message; the entry
  // point is therefore looked up by name below.
  st.library = LoadLibraryA("D3D8.DLL");
  if (!st.library) {
    VornApp::Log("  エラー : \"D3D8.DLL\"が見つかりません。\n");
    VornApp::Log("    [ DirectX8.1以降をインストールしてください。 ]\n");
    VornApp::MessageBox(MB_ICONERROR, "ERROR Can't Find \"D3D8.DLL\"", "%s",
                        "DirectX8.1が正しくインストールされていない可能性があります");
    return 0;
  }
  VornApp::Log("  ■ DLLを読みこみ\n");

  auto create = reinterpret_cast<LPDIRECT3DCREATE8>(
      reinterpret_cast<void*>(GetProcAddress(st.library, "Direct3DCreate8")));
  if (!create) {
    VornApp::Log("  エラー : DLLからの関数呼び出しに失敗しました。\n");
    VornApp::Log("    [ DirectX8.1以降をインストールしてください。 ]\n");
    VornApp::MessageBox(MB_ICONERROR, "ERROR Can't Find Function", "%s",
                        "DirectX8.1が正しくインストールされていない可能性があります");
    return 0;
  }
  VornApp::Log("  ■ 関数 \"Direct3DCreate8\" を読みこみ\n");

  // Direct3DCreate8 returns null when the installed runtime does not accept this SDK version.
  st.direct3d = create(D3D_SDK_VERSION);
  if (!st.direct3d) {
    VornApp::Log("  エラー : Direct3Dオブジェクトの作成に失敗しました。\n");
    VornApp::Log("    [ DirectX8.1以降をインストールしてください。 ]\n");
    VornApp::MessageBox(MB_ICONERROR, "ERROR Can't Create Direct3DObject", "%s",
                        "DirectX8.1が正しくインストールされていない可能性があります");
    return 0;
  }
  VornApp::Log("  ■ Direct3DObjectを生成\n");

  if (!CheckAdapter()) return 0;

  D3DCAPS8 caps{};
  // No device exists yet, so the hardware caps come from the Direct3D object. If that fails,
  // ChooseMode has nothing to work on and software vertex processing is assumed.
  if (FAILED(st.direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps))) {
    VornApp::Log("      エラー :  デバイスの性能が取得できませんでした。\n");
    st.deviceMode = kVornDeviceSoftwareTnL;
  } else {
    vorn_graphics::CopyCaps(caps);
    st.deviceMode = ChooseMode();
  }
  // The comparison covers software T&L and the reference mode, and relies on those two being
  // numbered after the hardware modes.
  st.softwareVertexProcessing = st.deviceMode >= kVornDeviceSoftwareTnL ? 1 : 0;
  VornApp::Log("  ■ 現在の設定ではDirect3Dデバイスを %s で作成可能です\n",
               kModeNames[st.deviceMode]);

  SetupPresentParameters(VornApp::IsWindowMode(), VornApp::IsEventMode());
  if (!CreateDevice()) return 0;

  // Asks the device itself this time, and its answer replaces the adapter's. The mode is not
  // chosen again from these values.
  if (FAILED(st.device->GetDeviceCaps(&caps))) {
    // The device exists in the mode it was created in; only the report is missing.
    VornApp::Log("      エラー :  デバイスの性能が調査できませんでした。\n");
  } else {
    vorn_graphics::CopyCaps(caps);
    LogCapabilities();
    LogRequests();
  }

  InitializeRenderStates();
  // Clears the whole target to black; the depth and stencil arguments are ignored because their
  // flags are not given.
  st.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000u, 0.0f, 0);
  return 1;
}

// Release runs in reverse order of creation. The pointers are nulled on the way, so a second call
// skips the parts already gone.
void VornGraphics::Finalize() {
  vorn_graphics::State& st = S();
  VornApp::Log("\n============================================== Destroy DirectXGraphics\n");
  // The lock belongs to the device, so it has to be ended while the device still exists.
  if (st.backBufferLocked) UnlockBackBuffer();
  if (st.device) {
    // Release returns the references still held; a count above 0 in the log means that some other
    // holder has kept the device alive.
    ULONG left = st.device->Release();
    VornApp::Log("  ■ Direct3DDeviceを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
    st.device = nullptr;
  }
  if (st.direct3d) {
    ULONG left = st.direct3d->Release();
    VornApp::Log("  ■ Direct3DObjectを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
    st.direct3d = nullptr;
  }
  // The code behind both interfaces lives in this DLL, so it may be unloaded only after they have
  // been released.
  if (st.library) {
    FreeLibrary(st.library);
    VornApp::Log("  ■ DLLの開放\n");
    st.library = nullptr;
  }
  VornApp::Log("----------------------------------------\n");
  VornApp::Log("  >>> ビデオメモリ最大使用量 [%.3lf MB]\n",
               static_cast<double>(st.videoMemoryPeak) / 1048576.0);
  VornApp::Log("----------------------------------------\n");
  st.cache = vorn_graphics::RenderStateBlock{};
}

// Unlike Finalize, this also drops the requests, caps and video memory counts, so the setters have
// to be called again before the next Initialize.
void VornGraphics::ResetState() {
  vorn_graphics::State& st = S();
  if (st.backBufferLocked) UnlockBackBuffer();
  if (st.device) st.device->Release();
  if (st.direct3d) st.direct3d->Release();
  if (st.library) FreeLibrary(st.library);
  st = vorn_graphics::State{};
}

// These setters only raise flags; lowering them takes ResetState. Most are read during Initialize,
// while texture32 is consulted at each texture format query.
void VornGraphics::SetSoftwareEmulation() { S().requests.softwareEmulation = 1; }
void VornGraphics::SetUse32BitScreen() { S().requests.screen32 = 1; }
void VornGraphics::SetUse32BitTexture() { S().requests.texture32 = 1; }
void VornGraphics::SetVSync() { S().requests.vsync = 1; }
void VornGraphics::SetUsePixelShader() { S().requests.pixelShader = 1; }

// Requests above 4 are cut to 4, so 8 becomes 4. A non-zero strict lets ChooseMode fall back to
// the reference device when the hardware has fewer simultaneous textures.
void VornGraphics::SetTextureStageRequirement(int32_t stages, uint32_t strict) {
  S().requests.textureStages = stages > 4 ? 4 : stages;
  S().requests.strictStages = strict;
}

IDirect3DDevice8* VornGraphics::GetDevice() { return S().device; }
IDirect3D8* VornGraphics::GetDirect3D() { return S().direct3d; }
D3DFORMAT VornGraphics::GetBackBufferFormat() { return S().present.BackBufferFormat; }
uint32_t VornGraphics::GetBackBufferWidth() { return S().present.BackBufferWidth; }
uint32_t VornGraphics::GetBackBufferHeight() { return S().present.BackBufferHeight; }
const D3DPRESENT_PARAMETERS& VornGraphics::GetPresentParameters() { return S().present; }

D3DFORMAT VornGraphics::GetNormalTextureFormat() {
  return S().requests.texture32 ? S().fullColorFormat : S().normalFormat;
}
D3DFORMAT VornGraphics::GetAlphaTextureFormat() {
  return S().requests.texture32 ? S().fullColorFormat : S().alphaFormat;
}
D3DFORMAT VornGraphics::GetFullColorTextureFormat() { return S().fullColorFormat; }

// Returns the software vertex processing flag, not a caps word.
uint32_t VornGraphics::GetCapsValue() { return S().softwareVertexProcessing; }
uint32_t VornGraphics::GetDeviceMode() { return S().deviceMode; }
uint32_t VornGraphics::GetMaxShaderMatrices() { return S().shaderMatrices; }
uint32_t VornGraphics::GetMaxTextureBlendStages() { return S().caps.maxTextureBlendStages; }
uint32_t VornGraphics::GetMaxSimultaneousTextures() { return S().caps.maxSimultaneousTextures; }
int32_t VornGraphics::GetMaxTextureWidth() {
  return static_cast<int32_t>(S().caps.maxTextureWidth);
}
int32_t VornGraphics::GetMaxTextureHeight() {
  return static_cast<int32_t>(S().caps.maxTextureHeight);
}

// Shifting by 20 turns bytes into whole megabytes, rounding down: 67108864 bytes give 64. Without
// a device the result is 0.
uint32_t VornGraphics::GetAvailableTextureMem() {
  return S().device ? S().device->GetAvailableTextureMem() >> 20 : 0;
}

// Both sides carry the same tag in the upper half, so the comparison comes down to major, then
// minor: a 1.1 device passes for 1.0 and fails for 2.0.
uint32_t VornGraphics::IsVertexShaderSupported(uint32_t major, uint32_t minor) {
  return S().caps.vertexShaderVersion >= D3DVS_VERSION(major, minor) ? 1 : 0;
}

uint32_t VornGraphics::IsPixelShaderSupported(uint32_t major, uint32_t minor) {
  return S().caps.pixelShaderVersion >= D3DPS_VERSION(major, minor) ? 1 : 0;
}

// Pass a negative count when memory is given back. The peak only rises: after +300, -100 and +50
// the use is 250 and the peak still 300.
void VornGraphics::AddVideoMemoryUse(int32_t bytes) {
  vorn_graphics::State& st = S();
  st.videoMemory += bytes;
  if (st.videoMemory > st.videoMemoryPeak) st.videoMemoryPeak = st.videoMemory;
}

int32_t VornGraphics::GetVideoMemoryUse() { return S().videoMemory; }
int32_t VornGraphics::GetVideoMemoryPeak() { return S().videoMemoryPeak; }

// Rewrites the shared present block in place, so the back buffer getters report the new values at
// once, even before a device has been made with them.
uint32_t VornGraphics::SetupPresentParameters(uint32_t windowed, uint32_t desktopSize) {
  vorn_graphics::State& st = S();
  D3DPRESENT_PARAMETERS& p = st.present;
  p = D3DPRESENT_PARAMETERS{};
  if (desktopSize) {
    p.BackBufferWidth = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
    p.BackBufferHeight = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
  } else {
    int32_t w = 0, h = 0;
    VornApp::GetScreenSize(&w, &h);
    p.BackBufferWidth = static_cast<UINT>(w);
    p.BackBufferHeight = static_cast<UINT>(h);
  }
  // In a window, Direct3D 8 needs the back buffer to have the desktop's format; full screen can
  // use the format chosen for the program.
  p.BackBufferFormat = windowed ? st.desktopFormat : st.screenFormat;
  // The copy swap effects below require exactly one back buffer.
  p.BackBufferCount = 1;
  p.MultiSampleType = D3DMULTISAMPLE_NONE;
  p.SwapEffect = st.requests.vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
  p.hDeviceWindow = VornApp::GetWindowHandle();
  p.Windowed = windowed ? TRUE : FALSE;
  p.EnableAutoDepthStencil = FALSE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  // Without this flag the back buffer cannot be locked, and VornFont::LockTarget would fail
  // whenever a font draws straight to it.
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  // Windowed mode accepts only 0 for the refresh rate and the interval; in full screen the zeros
  // select the defaults.
  p.FullScreen_RefreshRateInHz = 0;
  p.FullScreen_PresentationInterval = 0;
  return 1;
}
