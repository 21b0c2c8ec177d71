// The input object: initialisation, device creation and enumeration; its class registration;
// the standard keyboard format.
#include <array>

#include "platform/dinput8/device.h"
#include "platform/dinput8/hardware.h"

namespace {

// Supplies the COM input object and the 256-entry keyboard format. A static initialiser registers
// CreateDirectInput as the factory for CLSID_DirectInput8. Initialize has to succeed first: until
// then creating, enumerating and querying devices return DIERR_NOTINITIALIZED. An initialised
// object counts as one user of the display's input until its destructor gives that up. Devices and
// enumeration entries are built from the Ports that hardware.h hands out.
constexpr std::array<DIOBJECTDATAFORMAT, 256> KeyboardObjects() {
  std::array<DIOBJECTDATAFORMAT, 256> objects{};
  // Key i sits at byte i and carries its code in the instance bits: i = 30 gives offset 30 and 30
  // << 8 = 0x1E00. DIDFT_OPTIONAL lets the format be set on a keyboard that lacks some of the 256
  // codes.
  for (DWORD i = 0; i < 256; ++i)
    objects[i] = DIOBJECTDATAFORMAT{&GUID_Key, i, DIDFT_OPTIONAL | DIDFT_BUTTON | (i << 8), 0};
  return objects;
}

std::array<DIOBJECTDATAFORMAT, 256> g_keyboardObjects = KeyboardObjects();

}  // namespace

const DIDATAFORMAT c_dfDIKeyboard = {
    sizeof(DIDATAFORMAT),    sizeof(DIOBJECTDATAFORMAT), DIDF_RELAXIS, 256, 256,
    g_keyboardObjects.data()};

namespace platform::dinput {

namespace {

class DirectInput final : public platform::ComObject<IDirectInput8A> {
 public:
  HRESULT STDMETHODCALLTYPE Initialize(HINSTANCE, DWORD version) override {
    if (version < DIRECTINPUT_VERSION) return DIERR_OLDDIRECTINPUTVERSION;
    if (version > DIRECTINPUT_VERSION) return DIERR_BETADIRECTINPUTVERSION;
    const HRESULT failure = InitializeFailure();
    if (FAILED(failure)) return failure;
    // A repeated call must not count this object twice, because the destructor calls
    // DisplayInputDown only once.
    if (!initialized_) {
      initialized_ = true;
      DisplayInputUp();
    }
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE CreateDevice(REFGUID guid, LPDIRECTINPUTDEVICE8A* device,
                                         LPUNKNOWN outer) override {
    if (!device) return E_POINTER;
    *device = nullptr;
    if (outer) return DIERR_NOAGGREGATION;
    if (!initialized_) return DIERR_NOTINITIALIZED;
    std::shared_ptr<Port> port = guid == GUID_SysKeyboard ? KeyboardPort() : FindJoystick(guid);
    if (!port) return DIERR_DEVICENOTREG;
    *device = new Device(this, std::move(port));
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE EnumDevices(DWORD devType, LPDIENUMDEVICESCALLBACKA callback,
                                        LPVOID ref, DWORD) override {
    if (!callback || devType > DI8DEVCLASS_GAMECTRL) return DIERR_INVALIDPARAM;
    if (!initialized_) return DIERR_NOTINITIALIZED;
    std::vector<std::shared_ptr<Port>> ports;
    if (devType == DI8DEVCLASS_ALL || devType == DI8DEVCLASS_KEYBOARD)
      ports.push_back(KeyboardPort());
    if (devType == DI8DEVCLASS_ALL || devType == DI8DEVCLASS_GAMECTRL)
      for (auto& p : AttachedJoysticks()) ports.push_back(p);
    // The callback may create devices or release this object's other references.
    AddRef();
    // The list is complete before the first callback and its shared pointers keep the ports alive,
    // whatever the callback does.
    for (const auto& port : ports) {
      DIDEVICEINSTANCEA info{};
      info.dwSize = sizeof(info);
      Device::Describe(*port, &info);
      if (callback(&info, ref) == DIENUM_STOP) break;
    }
    // This may destroy the object, so no member may be used after it.
    Release();
    return DI_OK;
  }

  HRESULT STDMETHODCALLTYPE GetDeviceStatus(REFGUID guidInstance) override {
    if (!initialized_) return DIERR_NOTINITIALIZED;
    if (guidInstance == GUID_SysKeyboard) return DI_OK;
    std::shared_ptr<Port> port = FindJoystick(guidInstance);
    if (!port) return DIERR_DEVICENOTREG;
    // DI_NOTATTACHED is a success code, so FAILED() does not catch an unplugged stick.
    return port->Attached() ? DI_OK : DI_NOTATTACHED;
  }

 protected:
  ~DirectInput() override {
    if (initialized_) DisplayInputDown();
  }
  void* FindInterface(REFIID iid) override {
    if (iid == IID_IDirectInput8A) return static_cast<IDirectInput8A*>(this);
    return nullptr;
  }

 private:
  bool initialized_ = false;
};

HRESULT CreateDirectInput(REFIID iid, void** object) {
  const HRESULT failure = TakeCreateFailure();
  if (FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return platform::HandOut(new DirectInput(), iid, object);
}

const bool g_registered = [] {
  platform::RegisterComClass(CLSID_DirectInput8, CreateDirectInput);
  return true;
}();

}  // namespace

}  // namespace platform::dinput
