// VornInput start-up and shutdown: the DirectInput object, the keyboard and the joysticks.
#include "engine/core/input.h"

#include <cstddef>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/core/input_pad_record.h"
#include "engine/core/input_state.h"
#include "platform/win32.h"

namespace vorn_input {

Storage& S() {
  static Storage storage;
  return storage;
}

namespace {

// One data format entry: which object, where its value goes in VornJoystickState, and which kinds
// match. DIDFT_OPTIONAL lets SetDataFormat succeed on a device that lacks the object.
#define VORN_AXIS(guid, field, aspect)                             \
  {                                                                \
    &guid, static_cast<DWORD>(offsetof(VornJoystickState, field)), \
        DIDFT_OPTIONAL | DIDFT_AXIS | DIDFT_ANYINSTANCE, aspect    \
  }
// The six axes in the order X, Y, Z, Rx, Ry, Rz, as indices 0-5 of a state array.
#define VORN_AXES(field, aspect)                                                         \
  VORN_AXIS(GUID_XAxis, field[0], aspect), VORN_AXIS(GUID_YAxis, field[1], aspect),      \
      VORN_AXIS(GUID_ZAxis, field[2], aspect), VORN_AXIS(GUID_RxAxis, field[3], aspect), \
      VORN_AXIS(GUID_RyAxis, field[4], aspect), VORN_AXIS(GUID_RzAxis, field[5], aspect)
#define VORN_SLIDERS(aspect) \
  VORN_AXIS(GUID_Slider, slider[0], aspect), VORN_AXIS(GUID_Slider, slider[1], aspect)
// Each hat takes four bytes, so hat 2 lands at pov + 8.
#define VORN_POV(n)                                                            \
  {                                                                            \
    &GUID_POV, static_cast<DWORD>(offsetof(VornJoystickState, pov) + 4 * (n)), \
        DIDFT_OPTIONAL | DIDFT_POV | DIDFT_ANYINSTANCE, 0                      \
  }
// A null GUID accepts a button of any type; each button fills one byte.
#define VORN_BUTTON(n)                                                       \
  {                                                                          \
    nullptr, static_cast<DWORD>(offsetof(VornJoystickState, buttons) + (n)), \
        DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0                 \
  }

// Not const because DIDATAFORMAT points to non-const entries. Offsets come from VornJoystickState,
// so a field moved there moves here too, but a new field needs its own entry.
DIOBJECTDATAFORMAT g_joystickObjects[] = {
    VORN_AXIS(GUID_XAxis, x, DIDOI_ASPECTPOSITION),
    VORN_AXIS(GUID_YAxis, y, DIDOI_ASPECTPOSITION),
    VORN_AXIS(GUID_ZAxis, z, DIDOI_ASPECTPOSITION),
    VORN_AXIS(GUID_RxAxis, rx, DIDOI_ASPECTPOSITION),
    VORN_AXIS(GUID_RyAxis, ry, DIDOI_ASPECTPOSITION),
    VORN_AXIS(GUID_RzAxis, rz, DIDOI_ASPECTPOSITION),
    VORN_AXES(velocity, DIDOI_ASPECTVELOCITY),
    VORN_AXES(acceleration, DIDOI_ASPECTACCEL),
    VORN_AXES(force, DIDOI_ASPECTFORCE),
    VORN_SLIDERS(DIDOI_ASPECTPOSITION),
    VORN_SLIDERS(DIDOI_ASPECTVELOCITY),
    VORN_SLIDERS(DIDOI_ASPECTACCEL),
    VORN_SLIDERS(DIDOI_ASPECTFORCE),
    VORN_POV(0),
    VORN_POV(1),
    VORN_POV(2),
    VORN_POV(3),
    VORN_BUTTON(0),
    VORN_BUTTON(1),
    VORN_BUTTON(2),
    VORN_BUTTON(3),
    VORN_BUTTON(4),
    VORN_BUTTON(5),
    VORN_BUTTON(6),
    VORN_BUTTON(7),
    VORN_BUTTON(8),
    VORN_BUTTON(9),
    VORN_BUTTON(10),
    VORN_BUTTON(11),
    VORN_BUTTON(12),
    VORN_BUTTON(13),
    VORN_BUTTON(14),
    VORN_BUTTON(15),
};

#undef VORN_AXIS
#undef VORN_AXES
#undef VORN_SLIDERS
#undef VORN_POV
#undef VORN_BUTTON

// Gives the device up before releasing it and clears the caller's pointer, so calling this again
// on the same record does nothing.
void Release(IDirectInputDevice8A** device) {
  if (*device) {
    (*device)->Unacquire();
    (*device)->Release();
    *device = nullptr;
  }
}

BOOL CALLBACK EnumJoystick(LPCDIDEVICEINSTANCEA instance, LPVOID) {
  Storage& s = S();
  // Tested before the record is indexed, as maxJoysticks may be 0.
  if (s.joystickCount >= s.maxJoysticks) return DIENUM_STOP;
  VornJoystickRecord& record = s.joysticks[s.joystickCount];
  if (FAILED(s.input->CreateDevice(instance->guidInstance, &record.device, nullptr))) {
    record.device = nullptr;
    return DIENUM_STOP;
  }
  // Raised only once the device exists, so after enumeration every record below the count holds
  // one; set-up may still clear some of them.
  ++s.joystickCount;
  return s.joystickCount < s.maxJoysticks ? DIENUM_CONTINUE : DIENUM_STOP;
}

}  // namespace

// Axes are reported as absolute positions, not as changes since the last read. The data size has
// to equal the state structure that reads are made into.
const DIDATAFORMAT kJoystickFormat = {
    sizeof(DIDATAFORMAT),
    sizeof(DIOBJECTDATAFORMAT),
    DIDF_ABSAXIS,
    sizeof(VornJoystickState),
    static_cast<DWORD>(sizeof(g_joystickObjects) / sizeof(g_joystickObjects[0])),
    g_joystickObjects};

}  // namespace vorn_input

using vorn_input::S;

int32_t VornInput::Initialize(HINSTANCE instance) {
  vorn_trace::Hit("VornInput::Initialize");
  vorn_input::Storage& s = S();
  // Forgets held pointers without releasing them, so a second start belongs after Finalize.
  std::memset(&s, 0, sizeof(s));
  // COM must already be initialised on this thread. An object made this way, unlike one from
  // DirectInput8Create, still needs its own Initialize call before use.
  if (FAILED(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A,
                              reinterpret_cast<void**>(&s.input)))) {
    s.input = nullptr;
    VornApp::Log("  エラー : DirectInputオブジェクトの生成に失敗\n");
    VornApp::MessageBox(MB_OK | MB_ICONSTOP, "Error",
                        "DirectX8.1が正しくインストールされていない可能性があります");
    return 0;
  }
  // On failure the object stays in s.input, and Finalize releases it.
  if (FAILED(s.input->Initialize(instance, DIRECTINPUT_VERSION))) {
    VornApp::Log("  エラー : DirectInputオブジェクトの初期化に失敗\n");
    return 0;
  }
  InitializeKeyboard();
  InitializeJoystick();
  return 1;
}

void VornInput::InitializeKeyboard() {
  vorn_input::Storage& s = S();
  if (FAILED(s.input->CreateDevice(GUID_SysKeyboard, &s.keyboard, nullptr))) {
    s.keyboard = nullptr;
    VornApp::Log("  エラー : キーボードデバイスの生成に失敗\n");
    return;
  }
  // The format, cooperative level and buffer size are all set before Acquire, because DirectInput
  // refuses these changes on an acquired device.
  if (FAILED(s.keyboard->SetDataFormat(&c_dfDIKeyboard))) {
    VornApp::Log("  エラー : キーボードのデータ形式の設定に失敗\n");
    return;
  }
  // Non-exclusive leaves the keyboard usable by other programs; foreground means input arrives
  // only while the main window is active.
  if (FAILED(s.keyboard->SetCooperativeLevel(VornApp::GetWindowHandle(),
                                             DISCL_NONEXCLUSIVE | DISCL_FOREGROUND))) {
    VornApp::Log("  エラー : キーボードの協調レベルの設定に失敗\n");
    return;
  }
  // DIPH_DEVICE with object 0 addresses the whole device. The default buffer size is 0, which
  // would give no buffered key events.
  DIPROPDWORD buffer{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE},
                     kKeyboardBufferSize};
  if (FAILED(s.keyboard->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph))) {
    VornApp::Log("  エラー : キーボードのバッファサイズの設定に失敗\n");
    return;
  }
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  if (FAILED(s.keyboard->GetCapabilities(&caps))) {
    VornApp::Log("  エラー : キーボードの能力の取得に失敗\n");
    return;
  }
  VornApp::Log("      %dキー\n", static_cast<int>(caps.dwButtons));
  if (FAILED(s.keyboard->Acquire())) VornApp::Log("  エラー : キーボードの入力の開始に失敗\n");
}

void VornInput::InitializeJoystick() {
  vorn_input::Storage& s = S();
  // This is the number of joysticks the driver supports, not how many are attached. It only caps
  // the record count: 20 slots become 16, and 0 lets no joystick in.
  const UINT slots = joyGetNumDevs();
  s.maxJoysticks = slots < kMaxJoysticks ? slots : kMaxJoysticks;
  s.joystickCount = 0;
  if (FAILED(s.input->EnumDevices(DI8DEVCLASS_GAMECTRL, vorn_input::EnumJoystick, nullptr,
                                  DIEDFL_ATTACHEDONLY))) {
    VornApp::Log("  エラー : ジョイスティックの列挙に失敗\n");
    // Devices made before the failure are released here, and their records stay behind with null
    // pointers.
    for (uint32_t i = 0; i < s.joystickCount; ++i) vorn_input::Release(&s.joysticks[i].device);
    return;
  }
  const HWND window = VornApp::GetWindowHandle();
  for (uint32_t i = 0; i < s.joystickCount; ++i) {
    VornJoystickRecord& r = s.joysticks[i];
    IDirectInputDevice8A* d = r.device;
    if (!d) continue;
    VornApp::Log("    ジョイスティック %u\n", static_cast<unsigned>(i));
    DIDEVICEINSTANCEA info{};
    info.dwSize = sizeof(info);
    DIDEVCAPS caps{};
    caps.dwSize = sizeof(caps);
    const char* failure = nullptr;
    // The chain stops at the first failing step, so one message is logged and one release below
    // serves all four. Exclusive access is what DirectInput demands for force feedback.
    if (FAILED(d->SetDataFormat(&vorn_input::kJoystickFormat)))
      failure = "  エラー : ジョイスティックのデータ形式の設定に失敗\n";
    else if (FAILED(d->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND)))
      failure = "  エラー : ジョイスティックの協調レベルの設定に失敗\n";
    else if (FAILED(d->GetDeviceInfo(&info)))
      failure = "  エラー : ジョイスティックの情報の取得に失敗\n";
    else if (FAILED(d->GetCapabilities(&caps)))
      failure = "  エラー : ジョイスティックの能力の取得に失敗\n";
    if (failure) {
      VornApp::Log("%s", failure);
      // The record keeps its place with a null device, so the joysticks after it keep their
      // indices.
      vorn_input::Release(&r.device);
      continue;
    }
    VornApp::Log("      %s\n", info.tszProductName);
    // Either flag is enough: such a device has to be polled before its state is read.
    r.polled = (caps.dwFlags & (DIDC_POLLEDDEVICE | DIDC_POLLEDDATAFORMAT)) ? 1 : 0;
    r.forceFeedback = (caps.dwFlags & DIDC_FORCEFEEDBACK) ? 1 : 0;
    // The callback gets the record, not the device, so that it can store the calibration and clear
    // the pointer on failure. After this call d may refer to a released device; use r.device.
    d->EnumObjects(EnumAxisCallback, &r, DIDFT_AXIS);
    if (!r.device) continue;  // the axis calibration gave the device up
    if (FAILED(r.device->Acquire())) {
      VornApp::Log("  エラー : ジョイスティックの入力の開始に失敗\n");
      vorn_input::Release(&r.device);
    }
  }
}

// Called once for each axis of the joystick. It reads the axis range and keeps centre and
// half-width for X and Y; other axes are only logged. A range that cannot be read releases the
// whole joystick and ends the enumeration.
BOOL CALLBACK VornInput::EnumAxisCallback(LPCDIDEVICEOBJECTINSTANCEA object, LPVOID ref) {
  auto* r = static_cast<VornJoystickRecord*>(ref);
  // DIPH_BYID with the object's dwType selects this one axis; the two zeros are the limits that
  // GetProperty fills in.
  DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), object->dwType, DIPH_BYID}, 0, 0};
  if (FAILED(r->device->GetProperty(DIPROP_RANGE, &range.diph))) {
    VornApp::Log("  エラー : 軸の範囲の取得に失敗\n");
    vorn_input::Release(&r->device);
    return DIENUM_STOP;
  }
  // Midpoint and half-width in 64 bits: a range near the limits of a LONG must not overflow.
  const int64_t centre = (static_cast<int64_t>(range.lMin) + range.lMax) / 2;
  // Measured from the centre to the upper end. A range of 0 to 65535 gives centre 32767 and
  // half-width 32768; -1000 to 1000 gives 0 and 1000.
  const int64_t half = range.lMax - centre;
  if (object->guidType == GUID_XAxis) {
    r->centerX = static_cast<int32_t>(centre);
    r->halfRangeX = static_cast<int32_t>(half);
  } else if (object->guidType == GUID_YAxis) {
    r->centerY = static_cast<int32_t>(centre);
    r->halfRangeY = static_cast<int32_t>(half);
  }
  VornApp::Log("      %s : %d - %d\n", object->tszName, static_cast<int>(range.lMin),
               static_cast<int>(range.lMax));
  return DIENUM_CONTINUE;
}

void VornInput::Finalize() {
  vorn_trace::Hit("VornInput::Finalize");
  vorn_input::Storage& s = S();
  // Goes through all records, not just the counted ones, as Release skips null devices. The
  // devices go before the DirectInput object that made them.
  for (VornJoystickRecord& r : s.joysticks) vorn_input::Release(&r.device);
  vorn_input::Release(&s.keyboard);
  if (s.input) {
    s.input->Release();
    s.input = nullptr;
  }
  s.joystickCount = 0;
  vorn_input::ReleaseRecordings();
  VornApp::Log("\n============================================== Destroy DirectInput\n");
}
