// The sound effects loaded at start-up: 16-bit mono PCM WAV files of 150-500 ms.
#include <cstdlib>

#include "game/data/wave_file.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/sound_effect_recipes.h"

namespace mkdata {
namespace {

constexpr uint32_t kShortestMs = 150;
// Each effect peaks well under full scale: in play up to a dozen voices (the shot's three, an
// explosion, pick-ups) sound at once over the music, and their sum must stay clear of clipping.
constexpr double kEffectPeak = 0.3;

// Names in the effect table start with a backslash; the folder's files do not.
std::string FileName(const char* file) { return file[0] == '\\' ? file + 1 : file; }

bool Generate(std::vector<DataFile>* files, std::string* error) {
  for (const SoundEffectRecipe& recipe : SoundEffectRecipes()) {
    std::vector<float> mix;
    for (const Tone& tone : recipe.tones) AddTone(&mix, tone);
    if (mix.size() * 1000 < static_cast<size_t>(kShortestMs) * kSynthRate) {
      *error = FileName(recipe.file) + " is shorter than " + std::to_string(kShortestMs) + " ms";
      return false;
    }
    files->push_back({FileName(recipe.file), MakeWaveFile(ToPcm16(mix, kEffectPeak), kSynthRate)});
  }
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  for (const SoundEffectRecipe& recipe : SoundEffectRecipes()) {
    const std::string name = FileName(recipe.file);
    const std::string path = JoinPath(folder, name);
    WAVEFORMATEX* format = nullptr;
    uint32_t formatSize = 0;
    uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    if (ReadWaveFile(path.c_str(), &format, &formatSize, &data, &dataSize) != 0) {
      problems->push_back(name + ": missing or not a readable WAVE file");
      continue;
    }
    if (format->wFormatTag != 1 || format->wBitsPerSample != 16 || format->nChannels == 0 ||
        format->nBlockAlign != format->nChannels * 2) {
      problems->push_back(name + ": not 16-bit PCM");
    } else if (static_cast<uint64_t>(dataSize) * 1000 <
               static_cast<uint64_t>(format->nAvgBytesPerSec) * kShortestMs) {
      problems->push_back(name + ": too short (" + std::to_string(dataSize) + " bytes of samples)");
    }
    std::free(format);
    std::free(data);
  }
}

}  // namespace

Module SoundEffectModule() { return {"sound effects", Generate, Check}; }

}  // namespace mkdata
