// The placeholder sound effects: which file each is written to and how it is synthesized.
#pragma once

#include <vector>

#include "tools/mkdata/synth.h"

namespace mkdata {

struct SoundEffectRecipe {
  const char* file;  // relative to the data folder, as the game's effect table spells it
  std::vector<Tone> tones;
};

// The 25 effect files, each a distinct sound of 150-500 ms.
const std::vector<SoundEffectRecipe>& SoundEffectRecipes();

// A canonical RIFF WAVE file: "fmt " of 16 bytes (PCM), then "data".
std::vector<uint8_t> MakeWaveFile(const std::vector<int16_t>& samples, uint32_t rate);

}  // namespace mkdata
