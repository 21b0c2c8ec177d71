/*
 * Finds up to four volume controls on mixer device 0, remembers their starting values and writes
 * new ones on request. Initialize walks the device's speaker lines and fills one slot per control;
 * until it has opened the device, SetVolume and RestoreVolume do nothing. Later writes open the
 * device again, look the control up from the line stored in its slot, and send the slot's details.
 * Those details point at the slot's own value, so changing the value and then calling ApplyVolume
 * is what changes the volume.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/app.h"

namespace vorn_mixer {
namespace {

int32_t g_ready = 0;
VornMixerSlot g_slots[VornMixer::kSlotCount];

bool InRange(int32_t slot) { return slot >= 0 && slot < VornMixer::kSlotCount; }

// Mixer functions take either a device number or a handle through this type, so calls that pass a
// handle also carry MIXER_OBJECTF_HMIXER.
HMIXEROBJ Object(HMIXER mixer) { return reinterpret_cast<HMIXEROBJ>(mixer); }

// The 64-bit parameter holds both the signed request and the unsigned start volume without
// wrapping: -5 becomes 0 and 70000 becomes 65535.
uint32_t ClampVolume(int64_t volume) {
  return static_cast<uint32_t>(std::clamp<int64_t>(volume, 0, 65535));
}

// Opens device 0, finds the slot's control again, gives it `volume` when found and sends the
// slot's details: the result of the send.
int32_t WriteSlot(int32_t slot, int64_t volume) {
  HMIXER mixer = nullptr;
  if (mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) return 0;
  VornMixerSlot& s = g_slots[slot];
  // The search reads the control's current value into the slot, so the new volume must be stored
  // after it, not before.
  if (VornMixer::FindVolumeControl(mixer, &s.line, slot)) s.value.dwValue = ClampVolume(volume);
  const int32_t sent = VornMixer::ApplyVolume(mixer, slot);
  mixerClose(mixer);
  return sent;
}

}  // namespace
}  // namespace vorn_mixer

using namespace vorn_mixer;

int32_t VornMixer::Initialize() {
  VornApp::Log("\n============================================== Initialize Audio Mixer\n");
  std::memset(g_slots, 0, sizeof g_slots);
  // Cleared before the device is tried, so a failed second start leaves the volume calls refused
  // rather than working on emptied slots.
  g_ready = 0;
  const UINT devices = mixerGetNumDevs();
  if (devices == 0) {
    VornApp::Log("  エラー : ミキサーデバイスがありません\n");
    return 0;
  }
  VornApp::Log("  ■ ミキサーデバイス数 %u\n", devices);
  HMIXER mixer = nullptr;
  if (mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
    VornApp::Log("  エラー : ミキサーデバイスのオープンに失敗\n");
    return 0;
  }
  GetDeviceInfo(0, mixer);
  mixerClose(mixer);
  // FindVolumeControl has just read the current values, so this copy is the volume before any
  // change. Slots that were not found keep 0.
  for (VornMixerSlot& s : g_slots) s.startVolume = s.value.dwValue;
  // Ready means that device 0 could be opened, not that every slot was found; `valid` tells that
  // for each slot.
  g_ready = 1;
  return 1;
}

void VornMixer::GetDeviceInfo(UINT device, HMIXER mixer) {
  MIXERCAPSA caps{};
  if (mixerGetDevCapsA(device, &caps, sizeof caps) != MMSYSERR_NOERROR) {
    VornApp::Log("  ミキサーデバイス情報の取得に失敗\n");
    return;
  }
  struct Source {
    DWORD component;
    int32_t slot;
    const char* text;
  };
  static const Source kSources[] = {
      {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, kWaveOut,
       "            ・WAVE OUTボリュームコントロールをサポート\n"},
      {MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, kSynthesizer,
       "            ・SYNTHESIZERボリュームコントロールをサポート\n"},
      {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, kCompactDisc,
       "            ・ANALOG-CDAUDIOボリュームコントロールをサポート\n"},
  };
  for (DWORD d = 0; d < caps.cDestinations; ++d) {
    MIXERLINEA line{};
    line.cbStruct = sizeof line;
    line.dwDestination = d;
    if (mixerGetLineInfoA(Object(mixer), &line,
                          MIXER_GETLINEINFOF_DESTINATION | MIXER_OBJECTF_HMIXER) !=
        MMSYSERR_NOERROR)
      continue;
    VornApp::Log("    ○デバイスNo.%02d \"%s\" [%s]\n", static_cast<int>(d), line.szName,
                 line.szShortName);
    // Only lines that end at the speakers are searched; other destinations are logged and skipped.
    if (line.dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) continue;
    VornApp::Log("       スピーカーに接続\n");
    // Without a master volume control, the sources of this destination are not looked at either.
    if (!FindVolumeControl(mixer, &line, kMaster)) continue;
    g_slots[kMaster].valid = 1;
    VornApp::Log("       ライン出力をサポート\n");
    // The source queries below reuse `line` and overwrite its connection count, so the loop bound
    // is saved first.
    const DWORD connections = line.cConnections;
    for (DWORD s = 0; s < connections; ++s) {
      line.dwSource = s;
      if (mixerGetLineInfoA(Object(mixer), &line,
                            MIXER_GETLINEINFOF_SOURCE | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
        continue;
      for (const Source& source : kSources) {
        if (line.dwComponentType != source.component) continue;
        // The first source of each kind with a readable volume wins; later ones leave the slot as
        // it is.
        if (!g_slots[source.slot].valid && FindVolumeControl(mixer, &line, source.slot)) {
          g_slots[source.slot].valid = 1;
          VornApp::Log("%s", source.text);
        }
      }
    }
  }
}

int32_t VornMixer::FindVolumeControl(HMIXER mixer, const MIXERLINEA* line, int32_t slot) {
  if (!InRange(slot) || !line) return 0;
  std::vector<MIXERCONTROLA> controls(line->cControls);
  MIXERLINECONTROLSA query{};
  query.cbStruct = sizeof query;
  query.dwLineID = line->dwLineID;
  query.cControls = line->cControls;
  query.cbmxctrl = sizeof(MIXERCONTROLA);
  query.pamxctrl = controls.data();
  // A line without controls ends here, before the mixer is asked to fill an empty array.
  if (controls.empty() ||
      mixerGetLineControlsA(Object(mixer), &query,
                            MIXER_GETLINECONTROLSF_ALL | MIXER_OBJECTF_HMIXER) != MMSYSERR_NOERROR)
    return 0;
  VornMixerSlot& s = g_slots[slot];
  for (const MIXERCONTROLA& control : controls) {
    if (control.dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME) continue;
    s.details = MIXERCONTROLDETAILS{};
    s.details.cbStruct = sizeof s.details;
    s.details.dwControlID = control.dwControlID;
    // One channel means one value for the whole control, so left and right are set alike.
    s.details.cChannels = 1;
    s.details.cMultipleItems = control.cMultipleItems;
    s.details.cbDetails = sizeof(MIXERCONTROLDETAILS_UNSIGNED);
    // The address stays good because the slots are static and never move; reads and writes both go
    // through it.
    s.details.paDetails = &s.value;
    if (mixerGetControlDetailsA(Object(mixer), &s.details,
                                MIXER_GETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) !=
        MMSYSERR_NOERROR)
      continue;
    s.control = control;
    // The line is kept so that WriteSlot can find the control again. WriteSlot passes the slot's
    // own line, which needs no copy.
    if (&s.line != line) s.line = *line;
    return 1;
  }
  return 0;
}

int32_t VornMixer::ApplyVolume(HMIXER mixer, int32_t slot) {
  if (!InRange(slot)) return 0;
  return mixerSetControlDetails(Object(mixer), &g_slots[slot].details,
                                MIXER_SETCONTROLDETAILSF_VALUE | MIXER_OBJECTF_HMIXER) ==
                 MMSYSERR_NOERROR
             ? 1
             : 0;
}

int32_t VornMixer::SetVolume(int32_t volume, int32_t slot) {
  // A slot never found sends its details as they stand: the mixer's answer is the result.
  if (!g_ready || !InRange(slot)) return 0;
  return WriteSlot(slot, volume);
}

uint32_t VornMixer::GetStartVolume(int32_t slot) {
  return InRange(slot) ? g_slots[slot].startVolume : 0;
}

void VornMixer::RestoreVolume() {
  if (!g_ready) return;
  for (int32_t slot = 0; slot < kSlotCount; ++slot)
    if (g_slots[slot].valid) WriteSlot(slot, g_slots[slot].startVolume);
}

int32_t VornMixer::IsReady() { return g_ready; }

const VornMixerSlot* VornMixer::GetSlot(int32_t slot) {
  return InRange(slot) ? &g_slots[slot] : nullptr;
}
