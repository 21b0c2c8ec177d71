// VornInput pads: logical button words over the joystick records, with edges, hold,
// auto-repeat and a mask, and the menu-cursor helpers that read them.
#include <cstdint>

#include "engine/core/input.h"
#include "engine/core/input_pad_record.h"
#include "engine/core/input_state.h"

using vorn_input::S;

namespace {

// Turns stick axes, joystick buttons and keyboard keys into one word of logical buttons per pad.
// RefreshPad first has Refresh read the devices, then derives trigger, release, hold and repeat
// from the current and previous words, applies the mask and passes the result through the
// recordings. IsPad and the cursor helpers only read the stored words, so RefreshPad has to run
// before them, once a frame: a second run in the same frame would already turn a trigger into a
// hold.
constexpr uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8;
// The normalised stick reads +-65535 at full deflection: about half of it counts as a push.
constexpr int32_t kStickThreshold = 32768;
constexpr uint32_t kFirstButtonBit = 4;
constexpr uint32_t kStickButtons = sizeof(VornJoystickState::buttons);

VornJoystickRecord* Pad(uint32_t pad) {
  return pad < VornInput::kMaxJoysticks ? &S().joysticks[pad] : nullptr;
}

uint32_t* Word(VornJoystickRecord& r, uint32_t word) {
  switch (word) {
    case VornInput::kPadWordTrigger: return &r.padTrigger;
    case VornInput::kPadWordRelease: return &r.padRelease;
    case VornInput::kPadWordHold: return &r.padHold;
    case VornInput::kPadWordRepeat: return &r.padRepeat;
    case VornInput::kPadWordCurrent: return &r.padCurrent;
    case VornInput::kPadWordPrevious: return &r.padPrevious;
    default: return nullptr;
  }
}

uint32_t ReadDevices(const VornJoystickRecord& r, bool keyboard) {
  uint32_t bits = 0;
  if (r.device) {
    if (r.state.x < -kStickThreshold) bits |= kLeft;
    if (r.state.x > kStickThreshold) bits |= kRight;
    if (r.state.y < -kStickThreshold) bits |= kUp;
    if (r.state.y > kStickThreshold) bits |= kDown;
    // Bits below kFirstButtonBit are the directions and come from the axes alone. An assignment at
    // or above kStickButtons matches no button and leaves its bit clear.
    for (uint32_t bit = kFirstButtonBit; bit < VornInput::kPadBits; ++bit)
      if (r.padButton[bit] < kStickButtons && r.state.buttons[r.padButton[bit]] != 0)
        bits |= 1u << bit;
  }
  if (keyboard) {
    for (uint32_t bit = 0; bit < VornInput::kPadBits; ++bit)
      if (r.padKey[bit] < sizeof(S().keys) && S().keys[r.padKey[bit]] == 1) bits |= 1u << bit;
  }
  return bits;
}

void RefreshOnePad(uint32_t pad) {
  VornJoystickRecord& r = S().joysticks[pad];
  const vorn_input::PadConfig& config = S().pads;
  // The old word must be saved before the devices are read, because the edges come from comparing
  // the two. A button going down gives previous 0, current 0x10 and trigger 0x10; a frame later
  // both are 0x10 and only hold has it.
  r.padPrevious = r.padCurrent;
  r.padCurrent = ReadDevices(r, config.keyboard != 0);
  r.padTrigger = r.padCurrent & ~r.padPrevious;
  r.padRelease = r.padPrevious & ~r.padCurrent;
  r.padHold = r.padCurrent & r.padPrevious;
  r.padRepeat = 0;
  for (uint32_t bit = 0; bit < VornInput::kPadBits; ++bit) {
    int32_t& counter = r.padRepeatCount[bit];
    if (!(r.padHold & (1u << bit))) {
      counter = 0;
      continue;
    }
    // The counter is 0 on the first held frame, one frame after the trigger, and that frame always
    // pulses. With a delay of 10 and an interval of 4 the next pulses come at 12, 16 and 20. An
    // interval of 0 or less leaves just the first pulse and keeps the remainder from dividing by
    // zero.
    const bool pulse = counter == 0 || (config.repeatInterval > 0 && counter > config.repeatDelay &&
                                        counter % config.repeatInterval == 0);
    if (pulse) r.padRepeat |= 1u << bit;
    if (counter < INT32_MAX) ++counter;
  }
  // Only the four result words are masked. Current and previous keep the real buttons, so lifting
  // the mask while a button is down gives a hold and not a false trigger.
  const uint32_t keep = ~r.padMask;
  r.padTrigger &= keep;
  r.padRelease &= keep;
  r.padHold &= keep;
  r.padRepeat &= keep;
  // Runs after the masking, so pages store masked words and played words are not masked again.
  vorn_input::ServeRecording(pad, r);
}

uint32_t RepeatWord(uint32_t pad) {
  const VornJoystickRecord* r = Pad(pad);
  return r ? r->padRepeat : 0;
}

// Moves *index one step back (first bit) or on (second bit); `wrap` goes round the ends,
// otherwise the index stops at them.
int32_t MoveCursor(uint32_t pad, int32_t* index, int32_t count, uint32_t back, uint32_t on,
                   int32_t backResult, bool wrap) {
  if (!index || count <= 0) return VornInput::kCursorNone;
  const uint32_t repeat = RepeatWord(pad);
  // Back is tested first and wins when both directions repeat together. With wrap and a count of
  // 5, going back from 0 lands on 4; without wrap the index stays and the call reports no move.
  if (repeat & back) {
    if (*index > 0) {
      --*index;
    } else {
      if (!wrap) return VornInput::kCursorNone;
      *index = count - 1;
    }
    return backResult;
  }
  if (repeat & on) {
    if (*index < count - 1) {
      ++*index;
    } else {
      if (!wrap) return VornInput::kCursorNone;
      *index = 0;
    }
    return backResult + 1;
  }
  return VornInput::kCursorNone;
}

}  // namespace

void VornInput::ConfigurePads(uint32_t count, int32_t keyboard, int32_t delay, int32_t interval) {
  vorn_input::PadConfig& config = S().pads;
  // RefreshOnePad indexes the joystick array without a check of its own and relies on this limit.
  config.count = count < kMaxJoysticks ? count : kMaxJoysticks;
  config.keyboard = keyboard != 0 ? 1 : 0;
  config.repeatDelay = delay;
  config.repeatInterval = interval;
}

void VornInput::RefreshPad() {
  Refresh();
  for (uint32_t pad = 0; pad < S().pads.count; ++pad) RefreshOnePad(pad);
}

void VornInput::SetPadButton(uint32_t pad, uint32_t bit, uint32_t button) {
  if (VornJoystickRecord* r = Pad(pad); r && bit < kPadBits) r->padButton[bit] = button;
}

void VornInput::SetPadKey(uint32_t pad, uint32_t bit, uint32_t key) {
  if (VornJoystickRecord* r = Pad(pad); r && bit < kPadBits) r->padKey[bit] = key;
}

void VornInput::SetPadMask(uint32_t pad, uint32_t mask) {
  if (VornJoystickRecord* r = Pad(pad)) r->padMask = mask;
}

// The value lasts until the next RefreshPad, which recomputes the words. A written current word
// still matters then, as it becomes the previous word for the edges.
void VornInput::SetPadState(uint32_t pad, uint32_t word, uint32_t value) {
  if (VornJoystickRecord* r = Pad(pad))
    if (uint32_t* w = Word(*r, word)) *w = value;
}

uint32_t VornInput::IsPad(uint32_t pad, uint32_t word, uint32_t bit) {
  VornJoystickRecord* r = Pad(pad);
  const uint32_t* w = r ? Word(*r, word) : nullptr;
  return w && bit < kPadBits && (*w & (1u << bit)) ? 1 : 0;
}

int32_t VornInput::CursorWrapVertical(uint32_t pad, int32_t* index, int32_t count) {
  return MoveCursor(pad, index, count, kUp, kDown, 0, true);
}

int32_t VornInput::CursorClampVertical(uint32_t pad, int32_t* index, int32_t count) {
  return MoveCursor(pad, index, count, kUp, kDown, 0, false);
}

// Horizontal moves report 2 for left and 3 for right, where vertical ones report 0 for up and 1
// for down.
int32_t VornInput::CursorClampHorizontal(uint32_t pad, int32_t* index, int32_t count) {
  return MoveCursor(pad, index, count, kLeft, kRight, 2, false);
}

int32_t VornInput::CursorWrapHorizontal(uint32_t pad, int32_t* index, int32_t count) {
  return MoveCursor(pad, index, count, kLeft, kRight, 2, true);
}
