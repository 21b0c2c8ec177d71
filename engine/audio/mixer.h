// VornMixer: the four volume controls of the first mixer device (speakers master, wave out,
// synthesizer, CD audio). It remembers their values at start-up, sets them on request and puts
// the start-up values back at the end. Every operation that talks to the mixer opens device 0
// and closes it again; no handle is kept.
#pragma once

#include <cstdint>

#include "platform/winmm.h"

struct VornMixerSlot {
  int32_t valid;
  uint32_t startVolume;
  MIXERCONTROLA control;
  MIXERCONTROLDETAILS details;  // reads and writes `value`
  MIXERCONTROLDETAILS_UNSIGNED value;
  MIXERLINEA line;
};

class VornMixer {
 public:
  static constexpr int kSlotCount = 4;
  enum Slot { kMaster = 0, kWaveOut = 1, kSynthesizer = 2, kCompactDisc = 3 };

  // Finds the slots on device 0 and keeps their values as the start volumes: 1 when ready,
  // 0 without a mixer device or when device 0 cannot be opened.
  static int32_t Initialize();
  // Looks up the slots on `device`, open as `mixer`.
  static void GetDeviceInfo(UINT device, HMIXER mixer);
  // Finds the first readable volume control of `line` and reads it into the slot: 1 when found.
  static int32_t FindVolumeControl(HMIXER mixer, const MIXERLINEA* line, int32_t slot);
  // Writes the slot's value to the open mixer: 1 on success. Slots outside 0-3 give 0.
  static int32_t ApplyVolume(HMIXER mixer, int32_t slot);
  // Sets the slot's control to `volume` clamped to 0..65535: 1 on success; 0 when not ready or
  // for a slot outside 0-3. A slot whose control was never found sends its details unchanged
  // and gives the mixer's answer.
  static int32_t SetVolume(int32_t volume, int32_t slot);
  // The slot's value at start-up (0 outside 0-3).
  static uint32_t GetStartVolume(int32_t slot);
  // Gives every valid slot its start volume back.
  static void RestoreVolume();

  // The module's state, for inspection.
  static int32_t IsReady();
  static const VornMixerSlot* GetSlot(int32_t slot);
};
