// Option bits that select the engine modules VornApp starts and stops.
#pragma once

#include <cstdint>

typedef uint32_t VornOption;

enum : uint32_t {
  kVornOptionGraphics = 0x001,    // the device and every graphics object module
  kVornOptionInput = 0x002,       // keyboard, joysticks, mouse
  kVornOptionSound = 0x004,       // the sound module on its worker
  kVornOptionMusic = 0x008,       // the music-sequence module on its worker
  kVornOptionAudio = 0x010,       // compressed music on the audio worker
  kVornOptionNetwork = 0x020,     // peer sessions
  kVornOptionMedia = 0x040,       // movies
  kVornOptionMCI = 0x080,         // CD audio, wave and sequencer devices, mixer
  kVornOptionThreadMode = 0x100,  // the thread system replaces module start-up and the pump
};
