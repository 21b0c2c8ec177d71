/*
 * Exercises the platform's DirectInput 8 interfaces as a program would call them, with keys,
 * joysticks and focus changes injected through the testing calls rather than real hardware. The
 * fixture creates a window, an initialized input object and a joystick data format, and its
 * helpers turn these into devices that are ready to acquire or already acquired. Tests then
 * alternate injected changes with state or buffer reads and compare both the data and the exact
 * result codes. Order matters: a device gets its data format before it is acquired, and the test
 * of joysticks started early stands ahead of the fixture's tests.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dinput8.h"
#include "platform/dinput8/hardware.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

namespace pt = platform::testing;

// A small joystick format: X, Y, X velocity (never present), two hats, 16 buttons.
struct Pad {
  // These sit at offsets 0, 4 and 8, which PadObjects repeats as plain numbers, so moving a field
  // means changing both places.
  LONG x, y, xVelocity;
  // Offsets 12 and 16. A hat reads as hundredths of a degree clockwise from up, or 0xFFFFFFFF when
  // centred.
  DWORD pov[2];
  // Offsets 20 to 35, one byte for each button, with 0x80 for pressed.
  BYTE buttons[16];
};
// 3 * 4 + 2 * 4 + 16 = 36: the fields leave no padding, so the literal offsets in PadObjects hold.
static_assert(sizeof(Pad) == 36);

// Each entry is optional and takes any instance, so a joystick with fewer axes, hats or buttons
// still accepts the format. GUID_XAxis stands twice, and the aspect flag is what tells the
// position at 0 from the velocity at 8.
std::vector<DIOBJECTDATAFORMAT> PadObjects() {
  std::vector<DIOBJECTDATAFORMAT> o = {
      {&GUID_XAxis, 0, DIDFT_OPTIONAL | DIDFT_AXIS | DIDFT_ANYINSTANCE, DIDOI_ASPECTPOSITION},
      {&GUID_YAxis, 4, DIDFT_OPTIONAL | DIDFT_AXIS | DIDFT_ANYINSTANCE, DIDOI_ASPECTPOSITION},
      {&GUID_XAxis, 8, DIDFT_OPTIONAL | DIDFT_AXIS | DIDFT_ANYINSTANCE, DIDOI_ASPECTVELOCITY},
      {&GUID_POV, 12, DIDFT_OPTIONAL | DIDFT_POV | DIDFT_ANYINSTANCE, 0},
      {&GUID_POV, 16, DIDFT_OPTIONAL | DIDFT_POV | DIDFT_ANYINSTANCE, 0},
  };
  // Button i lands at byte 20 + i, so button 12 is at 32 and the last one at 35. The null GUID
  // leaves the choice of object to the DIDFT_BUTTON flag.
  for (DWORD i = 0; i < 16; ++i)
    o.push_back({nullptr, 20 + i, DIDFT_OPTIONAL | DIDFT_BUTTON | DIDFT_ANYINSTANCE, 0});
  return o;
}

// Joysticks started ahead of the first input object (while a program waits for something
// else) are not started again by it, and the last input object stops them. Defined before the
// fixture's tests, which hide the display's input for the rest of the process.
TEST(PreparedJoysticks, TheInputObjectTakesThemOverAndStopsThem) {
  // The dummy driver lets SDL start without a display; it has to be in the environment before SDL
  // brings up its video.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  platform::PrepareJoysticks();
  // SDL counts the starts of a subsystem, so a repeated call that added an unmatched start would
  // leave the joysticks running at the last check of this test.
  platform::PrepareJoysticks();
  ASSERT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  IDirectInput8A* di = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A,
                             reinterpret_cast<void**>(&di)),
            S_OK);
  ASSERT_EQ(di->Initialize(nullptr, DIRECTINPUT_VERSION), DI_OK);
  EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  di->Release();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  CoUninitialize();
}

// Gives each test a fresh window and input object. Devices made by the helpers belong to the
// fixture, so a test uses them without releasing them.
class DirectInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    pt::ResetWindowSystem();
    pt::ResetInput();
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "dinput";
    // RegisterClassA refuses a name that is already taken, and no test unregisters this one, so
    // success here relies on the window system reset between tests.
    ASSERT_NE(RegisterClassA(&wc), 0);
    window_ = CreateWindowExA(0, "dinput", "dinput", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320,
                              240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A,
                               reinterpret_cast<void**>(&di_)),
              S_OK);
    ASSERT_EQ(di_->Initialize(nullptr, DIRECTINPUT_VERSION), DI_OK);
    padObjects_ = PadObjects();
    // The format keeps a bare pointer into padObjects_, so the vector must be filled first and
    // must not grow afterwards.
    padFormat_ = {sizeof(DIDATAFORMAT),
                  sizeof(DIOBJECTDATAFORMAT),
                  DIDF_ABSAXIS,
                  sizeof(Pad),
                  static_cast<DWORD>(padObjects_.size()),
                  padObjects_.data()};
  }
  void TearDown() override {
    // Devices go before the input object that made them, and both go before the resets and
    // CoUninitialize.
    for (auto* d : devices_) d->Release();
    // GoogleTest runs TearDown even when an assertion in SetUp failed, so di_ may still be null
    // here.
    if (di_) di_->Release();
    pt::ResetInput();
    pt::ResetWindowSystem();
    CoUninitialize();
  }

  // Returns an acquired keyboard that loses its input when the window loses focus. The format and
  // the buffer size come before Acquire because DirectInput refuses to change them on an acquired
  // device.
  IDirectInputDevice8A* Keyboard(DWORD buffer) {
    IDirectInputDevice8A* k = nullptr;
    EXPECT_EQ(di_->CreateDevice(GUID_SysKeyboard, &k, nullptr), DI_OK);
    devices_.push_back(k);
    EXPECT_EQ(k->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    EXPECT_EQ(k->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    // DIPH_DEVICE with object 0 addresses the device as a whole; the value is the number of events
    // the buffer can hold.
    DIPROPDWORD p{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, buffer};
    EXPECT_EQ(k->SetProperty(DIPROP_BUFFERSIZE, &p.diph), DI_OK);
    EXPECT_EQ(k->Acquire(), DI_OK);
    return k;
  }

  std::vector<GUID> Joysticks() {
    std::vector<GUID> out;
    di_->EnumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](LPCDIDEVICEINSTANCEA d, LPVOID ref) -> BOOL {
          static_cast<std::vector<GUID>*>(ref)->push_back(d->guidInstance);
          return DIENUM_CONTINUE;
        },
        &out, DIEDFL_ATTACHEDONLY);
    return out;
  }

  // The index counts places in the current enumeration, so it shifts when an earlier joystick is
  // unplugged. The device comes back unacquired, which leaves a test free to set properties first.
  IDirectInputDevice8A* Joystick(int index,
                                 DWORD cooperation = DISCL_EXCLUSIVE | DISCL_FOREGROUND) {
    const std::vector<GUID> guids = Joysticks();
    EXPECT_LT(index, static_cast<int>(guids.size()));
    IDirectInputDevice8A* j = nullptr;
    EXPECT_EQ(di_->CreateDevice(guids[static_cast<size_t>(index)], &j, nullptr), DI_OK);
    devices_.push_back(j);
    EXPECT_EQ(j->SetDataFormat(&padFormat_), DI_OK);
    EXPECT_EQ(j->SetCooperativeLevel(window_, cooperation), DI_OK);
    return j;
  }

  Pad Read(IDirectInputDevice8A* j, HRESULT expected = DI_OK) {
    Pad pad;
    // The fill makes a field the device failed to write stand out: an absent axis must read 0, not
    // 0xCDCDCDCD.
    std::memset(&pad, 0xCD, sizeof(pad));
    // When a failure is expected the returned Pad carries no meaning, and such callers ignore it.
    EXPECT_EQ(j->GetDeviceState(sizeof(pad), &pad), expected);
    return pad;
  }

  HWND window_ = nullptr;
  IDirectInput8A* di_ = nullptr;
  // One reference for each entry. A test that releases a device itself must take it out of this
  // list first.
  std::vector<IDirectInputDevice8A*> devices_;
  std::vector<DIOBJECTDATAFORMAT> padObjects_;
  DIDATAFORMAT padFormat_{};
};

TEST_F(DirectInputTest, CreationAndInitializationFailures) {
  IDirectInput8A* other = nullptr;
  // The first argument is the result for creating the object, the second the result for
  // Initialize; S_OK lets that step go ahead.
  pt::FailDirectInput(E_FAIL, S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A,
                             reinterpret_cast<void**>(&other)),
            E_FAIL);
  EXPECT_EQ(other, nullptr);
  pt::FailDirectInput(S_OK, DIERR_NOTINITIALIZED);
  ASSERT_EQ(CoCreateInstance(CLSID_DirectInput8, nullptr, CLSCTX_ALL, IID_IDirectInput8A,
                             reinterpret_cast<void**>(&other)),
            S_OK);
  EXPECT_EQ(other->Initialize(nullptr, DIRECTINPUT_VERSION), DIERR_NOTINITIALIZED);
  IDirectInputDevice8A* device = nullptr;
  // An object whose Initialize failed still exists, but it must refuse to make devices.
  EXPECT_EQ(other->CreateDevice(GUID_SysKeyboard, &device, nullptr), DIERR_NOTINITIALIZED);
  pt::FailDirectInput(S_OK, S_OK);
  // A refused version is not final: the same object accepts the right version on the next call and
  // then works.
  EXPECT_EQ(other->Initialize(nullptr, 0x0700), DIERR_OLDDIRECTINPUTVERSION);
  EXPECT_EQ(other->Initialize(nullptr, DIRECTINPUT_VERSION), DI_OK);
  // GUID_XAxis names a kind of axis, not a device, so creation fails and the pointer stays null.
  EXPECT_EQ(other->CreateDevice(GUID_XAxis, &device, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(device, nullptr);
  other->Release();
  // joyGetNumDevs counts the slots the system offers, not the joysticks attached, so it is 16
  // although none was added.
  EXPECT_EQ(joyGetNumDevs(), 16u);
  pt::SetJoystickSlots(2);
  EXPECT_EQ(joyGetNumDevs(), 2u);
}

TEST_F(DirectInputTest, KeyboardStateAndBufferedEvents) {
  IDirectInputDevice8A* k = Keyboard(4);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(k->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(GET_DIDEVICE_TYPE(caps.dwDevType), DI8DEVTYPE_KEYBOARD);
  EXPECT_GT(caps.dwButtons, 100u);

  // Three changes: Z down, Left down, Z up. The immediate state shows where they ended, while the
  // buffer keeps each of them in order.
  pt::SetInputKey(DIK_Z, true);
  pt::SetInputKey(DIK_LEFT, true);
  pt::SetInputKey(DIK_Z, false);
  BYTE keys[256];
  ASSERT_EQ(k->GetDeviceState(sizeof(keys), keys), DI_OK);
  EXPECT_EQ(keys[DIK_Z], 0);
  EXPECT_EQ(keys[DIK_LEFT], 0x80);
  // The size must equal the data size of the format, 256 bytes for the keyboard, so 255 is
  // refused.
  EXPECT_EQ(k->GetDeviceState(255, keys), DIERR_INVALIDPARAM);

  DIDEVICEOBJECTDATA events[8];
  // The count goes in as the room in the array and comes back as the number delivered. Asking for
  // 2 of the 3 events leaves the third queued for the next read.
  DWORD count = 2;
  ASSERT_EQ(k->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0), DI_OK);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(events[0].dwOfs, static_cast<DWORD>(DIK_Z));
  EXPECT_EQ(events[0].dwData, 0x80u);
  EXPECT_EQ(events[1].dwOfs, static_cast<DWORD>(DIK_LEFT));
  EXPECT_LT(events[0].dwSequence, events[1].dwSequence);
  count = 8;
  ASSERT_EQ(k->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0), DI_OK);
  ASSERT_EQ(count, 1u);  // the release of Z
  EXPECT_EQ(events[0].dwOfs, static_cast<DWORD>(DIK_Z));
  EXPECT_EQ(events[0].dwData, 0u);

  // Six changes into a buffer of four: the first four survive, the overflow is reported once.
  for (int i = 0; i < 3; ++i) {
    pt::SetInputKey(DIK_X, true);
    pt::SetInputKey(DIK_X, false);
  }
  // The reads above emptied the buffer, so down, up, down, up fill its four places and the third
  // pair is dropped.
  count = 8;
  // DI_BUFFEROVERFLOW is a success code: the surviving events are delivered together with it.
  EXPECT_EQ(k->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0), DI_BUFFEROVERFLOW);
  EXPECT_EQ(count, 4u);
  count = 8;
  EXPECT_EQ(k->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0), DI_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(DirectInputTest, ForegroundDevicesFollowTheWindowFocus) {
  IDirectInputDevice8A* k = Keyboard(8);
  pt::SetInputKey(DIK_A, true);
  BYTE keys[256];
  ASSERT_EQ(k->GetDeviceState(sizeof(keys), keys), DI_OK);

  pt::SimulateFocus(false);
  // The first read after the loss reports it and leaves the device unacquired; later reads then
  // get DIERR_NOTACQUIRED until an Acquire succeeds.
  EXPECT_EQ(k->GetDeviceState(sizeof(keys), keys), DIERR_INPUTLOST);
  EXPECT_EQ(k->GetDeviceState(sizeof(keys), keys), DIERR_NOTACQUIRED);
  EXPECT_EQ(k->Acquire(), DIERR_OTHERAPPHASPRIO);
  pt::SetInputKey(DIK_S, true);  // typed elsewhere: not buffered for this device

  pt::SimulateFocus(true);
  EXPECT_EQ(k->Acquire(), DI_OK);
  EXPECT_EQ(k->Acquire(), DI_NOEFFECT);
  ASSERT_EQ(k->GetDeviceState(sizeof(keys), keys), DI_OK);
  // The immediate state shows the keys held now, so S counts as down although it was pressed while
  // the device was unacquired.
  EXPECT_EQ(keys[DIK_A], 0x80);
  EXPECT_EQ(keys[DIK_S], 0x80);
  DWORD count = 8;
  DIDEVICEOBJECTDATA events[8];
  ASSERT_EQ(k->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events, &count, 0), DI_OK);
  // The press of A was made while acquired and has not been read, yet it is gone too: acquiring
  // again starts with an empty buffer.
  EXPECT_EQ(count, 0u);

  // A background device is not concerned by the focus.
  IDirectInputDevice8A* b = nullptr;
  ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &b, nullptr), DI_OK);
  devices_.push_back(b);
  ASSERT_EQ(b->SetDataFormat(&c_dfDIKeyboard), DI_OK);
  ASSERT_EQ(b->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND), DI_OK);
  ASSERT_EQ(b->Acquire(), DI_OK);
  pt::SimulateFocus(false);
  EXPECT_EQ(b->GetDeviceState(sizeof(keys), keys), DI_OK);
}

TEST_F(DirectInputTest, CooperativeLevelRules) {
  IDirectInputDevice8A* k = nullptr;
  ASSERT_EQ(di_->CreateDevice(GUID_SysKeyboard, &k, nullptr), DI_OK);
  devices_.push_back(k);
  // A level needs exactly one of exclusive and nonexclusive, and one of foreground and background.
  // This call breaks the first rule, the next one the second.
  EXPECT_EQ(
      k->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
      DIERR_INVALIDPARAM);
  EXPECT_EQ(k->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE), DIERR_INVALIDPARAM);
  EXPECT_EQ(k->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), E_HANDLE);
  EXPECT_EQ(k->Acquire(), DIERR_INVALIDPARAM);  // no data format yet
  DWORD count = 1;
  DIDEVICEOBJECTDATA e;
  // The buffer size was never set, and that is reported ahead of the device not being acquired.
  EXPECT_EQ(k->GetDeviceData(sizeof(e), &e, &count, 0), DIERR_NOTBUFFERED);
}

TEST_F(DirectInputTest, JoystickEnumerationCapabilitiesAndObjects) {
  // The numbers are axes, buttons and hats, so "second" below has 3, 4 and 0.
  pt::AddVirtualJoystick("first", 2, 12, 1);
  pt::AddVirtualJoystick("second", 3, 4, 0);
  pt::AddVirtualJoystick("gone", 2, 2, 0);
  // Joysticks are numbered in the order they were added, so 2 is "gone".
  pt::UnplugJoystick(2);
  ASSERT_EQ(Joysticks().size(), 2u);

  IDirectInputDevice8A* j = Joystick(1);
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof(info);
  ASSERT_EQ(j->GetDeviceInfo(&info), DI_OK);
  EXPECT_STREQ(info.tszProductName, "second");
  EXPECT_EQ(GET_DIDEVICE_TYPE(info.dwDevType), DI8DEVTYPE_JOYSTICK);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof(caps);
  ASSERT_EQ(j->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwAxes, 3u);
  EXPECT_EQ(caps.dwButtons, 4u);
  EXPECT_NE(caps.dwFlags & DIDC_POLLEDDATAFORMAT, 0u);

  struct Seen {
    std::vector<std::string> names;
    std::vector<DWORD> ofs;
  } seen;
  ASSERT_EQ(j->EnumObjects(
                [](LPCDIDEVICEOBJECTINSTANCEA o, LPVOID ref) -> BOOL {
                  static_cast<Seen*>(ref)->names.push_back(o->tszName);
                  static_cast<Seen*>(ref)->ofs.push_back(o->dwOfs);
                  return DIENUM_CONTINUE;
                },
                &seen, DIDFT_AXIS),
            DI_OK);
  // The pad format has no entry for Z, so its offset is left unchecked.
  EXPECT_EQ(seen.names, (std::vector<std::string>{"X Axis", "Y Axis", "Z Axis"}));
  EXPECT_EQ(seen.ofs[0], 0u);  // X and Y where the data format put them
  EXPECT_EQ(seen.ofs[1], 4u);

  // A callback may release the device it enumerates and stop.
  IDirectInputDevice8A* doomed = Joystick(0);
  // The callback below drops the device's one reference, so TearDown must not release it again.
  devices_.pop_back();
  // The device has to stay usable inside EnumObjects after that release, until the stop is seen
  // and the result returned.
  EXPECT_EQ(doomed->EnumObjects(
                [](LPCDIDEVICEOBJECTINSTANCEA, LPVOID ref) -> BOOL {
                  static_cast<IDirectInputDevice8A*>(ref)->Release();
                  return DIENUM_STOP;
                },
                doomed, DIDFT_AXIS),
            DI_OK);
}

TEST_F(DirectInputTest, JoystickStateAxesButtonsAndHats) {
  pt::AddVirtualJoystick("pad", 2, 20, 1);
  IDirectInputDevice8A* j = Joystick(0);
  ASSERT_EQ(j->Acquire(), DI_OK);
  ASSERT_EQ(j->Poll(), DI_OK);

  Pad pad = Read(j);
  EXPECT_EQ(pad.x, 32768);  // centred on the default range 0..65535
  EXPECT_EQ(pad.xVelocity, 0);
  EXPECT_EQ(pad.pov[0], 0xFFFFFFFFu);
  EXPECT_EQ(pad.pov[1], 0xFFFFFFFFu);  // no second hat: centred

  // The default range shifts a position by 32768: -32768 becomes 0, -1 becomes 32767 and 32767
  // becomes 65535.
  struct {
    int32_t position;
    LONG expected;
  } const axes[] = {{-32768, 0}, {32767, 65535}, {0, 32768}, {-1, 32767}};
  for (const auto& c : axes) {
    // The arguments are joystick, axis and position. No Poll follows, so a read must pick up the
    // change by itself.
    pt::SetJoystickAxis(0, 0, c.position);
    EXPECT_EQ(Read(j).x, c.expected) << c.position;
  }
  pt::SetJoystickButton(0, 3, true);
  pt::SetJoystickButton(0, 12, true);
  pt::SetJoystickButton(0, 17, true);  // beyond the format: not read
  pt::SetJoystickHat(0, 0, 9000);
  pad = Read(j);
  EXPECT_EQ(pad.buttons[3], 0x80);
  EXPECT_EQ(pad.buttons[12], 0x80);
  EXPECT_EQ(pad.buttons[0], 0);
  EXPECT_EQ(pad.pov[0], 9000u);

  // Ranges: read by id, set for one axis or the whole device.
  DIPROPRANGE range{
      {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1), DIPH_BYID},
      0,
      0};
  // Instance 1 is the Y axis; X is instance 0 and keeps its default range when this one changes.
  ASSERT_EQ(j->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMin, 0);
  EXPECT_EQ(range.lMax, 65535);
  range.lMin = -1000;
  range.lMax = 1000;
  ASSERT_EQ(j->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  pt::SetJoystickAxis(0, 1, -32768);
  EXPECT_EQ(Read(j).y, -1000);
  // The two failures differ: button 0 exists but has no range, while axis 6 does not exist.
  range.diph.dwObj = DIDFT_BUTTON | DIDFT_MAKEINSTANCE(0);
  EXPECT_EQ(j->GetProperty(DIPROP_RANGE, &range.diph), DIERR_UNSUPPORTED);
  range.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(6);
  EXPECT_EQ(j->GetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);
  // A range of one value is accepted and must not upset the scaling: X still stands at -1 from the
  // loop above and reads 5.
  range.lMin = 5;
  range.lMax = 5;
  range.diph.dwHow = DIPH_DEVICE;
  range.diph.dwObj = 0;
  ASSERT_EQ(j->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(Read(j).x, 5);
}

TEST_F(DirectInputTest, JoystickReadFailuresUnplugAndExclusiveUse) {
  pt::AddVirtualJoystick("pad", 2, 4, 0);
  // Set before the device is created, this becomes the range it starts with in place of 0..65535.
  pt::SetJoystickAxisRange(0, 0, 100, 100);
  IDirectInputDevice8A* j = Joystick(0);
  DIPROPRANGE range{
      {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(0), DIPH_BYID},
      0,
      0};
  ASSERT_EQ(j->GetProperty(DIPROP_RANGE, &range.diph), DI_OK);
  EXPECT_EQ(range.lMin, 100);
  EXPECT_EQ(range.lMax, 100);

  ASSERT_EQ(j->Acquire(), DI_OK);
  // Both devices ask for exclusive use of the same joystick, so the second is refused while the
  // first holds it.
  IDirectInputDevice8A* second = Joystick(0);
  EXPECT_EQ(second->Acquire(), DIERR_OTHERAPPHASPRIO);

  // One read is made to fail. It costs the device its acquisition, so the next read fails as well
  // until Acquire is called again.
  pt::FailJoystickReads(0, 1);
  Read(j, DIERR_INPUTLOST);
  Read(j, DIERR_NOTACQUIRED);
  ASSERT_EQ(j->Acquire(), DI_OK);
  Read(j, DI_OK);

  pt::UnplugJoystick(0);
  Read(j, DIERR_INPUTLOST);
  EXPECT_EQ(j->Acquire(), DIERR_UNPLUGGED);
  // The first device lost its hold with the failed read, so the refusal now comes from the missing
  // joystick, not from exclusive use.
  EXPECT_EQ(second->Acquire(), DIERR_UNPLUGGED);
  EXPECT_TRUE(Joysticks().empty());
}

TEST(DirectInputKeys, DisplayScancodesBecomeKeyCodes) {
  // The keypad's Enter has a code of its own, apart from the main one. Scancodes without a
  // counterpart give 0, which is no key's code.
  struct {
    int scancode;
    int dik;
  } const cases[] = {
      {SDL_SCANCODE_Z, DIK_Z},
      {SDL_SCANCODE_X, DIK_X},
      {SDL_SCANCODE_C, DIK_C},
      {SDL_SCANCODE_A, DIK_A},
      {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
      {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
      {SDL_SCANCODE_UP, DIK_UP},
      {SDL_SCANCODE_LEFT, DIK_LEFT},
      {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
      {SDL_SCANCODE_F2, DIK_F2},
      {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
      {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
      {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::dinput::DikFromScancode(c.scancode), c.dik) << c.scancode;
}

}  // namespace
