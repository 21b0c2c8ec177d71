// "demo\\sound\\": sounds for programs built on the engine's sound module (the game itself
// plays none of them): a tone, a drum bar that loops seamlessly, a 100 ms click (too short for
// a buffer with effect control) and a sound pack holding the tone and the drum bar. All are
// 16-bit mono at 44,100 Hz, the mixer's own rate, so they play sample for sample.
#include <cmath>
#include <cstring>

#include "engine/audio/wave_data.h"
#include "platform/win32.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/sound_effect_recipes.h"

namespace mkdata {
namespace {

constexpr uint32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kToneFrames = kRate / 2;    // 500 ms
constexpr size_t kBarFrames = kRate;         // one bar of four beats at 240 per minute
constexpr size_t kClickFrames = kRate / 10;  // 100 ms

const char kTone[] = "demo\\sound\\tone.wav";
const char kBar[] = "demo\\sound\\drum_bar.wav";
const char kClick[] = "demo\\sound\\click.wav";
const char kPack[] = "demo\\sound\\sounds.pak";

int16_t ToSample(double v) {
  v = std::fmax(-1.0, std::fmin(1.0, v));
  return static_cast<int16_t>(std::lround(v * 32000.0));
}

std::vector<int16_t> Tone() {
  std::vector<int16_t> s(kToneFrames);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    // Soft ends, so that the tone starts and stops without a click.
    const double edge = std::fmin(1.0, std::fmin(t, double(kToneFrames - i) / kRate) / 0.01);
    s[i] = ToSample(0.5 * edge * std::sin(2 * kPi * 440.0 * t));
  }
  return s;
}

// A kick on every beat and a hat between: each hit dies away within its beat, so the bar's
// end meets its start.
std::vector<int16_t> DrumBar() {
  std::vector<double> mix(kBarFrames, 0.0);
  const size_t beat = kBarFrames / 4;
  uint32_t noise = 12345;
  for (size_t b = 0; b < 4; ++b) {
    double phase = 0;
    for (size_t i = 0; i < beat; ++i) {
      const double t = double(i) / kRate;
      const double hz = 50.0 + 100.0 * std::exp(-t * 30.0);
      const double fade = double(beat - i) / beat;
      mix[b * beat + i] += 0.8 * std::exp(-t * 12.0) * fade * std::sin(phase);
      phase += 2 * kPi * hz / kRate;
    }
    for (size_t i = 0; i < beat / 2; ++i) {
      noise = noise * 1103515245u + 12345u;
      const double white = double((noise >> 16) & 0x7FFF) / 16384.0 - 1.0;
      const double t = double(i) / kRate;
      mix[b * beat + beat / 2 + i] +=
          0.25 * std::exp(-t * 60.0) * white * (double(beat / 2 - i) / (beat / 2));
    }
  }
  std::vector<int16_t> s(mix.size());
  for (size_t i = 0; i < s.size(); ++i) s[i] = ToSample(mix[i]);
  return s;
}

std::vector<int16_t> Click() {
  std::vector<int16_t> s(kClickFrames);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / kRate;
    s[i] = ToSample(0.7 * std::exp(-t * 80.0) * std::sin(2 * kPi * 2000.0 * t));
  }
  return s;
}

void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One pack entry: the name in its 32-byte field, the data size, the format, the samples.
void AddPackEntry(std::vector<uint8_t>* pack, const char* name,
                  const std::vector<int16_t>& samples) {
  char field[vorn_wave::kPackNameBytes] = {};
  std::strncpy(field, name, sizeof(field) - 1);
  pack->insert(pack->end(), field, field + sizeof(field));
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  Put32(pack, dataSize);
  const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  const auto* f = reinterpret_cast<const uint8_t*>(&format);
  pack->insert(pack->end(), f, f + sizeof(format));
  for (int16_t s : samples) {
    pack->push_back(static_cast<uint8_t>(s & 0xFF));
    pack->push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
}

bool Generate(std::vector<DataFile>* files, std::string*) {
  const std::vector<int16_t> tone = Tone(), bar = DrumBar();
  files->push_back({kTone, MakeWaveFile(tone, kRate)});
  files->push_back({kBar, MakeWaveFile(bar, kRate)});
  files->push_back({kClick, MakeWaveFile(Click(), kRate)});
  std::vector<uint8_t> pack{'Z', 'S', 'D', 0};
  AddPackEntry(&pack, "tone", tone);
  AddPackEntry(&pack, "drum_bar", bar);
  files->push_back({kPack, std::move(pack)});
  return true;
}

// Reads a WAV as the engine does; its playing time in milliseconds, or -1 when unreadable.
double WaveMilliseconds(const std::string& path) {
  std::vector<uint8_t> bytes;
  vorn_wave::WaveChunks chunks;
  WAVEFORMATEXTENSIBLE format;
  if (!ReadWholeFile(path, &bytes) ||
      !vorn_wave::FindWaveChunks(bytes.data(), bytes.size(), &chunks) ||
      !vorn_wave::BuildWaveFormat(chunks.format, chunks.formatSize, &format) ||
      format.Format.nAvgBytesPerSec == 0)
    return -1;
  return chunks.dataSize * 1000.0 / format.Format.nAvgBytesPerSec;
}

void Check(const std::string& folder, Problems* problems) {
  const struct {
    const char* name;
    double least, most;
  } waves[] = {{kTone, 150, 60000}, {kBar, 150, 60000}, {kClick, 99.9, 100.1}};
  for (const auto& w : waves) {
    const double ms = WaveMilliseconds(JoinPath(folder, w.name));
    if (ms < 0)
      problems->push_back(std::string(w.name) + ": missing or not a readable WAVE file");
    else if (ms < w.least || ms > w.most)
      problems->push_back(std::string(w.name) + ": wrong length");
  }
  for (const char* entry : {"tone", "drum_bar"}) {
    std::FILE* f = PlatformFopen(JoinPath(folder, kPack).c_str(), "rb");
    uint32_t size = 0;
    if (!f || vorn_wave::FindPackEntry(f, entry, &size) != vorn_wave::PackSearch::kFound)
      problems->push_back(std::string(kPack) + ": no entry \"" + entry + "\"");
    if (f) std::fclose(f);
  }
}

}  // namespace

Module DemoSoundModule() { return {"demo sounds", Generate, Check}; }

}  // namespace mkdata
