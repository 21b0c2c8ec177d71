// Internal: the mixer device model behind the mixer functions: destinations with their source
// lines, each line with its controls, and the handles open on it. Changing a volume or mute
// sets the gains of the platform mixer's lines (master × line of the first speakers).
#pragma once
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/winmm.h"
#include "platform/winmm_mixer.h"

namespace platform::winmm {

struct MixerControlModel {
  DWORD id = 0;
  DWORD type = 0;
  std::string shortName, name;
  DWORD value = 0;
};

struct MixerLineModel {
  DWORD id = 0;
  DWORD component = 0;
  std::string shortName, name;
  std::vector<MixerControlModel> controls;
  std::vector<MixerLineModel> sources;  // destinations only
};

struct MixerModel {
  bool device = true;
  bool failCaps = false;
  bool failOpen = false;
  std::vector<MixerLineModel> destinations;
  std::set<HMIXER> handles;
  std::uintptr_t nextHandle = 1;
};

// The model (built as the standard topology on first use) and its lock.
MixerModel& Model();
std::mutex& ModelLock();
void BuildModel(testing::MixerTopology topology, std::uint32_t volume);
// The line and the control with these identifiers (null when none).
MixerLineModel* FindLine(DWORD lineId, DWORD* destination = nullptr, DWORD* source = nullptr);
MixerControlModel* FindControl(DWORD controlId, MixerLineModel** line = nullptr);
// Sets the platform mixer's line gains from the model's volumes and mutes.
void ApplyGains();

}  // namespace platform::winmm
