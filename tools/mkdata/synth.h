// Small deterministic synthesizer for the placeholder sounds: tones with a gliding pitch,
// an attack-decay envelope, vibrato and tremolo, mixed into a float buffer and turned into
// 16-bit samples. Only plain arithmetic and the C library's sine and power functions are
// used, and the noise comes from a seeded generator, so a sound is the same on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mkdata {

constexpr uint32_t kSynthRate = 22050;

enum class Wave { kSine, kSquare, kTriangle, kSaw, kNoise };

struct Tone {
  Wave wave = Wave::kSine;
  double start = 0;   // seconds from the start of the buffer
  double length = 0;  // seconds
  double fromHz = 440;
  double toHz = 440;      // the pitch glides exponentially from fromHz to toHz over the length
  double attack = 0.005;  // seconds of linear rise
  double curve = 1;       // decay after the attack: (1 - t / length) ^ curve
  double gain = 1;
  double vibratoHz = 0;
  double vibratoDepth = 0;  // fraction of the pitch
  double tremoloHz = 0;
  double tremoloDepth = 0;  // fraction of the level
  // Noise only: the seed of its generator; its pitch is the rate at which a new random
  // value is taken (lower is darker).
  uint32_t seed = 1;
};

// Adds the tone to mix, growing it as needed. With loopLength samples (not 0) the buffer is
// a loop of that length: what would run past its end wraps round to its start.
void AddTone(std::vector<float>* mix, const Tone& tone, size_t loopLength = 0);

// Scales mix so that its largest magnitude is peak (0-1) and rounds it to 16-bit samples;
// silence stays silence.
std::vector<int16_t> ToPcm16(const std::vector<float>& mix, double peak);

// Equal-tempered pitch of a MIDI note number (69 = 440 Hz).
double NoteHz(int note);

}  // namespace mkdata
