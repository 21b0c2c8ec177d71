// The keyboard, the key-event log, the joystick list and the virtual devices of the tests.
#include "platform/dinput8/hardware.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/testing/input.h"
#include "platform/win32_time.h"

namespace platform::dinput {

namespace {

// Enough for any buffer a device asks for between two reads; older events count as lost.
constexpr size_t kKeyLogSize = 4096;

// Indexed by axis number. Axes 6 and 7 share GUID_Slider, so only their instance number and offset
// tell them apart.
const GUID* const kAxisTypes[kMaxAxes] = {&GUID_XAxis,  &GUID_YAxis,  &GUID_ZAxis,  &GUID_RxAxis,
                                          &GUID_RyAxis, &GUID_RzAxis, &GUID_Slider, &GUID_Slider};
const char* const kAxisNames[kMaxAxes] = {"X Axis",     "Y Axis",     "Z Axis",   "X Rotation",
                                          "Y Rotation", "Z Rotation", "Slider 0", "Slider 1"};

class VirtualJoystick;

// Shared state of the keyboard, the virtual sticks and the test controls. The one mutex guards
// every other field, and also the state of each VirtualJoystick. It is not recursive: code that
// holds it must not call FeedKey, Virtual or a virtual stick's Attached or Read, which lock it
// again.
struct Hardware {
  std::mutex mutex;
  uint8_t keys[256] = {};
  std::deque<KeyEvent> log;
  // Serial of the newest event. The first event gets 1, so 0 stands for "before any event".
  uint64_t serial = 0;
  // The next number to hand out, drawn on by both key events and NextSequence so that their order
  // can be compared.
  DWORD sequence = 0;
  std::vector<std::shared_ptr<VirtualJoystick>> virtuals;
  bool hideDisplay = false;
  // Initialised input objects, counted even while the display is hidden so that ups and downs stay
  // balanced.
  int displayUsers = 0;
  UINT slots = 16;
  HRESULT createFailure = S_OK;
  HRESULT initializeFailure = S_OK;
};

Hardware& H() {
  static Hardware* h = new Hardware();  // outlives every static destructor that may use it
  return *h;
}

// The keyboard never detaches and its reads never fail. Read fills only the keys of the Snapshot
// and leaves the rest untouched.
class KeyboardPortImpl final : public Port {
 public:
  KeyboardPortImpl() { Describe(true, GUID_SysKeyboard, GUID_SysKeyboard, "Keyboard", 0, 0, 0); }
  bool Attached() override { return true; }
  bool Read(Snapshot* out) override {
    std::lock_guard<std::mutex> lock(H().mutex);
    std::memcpy(out->keys, H().keys, sizeof(out->keys));
    return true;
  }
};

// A joystick whose state the test controls write directly. Its public fields are read and written
// under the mutex of Hardware.
class VirtualJoystick final : public Port {
 public:
  VirtualJoystick(int number, const char* name, int axes, int buttons, int hats) {
    // The number makes each instance GUID distinct: stick 2 gets Data1 0x7669A002 and a last byte
    // of 2. The product GUID is the same for all virtual sticks.
    const GUID instance = {0x7669A000u + static_cast<uint32_t>(number),
                           0x4A59,
                           0x11EF,
                           {0x80, 0x00, 'v', 'j', 'o', 'y', 0, static_cast<uint8_t>(number)}};
    const GUID product = {0x7669B000u, 0x4A59, 0x11EF, {0x80, 0x00, 'v', 'j', 'o', 'y', 0, 0}};
    Describe(false, instance, product, name ? name : "Virtual Joystick", axes, buttons, hats);
    std::memset(&state_, 0, sizeof(state_));
    // The zero left by memset would mean a hat pushed up, so the hats are centred explicitly.
    for (DWORD& pov : state_.povs) pov = kPovCentred;
  }
  bool Attached() override {
    std::lock_guard<std::mutex> lock(H().mutex);
    return attached_;
  }
  bool Read(Snapshot* out) override {
    std::lock_guard<std::mutex> lock(H().mutex);
    if (!attached_) return false;
    // After FailJoystickReads(j, 2) the next two reads fail and the third succeeds. Reads of an
    // unplugged stick return earlier and do not use up the count.
    if (failures_ > 0) {
      --failures_;
      return false;
    }
    *out = state_;
    return true;
  }
  void SetRange(int axis, LONG minimum, LONG maximum) { SetAxisRange(axis, minimum, maximum); }

  Snapshot state_;
  int failures_ = 0;
  bool attached_ = true;
};

// Returns a shared pointer so that the stick outlives a ResetInput that comes between this call
// and the caller taking the mutex again.
std::shared_ptr<VirtualJoystick> Virtual(int number) {
  Hardware& h = H();
  std::lock_guard<std::mutex> lock(h.mutex);
  if (number < 0 || number >= static_cast<int>(h.virtuals.size())) return nullptr;
  return h.virtuals[static_cast<size_t>(number)];
}

}  // namespace

// Builds the object list in the order axes, hats, buttons. Offsets are laid out for the maximum
// counts, so they do not move with the actual ones: axes at 0 to 31, hats at 32 to 47, buttons
// from 48. Hat 1 is at 36 and button 5 at 53 even on a stick with two axes.
void Port::Describe(bool keyboard, const GUID& instance, const GUID& product, std::string name,
                    int axes, int buttons, int hats) {
  keyboard_ = keyboard;
  instance_ = instance;
  product_ = product;
  name_ = std::move(name);
  // Keeps the loops below inside the axis tables and range arrays; a negative count becomes 0.
  axes_ = std::clamp(axes, 0, kMaxAxes);
  buttons_ = std::clamp(buttons, 0, kMaxButtons);
  hats_ = std::clamp(hats, 0, kMaxHats);
  objects_.clear();
  if (keyboard) {
    // Every code from DIK_ESCAPE to DIK_SLEEP becomes an object, including codes with no DIK
    // constant. For a key the instance and the offset are both its code.
    for (int key = DIK_ESCAPE; key <= DIK_SLEEP; ++key) {
      HardwareObject o{
          &GUID_Key, DIDFT_PSHBUTTON, static_cast<DWORD>(key), static_cast<DWORD>(key), {}};
      std::snprintf(o.name, sizeof(o.name), "Key 0x%02X", key);
      objects_.push_back(o);
    }
    return;
  }
  for (int i = 0; i < axes_; ++i) {
    HardwareObject o{
        kAxisTypes[i], DIDFT_ABSAXIS, static_cast<DWORD>(i), static_cast<DWORD>(i * 4), {}};
    std::snprintf(o.name, sizeof(o.name), "%s", kAxisNames[i]);
    objects_.push_back(o);
    // The default range has the same width as the hardware's -32768..32767, moved to start at 0.
    rangeMin_[i] = 0;
    rangeMax_[i] = 65535;
  }
  for (int i = 0; i < hats_; ++i) {
    HardwareObject o{
        &GUID_POV, DIDFT_POV, static_cast<DWORD>(i), static_cast<DWORD>(32 + i * 4), {}};
    std::snprintf(o.name, sizeof(o.name), "POV %d", i);
    objects_.push_back(o);
  }
  for (int i = 0; i < buttons_; ++i) {
    HardwareObject o{
        &GUID_Button, DIDFT_PSHBUTTON, static_cast<DWORD>(i), static_cast<DWORD>(48 + i), {}};
    std::snprintf(o.name, sizeof(o.name), "Button %d", i);
    objects_.push_back(o);
  }
}

// Does not check the index: axis must lie in 0..kMaxAxes - 1.
void Port::AxisRange(int axis, LONG* minimum, LONG* maximum) const {
  *minimum = rangeMin_[axis];
  *maximum = rangeMax_[axis];
}

void Port::SetAxisRange(int axis, LONG minimum, LONG maximum) {
  if (axis < 0 || axis >= kMaxAxes) return;
  rangeMin_[axis] = minimum;
  rangeMax_[axis] = maximum;
}

// All keyboard devices share this one port, and with it its exclusiveOwner.
std::shared_ptr<Port> KeyboardPort() {
  static std::shared_ptr<Port> keyboard = std::make_shared<KeyboardPortImpl>();
  return keyboard;
}

void FeedKey(int dik, bool down) {
  // Code 0 means "no key", and the state array ends at 255.
  if (dik <= 0 || dik > 255) return;
  Hardware& h = H();
  std::lock_guard<std::mutex> lock(h.mutex);
  const bool was = h.keys[dik] != 0;
  h.keys[dik] = down ? 1 : 0;
  // Only real changes are logged; pressing a key that is already down adds no event.
  if (was == down) return;
  // Serial, time and sequence are taken under the same lock as the push, so log order and serial
  // order agree.
  h.log.push_back(KeyEvent{++h.serial, static_cast<DWORD>(dik), down, timeGetTime(), h.sequence++});
  if (h.log.size() > kKeyLogSize) h.log.pop_front();
}

// Appends to *out without clearing it, and sets *lost either way. With 5 as the oldest serial in
// the log, after = 3 reports a loss because event 4 is gone, while after = 4 does not. An empty
// log reports no loss.
uint64_t KeyEventsAfter(uint64_t after, std::vector<KeyEvent>* out, bool* lost) {
  Hardware& h = H();
  std::lock_guard<std::mutex> lock(h.mutex);
  *lost = !h.log.empty() && h.log.front().serial > after + 1;
  for (const KeyEvent& e : h.log)
    if (e.serial > after) out->push_back(e);
  return h.serial;
}

// A reader that starts from this value gets only later changes from KeyEventsAfter.
uint64_t LatestKeySerial() {
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().serial;
}

DWORD NextSequence() {
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().sequence++;
}

std::vector<std::shared_ptr<Port>> AttachedJoysticks() {
  std::vector<std::shared_ptr<Port>> out;
  bool display = false;
  {
    // Reads attached_ directly, since Attached() would lock the same mutex again. The lock ends
    // before DisplayJoysticks, which takes the display's own mutex.
    std::lock_guard<std::mutex> lock(H().mutex);
    for (const auto& v : H().virtuals)
      if (v->attached_) out.push_back(v);
    display = !H().hideDisplay && H().displayUsers > 0;
  }
  if (display)
    for (auto& p : DisplayJoysticks())
      if (p->Attached()) out.push_back(p);
  return out;
}

// Does not filter on attachment, so an unplugged virtual stick is still found and GetDeviceStatus
// can answer DI_NOTATTACHED for it.
std::shared_ptr<Port> FindJoystick(const GUID& instance) {
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    for (const auto& v : H().virtuals)
      if (v->InstanceGuid() == instance) return v;
  }
  for (auto& p : DisplayJoysticks())
    if (p->InstanceGuid() == instance) return p;
  return nullptr;
}

void DisplayInputUp() {
  bool open = false;
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    // Only the step from 0 to 1 opens the display; a second input object just raises the count.
    open = H().displayUsers++ == 0 && !H().hideDisplay;
  }
  if (open) OpenDisplayInput();
}

void DisplayInputDown() {
  bool close = false;
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    // Keeps an unmatched call from taking the count below zero.
    if (H().displayUsers == 0) return;
    close = --H().displayUsers == 0;
  }
  if (close) CloseDisplayInput();
}

// Despite the name the failure is not cleared: creation keeps failing until FailDirectInput or
// ResetInput changes it.
HRESULT TakeCreateFailure() {
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().createFailure;
}

HRESULT InitializeFailure() {
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().initializeFailure;
}

}  // namespace platform::dinput

// Reports the configured number of slots, not the number of attached sticks.
UINT joyGetNumDevs(void) {
  using platform::dinput::H;
  std::lock_guard<std::mutex> lock(H().mutex);
  return H().slots;
}

namespace platform::testing {

using dinput::H;

void ResetInput() {
  bool close = false;
  {
    std::lock_guard<std::mutex> lock(H().mutex);
    // Has to be worked out before hideDisplay is set, or the display would never be closed here.
    // The user count is left alone, because live input objects will still count themselves down.
    close = !H().hideDisplay && H().displayUsers > 0;
    H().hideDisplay = true;
    std::memset(H().keys, 0, sizeof(H().keys));
    // The serial keeps running: if it restarted at 1, a reader that had reached 100 would miss the
    // next hundred events.
    H().log.clear();
    // Devices may still hold these ports after the list is cleared, so they are marked unplugged
    // to make further reads fail.
    for (auto& v : H().virtuals) v->attached_ = false;
    H().virtuals.clear();
    H().slots = 16;
    H().createFailure = S_OK;
    H().initializeFailure = S_OK;
  }
  if (close) dinput::CloseDisplayInput();
}

void SetInputKey(int dik, bool down) { dinput::FeedKey(dik, down); }

// The result is the stick's index in the list and stays valid until ResetInput, after which
// numbering restarts at 0.
int AddVirtualJoystick(const char* name, int axes, int buttons, int hats) {
  std::lock_guard<std::mutex> lock(H().mutex);
  const int number = static_cast<int>(H().virtuals.size());
  H().virtuals.push_back(
      std::make_shared<dinput::VirtualJoystick>(number, name, axes, buttons, hats));
  return number;
}

void SetJoystickAxis(int joystick, int axis, int32_t position) {
  auto v = dinput::Virtual(joystick);
  if (!v || axis < 0 || axis >= dinput::kMaxAxes) return;
  std::lock_guard<std::mutex> lock(H().mutex);
  v->state_.axes[axis] = std::clamp<int32_t>(position, -32768, 32767);
}

void SetJoystickButton(int joystick, int button, bool down) {
  auto v = dinput::Virtual(joystick);
  if (!v || button < 0 || button >= dinput::kMaxButtons) return;
  std::lock_guard<std::mutex> lock(H().mutex);
  v->state_.buttons[button] = down ? 1 : 0;
}

// Any negative direction centres the hat; others are stored as given, in hundredths of a degree,
// so 9000 is right.
void SetJoystickHat(int joystick, int hat, int32_t direction) {
  auto v = dinput::Virtual(joystick);
  if (!v || hat < 0 || hat >= dinput::kMaxHats) return;
  std::lock_guard<std::mutex> lock(H().mutex);
  v->state_.povs[hat] = direction < 0 ? dinput::kPovCentred : static_cast<DWORD>(direction);
}

void SetJoystickAxisRange(int joystick, int axis, int32_t minimum, int32_t maximum) {
  auto v = dinput::Virtual(joystick);
  if (!v) return;
  std::lock_guard<std::mutex> lock(H().mutex);
  v->SetRange(axis, minimum, maximum);
}

// Replaces the remaining count rather than adding to it; 0 cancels pending failures.
void FailJoystickReads(int joystick, int count) {
  auto v = dinput::Virtual(joystick);
  if (!v) return;
  std::lock_guard<std::mutex> lock(H().mutex);
  v->failures_ = count;
}

void UnplugJoystick(int joystick) {
  auto v = dinput::Virtual(joystick);
  if (!v) return;
  std::lock_guard<std::mutex> lock(H().mutex);
  v->attached_ = false;
}

void SetJoystickSlots(UINT slots) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().slots = slots;
}

void FailDirectInput(HRESULT create, HRESULT initialize) {
  std::lock_guard<std::mutex> lock(H().mutex);
  H().createFailure = create;
  H().initializeFailure = initialize;
}

}  // namespace platform::testing
