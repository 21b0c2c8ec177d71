// VornInput per-frame reads: joysticks, keyboard state and events, mouse; the window hooks.
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/core/input.h"
#include "engine/core/input_state.h"
#include "platform/win32.h"

using vorn_input::S;

namespace {

// Position around the calibrated centre, scaled so that the half-range becomes 65535. An axis
// whose range has no width has no position: it reads 0.
int32_t Normalise(int32_t raw, int32_t centre, int32_t halfRange) {
  if (halfRange == 0) return 0;
  // The product is taken in 64 bits because a 32-bit one would overflow for offsets past 32768.
  // With a centre of 1000 and a half-range of 1000, a raw 1500 gives 500 * 65535 / 1000 = 32767.
  return static_cast<int32_t>((static_cast<int64_t>(raw) - centre) * 65535 / halfRange);
}

}  // namespace

void VornInput::Refresh() {
  RefreshJoystick();
  RefreshKeyboard();
  ReadKeyboardBuffer();
  RefreshMouse();
}

// Each record stands alone: a missing device or a failed read blanks that joystick only, so
// one unplugged stick never hides the others.
void VornInput::RefreshJoystick() {
  vorn_input::Storage& s = S();
  for (uint32_t i = 0; i < s.joystickCount && i < kMaxJoysticks; ++i) {
    VornJoystickRecord& r = s.joysticks[i];
    if (!r.device) {
      std::memset(&r.state, 0, sizeof(r.state));
      continue;
    }
    if (r.polled) r.device->Poll();
    if (FAILED(r.device->GetDeviceState(sizeof(r.state), &r.state))) {
      // Acquiring again lets a later refresh succeed after the device was lost; this frame still
      // reads as untouched.
      r.device->Acquire();
      std::memset(&r.state, 0, sizeof(r.state));
      continue;
    }
    r.state.x = Normalise(r.state.x, r.centerX, r.halfRangeX);
    r.state.y = Normalise(r.state.y, r.centerY, r.halfRangeY);
    // DirectInput gives the hat in hundredths of a degree, so 9000 becomes 90. A low word of
    // 0xFFFF means centred and is widened to all ones, whatever the driver put in the high word.
    for (uint32_t& pov : r.state.pov) pov = (pov & 0xFFFF) == 0xFFFF ? 0xFFFFFFFFu : pov / 100;
    for (int b = 0; b < 8; ++b) r.state.buttons[b] = (r.state.buttons[b] >> 7) & 1;
  }
}

void VornInput::RefreshKeyboard() {
  vorn_input::Storage& s = S();
  if (!s.keyboard || FAILED(s.keyboard->GetDeviceState(sizeof(s.keys), s.keys))) {
    if (s.keyboard) s.keyboard->Acquire();
    std::memset(s.keys, 0, sizeof(s.keys));
    return;
  }
  // DirectInput marks a pressed key with the high bit, so the shift leaves exactly 1 or 0, the
  // values IsKeyDown and the pad layer compare against.
  for (uint8_t& key : s.keys) key = static_cast<uint8_t>(key >> 7);
}

void VornInput::ReadKeyboardBuffer() {
  vorn_input::Storage& s = S();
  // Goes in as the capacity of the event array and comes back as the number of events read.
  DWORD count = kKeyboardBufferSize;
  // A failed read leaves nothing to hand out: stale records of an earlier frame are not replayed.
  if (!s.keyboard ||
      FAILED(s.keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), s.events, &count, 0))) {
    if (s.keyboard) s.keyboard->Acquire();
    count = 0;
  }
  s.eventCount = count;
  s.eventIndex = 0;
}

// Drops the queued events only; the key states that IsKeyDown reads stay as they are.
void VornInput::ClearKeyboardBuffer() {
  S().eventCount = 0;
  S().eventIndex = 0;
}

uint32_t VornInput::GetKeyboardEvent(uint32_t* key) {
  vorn_input::Storage& s = S();
  if (s.eventIndex >= s.eventCount) return 0;
  const DIDEVICEOBJECTDATA& e = s.events[s.eventIndex++];
  if (e.dwData & 0x80) *key = e.dwOfs;
  return *key != 0 ? 1 : 0;
}

uint32_t VornInput::IsKeyDown(uint32_t key) { return key < 256 && S().keys[key] == 1 ? 1 : 0; }

// The return value tells whether a device is present, not whether its last read worked: after a
// failed read the state is blank and the result is still 1.
uint32_t VornInput::GetJoystickData(uint32_t index, VornJoystickState* out) {
  if (index >= kMaxJoysticks) {
    std::memset(out, 0, sizeof(*out));
    return 0;
  }
  const VornJoystickRecord& r = S().joysticks[index];
  std::memcpy(out, &r.state, sizeof(*out));
  return r.device ? 1 : 0;
}

void VornInput::RefreshMouse() {
  vorn_input::Storage& s = S();
  VornMouseState& m = s.mouse;
  m.left = (GetKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0;
  m.right = (GetKeyState(VK_RBUTTON) & 0x8000) ? 1 : 0;
  m.middle = (GetKeyState(VK_MBUTTON) & 0x8000) ? 1 : 0;
  m.leftDoubleClick = static_cast<int32_t>(s.pendingLeftDouble);
  m.rightDoubleClick = static_cast<int32_t>(s.pendingRightDouble);
  m.middleDoubleClick = static_cast<int32_t>(s.pendingMiddleDouble);
  // The window hooks set these flags between refreshes. Clearing them after the copy makes a
  // double click show in one refresh only, and two of the same button before a refresh count as
  // one.
  s.pendingLeftDouble = s.pendingRightDouble = s.pendingMiddleDouble = 0;
  POINT p{};
  GetCursorPos(&p);
  // Turns screen coordinates into client ones, so the position can be negative when the cursor is
  // left of or above the client area.
  ScreenToClient(VornApp::GetWindowHandle(), &p);
  m.x = p.x;
  m.y = p.y;
}

void VornInput::GetMouseData(VornMouseState* out) { *out = S().mouse; }

void VornInput::AddMouseWheel(int16_t delta) {
  vorn_trace::Value("VornInput::AddMouseWheel", delta);
  S().mouse.wheel += delta;
}

void VornInput::SetLeftDoubleClick() {
  vorn_trace::Hit("VornInput::SetLeftDoubleClick");
  S().pendingLeftDouble = 1;
}

void VornInput::SetRightDoubleClick() {
  vorn_trace::Hit("VornInput::SetRightDoubleClick");
  S().pendingRightDouble = 1;
}

void VornInput::SetCenterDoubleClick() {
  vorn_trace::Hit("VornInput::SetCenterDoubleClick");
  S().pendingMiddleDouble = 1;
}
