/*
 * Builds one of several fixed mixer layouts, finds lines and controls in it by identifier, and
 * turns its volumes and mutes into gains for the audio mixer. Fill replaces the whole model and
 * Number then gives out identifiers, which the Find functions search for. The model is a single
 * shared object without locking of its own, so callers hold ModelLock around each use, including
 * the pointers they get back. After a value changes, ApplyGains must run for the change to be
 * heard.
 */
#include "platform/winmm/mixer_model.h"

#include <algorithm>

#include "platform/audio/mixer.h"

namespace platform::winmm {
namespace {

using testing::MixerTopology;

MixerControlModel Volume(const std::string& shortName, const std::string& name,
                         std::uint32_t value) {
  // The identifier 0 is a placeholder until Number runs over the finished layout.
  return {0, MIXERCONTROL_CONTROLTYPE_VOLUME, shortName, name, value};
}
MixerControlModel Mute(const std::string& shortName, const std::string& name) {
  return {0, MIXERCONTROL_CONTROLTYPE_MUTE, shortName, name, 0};
}

MixerLineModel Source(DWORD component, const std::string& shortName, const std::string& name,
                      std::uint32_t volume) {
  return {0,
          component,
          shortName,
          name,
          {Volume("Volume", name + " Volume", volume), Mute("Mute", name + " Mute")},
          {}};
}

// Identifiers as a driver hands them out: lines by their place, controls counted from 1.
void Number(MixerModel& m) {
  DWORD control = 1;
  for (DWORD d = 0; d < m.destinations.size(); ++d) {
    MixerLineModel& dst = m.destinations[d];
    dst.id = d;
    for (MixerControlModel& c : dst.controls) c.id = control++;
    for (DWORD s = 0; s < dst.sources.size(); ++s) {
      // Adding one keeps the upper half nonzero, so a source can't share an identifier with a
      // destination: source 0 of destination 1 is 0x10001, while the destination itself is 1.
      dst.sources[s].id = 0x10000u * (s + 1) + d;
      for (MixerControlModel& c : dst.sources[s].controls) c.id = control++;
    }
  }
}

DWORD FirstValue(const MixerLineModel& line, DWORD type, DWORD otherwise) {
  for (const MixerControlModel& c : line.controls)
    if (c.type == type) return c.value;
  return otherwise;
}

// Missing controls have no effect: without a mute the line is on, and without a volume it is at
// full level. A volume of 32768 gives about 0.5.
float LineLevel(const MixerLineModel& line) {
  if (FirstValue(line, MIXERCONTROL_CONTROLTYPE_MUTE, 0) != 0) return 0.0f;
  return static_cast<float>(FirstValue(line, MIXERCONTROL_CONTROLTYPE_VOLUME, 65535)) / 65535.0f;
}

}  // namespace

static void Fill(MixerModel& m, MixerTopology topology, std::uint32_t volume) {
  // Starting from a fresh model also empties the handle set and restarts the handle counter.
  m = MixerModel{};
  m.device = topology != MixerTopology::kNoDevice;
  m.failCaps = topology == MixerTopology::kFailingCaps;
  m.failOpen = topology == MixerTopology::kFailingOpen;
  MixerLineModel speakers{0,
                          MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                          "Volume",
                          "Master Volume",
                          {Mute("Mute", "Master Mute"), Volume("Volume", "Master Volume", volume)},
                          {}};
  speakers.sources = {
      Source(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave", "Wave Out", volume),
      Source(MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, "SW Synth", "SW Synth", volume),
      Source(MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, "CD", "CD Audio", volume)};
  MixerLineModel recording{
      0,
      MIXERLINE_COMPONENTTYPE_DST_WAVEIN,
      "Recording",
      "Recording Control",
      {Volume("Volume", "Recording Volume", volume)},
      {Source(MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, "Mic", "Microphone", volume)}};
  switch (topology) {
    case MixerTopology::kNoDevice: break;
    case MixerTopology::kNoSpeakers: m.destinations = {recording}; break;
    case MixerTopology::kSpeakersWithoutVolume:
      // Takes off the volume because it is last in the speakers' list above; reordering that list
      // would remove the mute instead.
      speakers.controls.pop_back();
      m.destinations = {speakers, recording};
      break;
    case MixerTopology::kTwoWaveOuts:
      // Placed right after the first wave-out line, so a search by component type still meets
      // "Wave Out" first.
      speakers.sources.insert(
          speakers.sources.begin() + 1,
          Source(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave 2", "Wave Out 2", volume));
      m.destinations = {speakers, recording};
      break;
    default: m.destinations = {speakers, recording}; break;
  }
  // Must come after the layout is final, since identifiers follow position. In the standard layout
  // the master mute is 1, the master volume 2 and the wave volume 3.
  Number(m);
}

std::mutex& ModelLock() {
  // Allocated and not freed, so the lock still works for code that runs during static destruction.
  static auto* lock = new std::mutex();
  return *lock;
}

MixerModel& Model() {
  // Full volumes: the platform mixer's lines keep their gain of 1.
  static MixerModel* model = [] {
    auto* m = new MixerModel();
    // Calls Fill rather than BuildModel, because BuildModel runs ApplyGains, which would enter
    // Model again while this static is still being initialised.
    Fill(*m, MixerTopology::kStandard, 65535);
    return m;
  }();
  return *model;
}

void BuildModel(MixerTopology topology, std::uint32_t volume) {
  Fill(Model(), topology, volume);
  ApplyGains();
}

// The index outputs are written during the scan, so they mean something only when a line is
// returned. For a destination the source index is 0, the same as for its first source.
MixerLineModel* FindLine(DWORD lineId, DWORD* destination, DWORD* source) {
  MixerModel& m = Model();
  for (DWORD d = 0; d < m.destinations.size(); ++d) {
    MixerLineModel& dst = m.destinations[d];
    if (destination) *destination = d;
    if (source) *source = 0;
    if (dst.id == lineId) return &dst;
    for (DWORD s = 0; s < dst.sources.size(); ++s) {
      if (source) *source = s;
      if (dst.sources[s].id == lineId) return &dst.sources[s];
    }
  }
  return nullptr;
}

MixerControlModel* FindControl(DWORD controlId, MixerLineModel** line) {
  for (MixerLineModel& dst : Model().destinations) {
    for (MixerControlModel& c : dst.controls)
      if (c.id == controlId) return line ? (*line = &dst, &c) : &c;
    for (MixerLineModel& src : dst.sources)
      for (MixerControlModel& c : src.controls)
        if (c.id == controlId) return line ? (*line = &src, &c) : &c;
  }
  return nullptr;
}

// Uses the first speakers destination alone; without one, the three gains stay at 1. Each gain is
// master times line, so two volumes near half give about 0.25, and a muted master silences all
// three.
void ApplyGains() {
  float gains[3] = {1.0f, 1.0f, 1.0f};
  const DWORD types[3] = {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT,
                          MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER,
                          MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC};
  for (const MixerLineModel& dst : Model().destinations) {
    if (dst.component != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) continue;
    const float master = LineLevel(dst);
    for (int i = 0; i < 3; ++i) {
      gains[i] = master;
      // Takes the first source of each type, so a second wave-out line has no effect on the gain.
      // A type with no source keeps the master level.
      auto it = std::find_if(dst.sources.begin(), dst.sources.end(),
                             [&](const MixerLineModel& s) { return s.component == types[i]; });
      if (it != dst.sources.end()) gains[i] *= LineLevel(*it);
    }
    break;
  }
  audio::SetLineGain(audio::Line::kWaveOut, gains[0]);
  audio::SetLineGain(audio::Line::kSynthesizer, gains[1]);
  audio::SetLineGain(audio::Line::kCompactDisc, gains[2]);
}

}  // namespace platform::winmm
