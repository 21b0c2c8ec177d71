// Test controls of the MCI devices and the mixer model: the log of command strings, scripted
// replies, the virtual CD drive's disc and the mixer topologies.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32_types.h"

namespace platform::testing {

// Every mciSendStringA since the last clear, in order, with whether it named a callback window.
struct MciCommand {
  std::string text;
  bool callback = false;
  bool operator==(const MciCommand&) const = default;
};
std::vector<MciCommand> MciCommandLog();
void ClearMciCommandLog();

// From now on the command `text` (exactly) is answered with `reply` and `result` instead of
// reaching a device (logged all the same).
void ScriptMciReply(const std::string& text, const std::string& reply, std::uint32_t result = 0);
void ClearMciScripts();

// A disc in the virtual CD drive: tracks back to back from position 0. A track with a WAV
// plays that file (cut or padded with silence to its length); one without plays silence.
struct VirtualTrack {
  std::uint32_t milliseconds = 0;
  std::string wave;  // a file on disk; empty: silence
};
void InsertVirtualDisc(const std::vector<VirtualTrack>& tracks);
void RemoveVirtualDisc();
// Whether the drive's door stands open.
bool VirtualDriveDoorOpen();

// Closes every MCI device (no notifications), clears the log, the scripts and the disc.
void ResetMci();

// Mixer topologies of the model's device 0 (device 0 is always the only one).
enum class MixerTopology {
  kStandard,               // speakers (master volume, mute): wave out, synthesizer, CD audio
  kNoDevice,               // mixerGetNumDevs gives 0
  kNoSpeakers,             // one destination, a wave-in recording line with a volume
  kSpeakersWithoutVolume,  // the speakers have only a mute; the sources keep their volumes
  kTwoWaveOuts,            // the standard one with a second wave-out source after the first
  kFailingCaps,            // mixerGetDevCapsA fails
  kFailingOpen,            // mixerOpen fails
};
// Rebuilds the model with `topology`; every volume starts at `volume`.
void SetMixerTopology(MixerTopology topology, std::uint32_t volume = 65535);
// The value of the first volume control on the first line of this component type (the speakers'
// master volume for MIXERLINE_COMPONENTTYPE_DST_SPEAKERS); `index` picks a later such line.
std::uint32_t MixerVolume(DWORD componentType, int index = 0);
// Sets that control as the device's own panel would (not through the mixer functions).
void SetMixerVolume(DWORD componentType, std::uint32_t value, int index = 0);
// Number of mixer handles open now.
int OpenMixerHandles();

}  // namespace platform::testing
