// The input hardware that devices read (internal): one keyboard and the attached joysticks,
// each a Port with a fixed list of objects. Ports come from the display (SDL) or from the test
// controls. All functions are safe from any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dinput8.h"

namespace platform::dinput {

constexpr int kMaxAxes = 8;
constexpr int kMaxButtons = 128;
constexpr int kMaxHats = 4;
constexpr DWORD kPovCentred = 0xFFFFFFFFu;

// One object of a device as the hardware has it.
struct HardwareObject {
  const GUID* type;    // GUID_XAxis ... GUID_Slider, GUID_Button, GUID_Key, GUID_POV
  DWORD typeFlags;     // DIDFT_ABSAXIS, DIDFT_PSHBUTTON or DIDFT_POV
  DWORD instance;      // axis index, button number, key code or hat index
  DWORD nativeOffset;  // where the object is in a format that holds every object
  char name[32];
};

// What a read returns. Axes are hardware positions (-32768..32767), buttons and keys 0/1,
// hats hundredths of a degree or kPovCentred.
struct Snapshot {
  int32_t axes[kMaxAxes];
  uint8_t buttons[kMaxButtons];
  DWORD povs[kMaxHats];
  uint8_t keys[256];
};

// A change of a key, kept for buffered devices.
struct KeyEvent {
  uint64_t serial;  // grows by 1 per event, never reused
  DWORD key;
  bool down;
  DWORD time;
  DWORD sequence;
};

class Port {
 public:
  virtual ~Port() = default;

  bool IsKeyboard() const { return keyboard_; }
  const GUID& InstanceGuid() const { return instance_; }
  const GUID& ProductGuid() const { return product_; }
  const std::string& Name() const { return name_; }
  const std::vector<HardwareObject>& Objects() const { return objects_; }
  int AxisCount() const { return axes_; }
  int ButtonCount() const { return buttons_; }
  int HatCount() const { return hats_; }
  void AxisRange(int axis, LONG* minimum, LONG* maximum) const;

  virtual bool Attached() = 0;
  // Brings the hardware state up to date (a polled device needs this before a read).
  virtual void Poll() {}
  // The current state; false when the read failed.
  virtual bool Read(Snapshot* out) = 0;

  // The device that holds this port exclusively, or null.
  const void* exclusiveOwner = nullptr;

 protected:
  void Describe(bool keyboard, const GUID& instance, const GUID& product, std::string name,
                int axes, int buttons, int hats);
  void SetAxisRange(int axis, LONG minimum, LONG maximum);

 private:
  bool keyboard_ = false;
  GUID instance_{};
  GUID product_{};
  std::string name_;
  std::vector<HardwareObject> objects_;
  int axes_ = 0, buttons_ = 0, hats_ = 0;
  LONG rangeMin_[kMaxAxes] = {};
  LONG rangeMax_[kMaxAxes] = {};
};

// The system keyboard.
std::shared_ptr<Port> KeyboardPort();
// Key events with a serial above `after`, oldest first; *lost is set when some of them were
// already dropped from the log. Returns the newest serial.
uint64_t KeyEventsAfter(uint64_t after, std::vector<KeyEvent>* out, bool* lost);
uint64_t LatestKeySerial();
// A key changed (from the display or the tests): updates the state and logs an event.
void FeedKey(int dik, bool down);

// Attached joysticks in enumeration order; the port of an instance GUID (attached or not).
std::vector<std::shared_ptr<Port>> AttachedJoysticks();
std::shared_ptr<Port> FindJoystick(const GUID& instance);

// The display's keyboard and joysticks are read while at least one initialised input object
// exists (and the tests have not hidden them).
void DisplayInputUp();
void DisplayInputDown();

// Shared by all devices: the sequence number of the next event.
DWORD NextSequence();

// Injected failures of the input object (test controls).
HRESULT TakeCreateFailure();
HRESULT InitializeFailure();

// The display back end (dinput_devices_sdl.cpp): starts and stops reading the display's keyboard
// and joysticks, and lists the display's attached joysticks.
void OpenDisplayInput();
void CloseDisplayInput();
std::vector<std::shared_ptr<Port>> DisplayJoysticks();

// The display's keys: SDL scancode to key code (0: none).
int DikFromScancode(int scancode);

}  // namespace platform::dinput
