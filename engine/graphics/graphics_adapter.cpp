// Adapter examination (formats) and device creation.
#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"
#include "platform/win32.h"

using vorn_graphics::S;

namespace {

// Texture formats tried on the adapter, in the order they are reported.
const D3DFORMAT kTextureCandidates[] = {
    D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_R8G8B8,    D3DFMT_X4R4G4B4,
    D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,   D3DFMT_X8R8G8B8, D3DFMT_A8P8,      D3DFMT_P8,
    D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_V8U8,      D3DFMT_L6V5U5,
    D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8, D3DFMT_V16U16,   D3DFMT_W11V11U10, D3DFMT_UYVY,
    D3DFMT_YUY2,     D3DFMT_DXT1,     D3DFMT_DXT2,     D3DFMT_DXT3,      D3DFMT_DXT4,
    D3DFMT_DXT5,
};

// One row of the fallback table below. The row number is the device mode (kVornDevicePure is row
// 0, kVornDeviceReference row 3), so rows and enum must keep the same order.
struct DeviceTry {
  D3DDEVTYPE type;
  DWORD behaviour;
  const char* log;
};

// clang-format off
const DeviceTry kDeviceTries[] = {
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE,
     "  ■ Direct3Dデバイスを ピュアデバイス で生成\n"},
    {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING,
     "  ■ Direct3Dデバイスを ハードウェアＴｎＬ で生成\n"},
    {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
     "  ■ Direct3Dデバイスを ソフトウェアＴｎＬ で生成\n"},
    {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
     "  ■ Direct3Dデバイスを リファレンスラスタライザー で生成\n"},
};
// clang-format on

void LogAdapterIdentifier(IDirect3D8* d3d) {
  D3DADAPTER_IDENTIFIER8 id{};
  // The flag spares the slow WHQL date lookup. A failed query only leaves these lines out of the
  // log; no format choice depends on them.
  if (FAILED(d3d->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id))) return;
  // The 64-bit driver version holds four 16-bit numbers, product in the top one. A high half of
  // 0x0006000E logs product 6 and a version that begins with 14.
  const uint32_t high =
      static_cast<uint32_t>(static_cast<uint64_t>(id.DriverVersion.QuadPart) >> 32);
  const uint32_t low = static_cast<uint32_t>(id.DriverVersion.QuadPart);
  VornApp::Log("      * Adapter [%s]\n", id.Description);
  VornApp::Log("           Driver     [%s]\n", id.Driver);
  VornApp::Log("           Product    [%u]\n", high >> 16);
  VornApp::Log("           Version    [%u.%u.%u]\n", high & 0xFFFFu, low >> 16, low & 0xFFFFu);
  VornApp::Log("           Windows Hardware Quality Lab (WHQL) 認証レベル\n");
  if (id.WHQLLevel == 0) {
    VornApp::Log("               認証されていない。\n");
  } else if (id.WHQLLevel == 1) {
    VornApp::Log("               WHQL の認証は受けているが、利用できる日付情報はない。\n");
  } else {
    VornApp::Log("               %u.%u.%u\n", (id.WHQLLevel >> 16) & 0xFFu,
                 (id.WHQLLevel >> 8) & 0x0Fu, id.WHQLLevel & 0x0Fu);
  }
}

// Full screen: the 16- and 32-bit formats of the modes of exactly the screen size.
void FindFullScreenFormats(IDirect3D8* d3d) {
  // Both formats start unknown, so a result left from an earlier examination cannot pass for a
  // mode of the present screen size.
  vorn_graphics::State& st = S();
  st.fullScreen16 = D3DFMT_UNKNOWN;
  st.fullScreen32 = D3DFMT_UNKNOWN;
  int32_t w = 0, h = 0;
  VornApp::GetScreenSize(&w, &h);
  // Without a usable size both formats stay unknown, which CheckAdapter answers by going to window
  // mode.
  if (w <= 0 || h <= 0) return;
  const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT);
  for (UINT i = 0; i < count; ++i) {
    D3DDISPLAYMODE mode{};
    if (FAILED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode))) continue;
    if (mode.Width != static_cast<UINT>(w) || mode.Height != static_cast<UINT>(h)) continue;
    // The last matching mode wins: if the adapter lists R5G6B5 and later X1R5G5B5 at this size,
    // X1R5G5B5 is kept. Refresh rates are not compared.
    if (mode.Format == D3DFMT_R5G6B5 || mode.Format == D3DFMT_X1R5G5B5)
      st.fullScreen16 = mode.Format;
    if (mode.Format == D3DFMT_A8R8G8B8 || mode.Format == D3DFMT_X8R8G8B8)
      st.fullScreen32 = mode.Format;
  }
}

// Needs st.screenFormat settled first, because the adapter is asked about each texture format in
// combination with it.
void ChooseTextureFormats(IDirect3D8* d3d) {
  vorn_graphics::State& st = S();
  VornApp::Log("      * ターゲット [%s] で使用可能なテクスチャフォーマット\n",
               VornGraphics::GetFormatName(st.screenFormat));
  D3DFORMAT normal = D3DFMT_UNKNOWN, alpha = D3DFMT_UNKNOWN, full = D3DFMT_UNKNOWN;
  for (D3DFORMAT f : kTextureCandidates) {
    if (FAILED(d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, st.screenFormat, 0,
                                      D3DRTYPE_TEXTURE, f)))
      continue;
    VornApp::Log("          %s\n", VornGraphics::GetFormatName(f));
    // The candidate order decides the result, as a later 16-bit format overwrites an earlier
    // choice. With all three accepted, full stays A8R8G8B8, alpha becomes A4R4G4B4 and normal ends
    // as A1R5G5B5. With A8R8G8B8 alone, all three are A8R8G8B8.
    if (f == D3DFMT_A8R8G8B8) {
      full = normal = alpha = f;
    } else if (f == D3DFMT_A4R4G4B4) {
      normal = alpha = f;
    } else if (f == D3DFMT_A1R5G5B5) {
      normal = f;
    }
  }
  // Each of the three formats sets normal, so this holds when none of them was accepted, even if
  // others were logged. The start goes on with A8R8G8B8 rather than failing.
  if (normal == D3DFMT_UNKNOWN && alpha == D3DFMT_UNKNOWN) {
    VornApp::Log("      エラー :  有効なテクスチャフォーマットが見つかりませんでした。\n");
    VornApp::Log("                強制的に一般的な32Bitフォーマットでの起動をします。\n");
    normal = alpha = D3DFMT_A8R8G8B8;
  } else if (alpha == D3DFMT_UNKNOWN) {
    alpha = full != D3DFMT_UNKNOWN ? full : normal;
  }
  // Without A8R8G8B8 full colour takes the alpha format. If only A1R5G5B5 was accepted, alpha took
  // it from normal just above, and all three end as A1R5G5B5.
  if (full == D3DFMT_UNKNOWN) full = alpha;
  st.normalFormat = normal;
  st.alphaFormat = alpha;
  st.fullColorFormat = full;
  VornApp::Log("\n");
  VornApp::Log("          Select Normal    Texture [%s]\n", VornGraphics::GetFormatName(normal));
  VornApp::Log("          Select Alpha     Texture [%s]\n", VornGraphics::GetFormatName(alpha));
  VornApp::Log("          Select FullColor Texture [%s]\n", VornGraphics::GetFormatName(full));
  VornApp::Log("\n");
}

}  // namespace

// Needs st.direct3d. The steps build on each other: window or full screen, then the screen format,
// then the texture formats that go with it. Returns 0 only for a 24-bit screen.
uint32_t VornGraphics::CheckAdapter() {
  vorn_graphics::State& st = S();
  IDirect3D8* d3d = st.direct3d;
  VornApp::Log("  ■ アダプター情報の取得\n");
  LogAdapterIdentifier(d3d);

  // This step can itself turn window mode on, so IsWindowMode is asked again below instead of
  // being remembered.
  if (!VornApp::IsWindowMode()) {
    FindFullScreenFormats(d3d);
    if (st.fullScreen16 == D3DFMT_UNKNOWN && st.fullScreen32 == D3DFMT_UNKNOWN) {
      VornApp::Log("    エラー : 要求された解像度はサポートされていません。\n");
      VornApp::Log("             自動的にウィンドウモードに移行します。\n");
      VornApp::SetWindowMode(1);
      VornApp::ResetWindowStyle();
    }
  }
  // A size offered only in 32-bit modes is shown in 32 bits even without the request.
  if (st.requests.screen32 && st.fullScreen32 != D3DFMT_UNKNOWN)
    st.screenFormat = st.fullScreen32;
  else if (st.fullScreen16 != D3DFMT_UNKNOWN)
    st.screenFormat = st.fullScreen16;
  else
    st.screenFormat = st.fullScreen32;

  // Zeroed first, so a failed query leaves the desktop format at D3DFMT_UNKNOWN and not at a
  // random value.
  D3DDISPLAYMODE desktop{};
  d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop);
  st.desktopFormat = desktop.Format;
  // A window shares the desktop's display mode, so the desktop format replaces the full-screen
  // choice, also after the switch to window mode above.
  if (VornApp::IsWindowMode()) st.screenFormat = st.desktopFormat;
  VornApp::Log("      * Screen Data [%d x %d x %d %s]\n", static_cast<int>(desktop.Width),
               static_cast<int>(desktop.Height), static_cast<int>(desktop.RefreshRate),
               GetFormatName(desktop.Format));

  // The full-screen search keeps only 16- and 32-bit formats, so this catches a window on a 24-bit
  // desktop. It has to follow the line that takes over the desktop format.
  if (st.screenFormat == D3DFMT_R8G8B8) {
    VornApp::MessageBox(MB_ICONERROR, "ERROR Can't Support 24Bit ScreenMode", "%s",
                        "24Bitの画面モードはDirectX8.1ではサポートされていません");
    return 0;
  }
  ChooseTextureFormats(d3d);
  return 1;
}

// Needs the Direct3D object, the window, filled present parameters and, in st.deviceMode, the best
// mode to try. Modes are only lowered from there: a start at 1 tries 1, 2 and 3, never 0.
uint32_t VornGraphics::CreateDevice() {
  vorn_graphics::State& st = S();
  VornApp::Log("\n");
  const DWORD extra = VornApp::IsThreadMode() ? D3DCREATE_MULTITHREADED : 0;
  HRESULT hr = E_FAIL;
  uint32_t mode = st.deviceMode;
  for (; mode <= kVornDeviceReference; ++mode) {
    const DeviceTry& t = kDeviceTries[mode];
    hr = st.direct3d->CreateDevice(D3DADAPTER_DEFAULT, t.type, VornApp::GetWindowHandle(),
                                   t.behaviour | extra, &st.present, &st.device);
    if (SUCCEEDED(hr)) {
      VornApp::Log("%s", t.log);
      break;
    }
    // The test after the loop relies on a null pointer to tell that every try failed.
    st.device = nullptr;
  }
  if (!st.device) {
    VornApp::Log("  エラー : デバイスの作成に失敗 [%s]\n", GetErrorString(hr));
    VornApp::Log(
        "           DirectX側のエラーで無い場合は他のソフトがビデオカードを占有してる"
        "可能性があります。");
    return 0;
  }
  // The mode the device was actually made in, which a fallback may have lowered.
  st.deviceMode = mode;
  // Modes 2 and 3 both create the device with software vertex processing; GetCapsValue reports
  // this flag.
  st.softwareVertexProcessing = mode >= kVornDeviceSoftwareTnL ? 1 : 0;

  VornApp::Log("  ■ 空きビデオメモリ量 [%uMB]\n", st.device->GetAvailableTextureMem() >> 20);
  const D3DPRESENT_PARAMETERS& p = st.present;
  const int32_t bpp = static_cast<int32_t>(GetFormatBytes(p.BackBufferFormat));
  // Bytes of all back buffers together: one of 640 x 480 at 4 bytes a pixel is 1228800. The depth
  // buffer is not part of this sum.
  const int32_t backBuffer =
      bpp * static_cast<int32_t>(p.BackBufferCount * p.BackBufferWidth * p.BackBufferHeight);
  AddVideoMemoryUse(backBuffer);
  // The visible image counts too. In a window that is the whole desktop, otherwise the back-buffer
  // figure is added again: 1228800 twice is logged as 2.344MB.
  if (p.Windowed)
    AddVideoMemoryUse(bpp * GetSystemMetrics(SM_CXSCREEN) * GetSystemMetrics(SM_CYSCREEN));
  else
    AddVideoMemoryUse(backBuffer);
  VornApp::Log("  ■ 使用ビデオメモリ量 [%.3lfMB]\n",
               static_cast<double>(st.videoMemory) / 1048576.0);
  // Zero asks Direct3D to evict all managed resources from video memory, not none; RestoreDevice
  // does the same after a reset.
  st.device->ResourceManagerDiscardBytes(0);
  return 1;
}
