// The player's configuration "config.dat": display, sound and controller settings, written by
// the separate configuration tool and only read by the game, at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

// The 72-byte record, little-endian, exactly as stored in the file (a ScrambledFile).
// Pad buttons are indexes into the joystick's button array.
struct ConfigRecord {
  uint8_t screenModeToggle;   // not 0: switch to full screen at start-up
  uint8_t use32Bit;           // not 0: ask for full-colour screen and textures
  uint8_t soundOff;           // RunState.soundOn = (this == 0)
  uint8_t altBackgrounds;     // copied to RunState.altBackgrounds
  uint8_t playerNotHittable;  // RunState.hitDetection = (this == 0)
  uint8_t padding[3];
  uint32_t stickDeadZoneY;  // joystick up/down threshold 65536 - 20 * value
  uint32_t stickDeadZoneX;  // joystick left/right threshold, same rule
  // Control type 1: shot (Z), bomb (X), formation switch (C), slow (Shift).
  uint32_t layoutAShot;
  uint32_t layoutABomb;
  uint32_t layoutAFormation;
  uint32_t layoutASlow;
  uint32_t unused[2];
  // Control type 0: shot (Z), bomb (X), formation parts 1-3 (A, S, D), slow (Shift).
  uint32_t layoutBShot;
  uint32_t layoutBBomb;
  uint32_t layoutBPart1;
  uint32_t layoutBPart2;
  uint32_t layoutBPart3;
  uint32_t layoutBSlow;
  // Menus: decide (Z) and cancel (X).
  uint32_t menuDecide;
  uint32_t menuCancel;
};
static_assert(sizeof(ConfigRecord) == 72, "config.dat holds a 72-byte record");
static_assert(offsetof(ConfigRecord, stickDeadZoneY) == 8);
static_assert(offsetof(ConfigRecord, stickDeadZoneX) == 12);
static_assert(offsetof(ConfigRecord, layoutAShot) == 16);
static_assert(offsetof(ConfigRecord, layoutASlow) == 28);
static_assert(offsetof(ConfigRecord, layoutBShot) == 40);
static_assert(offsetof(ConfigRecord, layoutBSlow) == 60);
static_assert(offsetof(ConfigRecord, menuDecide) == 64);
static_assert(offsetof(ConfigRecord, menuCancel) == 68);

constexpr uint32_t kConfigSize = 72;
// The older form of the file: a 64-byte record without the dead zones (68 bytes on disk).
constexpr uint32_t kOldConfigSize = 64;
constexpr uint32_t kDefaultStickDeadZone = 500;

extern ConfigRecord ConfigData;
// The older record as last read, before ApplyOldKeyConfig turns it into ConfigData.
extern uint8_t OldConfigData[kOldConfigSize];

// Writes the default configuration into ConfigData.
void SetDefaultKeyConfig();
// Converts OldConfigData into ConfigData: bytes 0-4 as they are, dead zones 500, the sixteen
// button words of the old offsets 8-60 to the new offsets 16-68.
void ApplyOldKeyConfig();
// Reads "config.dat" in either form into ConfigData; any failure leaves the defaults.
void LoadConfig();
