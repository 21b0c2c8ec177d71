#include "tools/mkdata/sound_effect_recipes.h"

#include "tools/mkdata/bytes.h"

namespace mkdata {
namespace {

Tone T(Wave wave, double start, double length, double fromHz, double toHz, double gain = 1.0,
       double curve = 1.0) {
  Tone tone;
  tone.wave = wave;
  tone.start = start;
  tone.length = length;
  tone.fromHz = fromHz;
  tone.toHz = toHz;
  tone.gain = gain;
  tone.curve = curve;
  return tone;
}

Tone Vibrato(Tone tone, double hz, double depth) {
  tone.vibratoHz = hz;
  tone.vibratoDepth = depth;
  return tone;
}

Tone Tremolo(Tone tone, double hz, double depth) {
  tone.tremoloHz = hz;
  tone.tremoloDepth = depth;
  return tone;
}

Tone Attack(Tone tone, double seconds) {
  tone.attack = seconds;
  return tone;
}

Tone Seed(Tone tone, uint32_t seed) {
  tone.seed = seed;
  return tone;
}

constexpr Wave kSine = Wave::kSine;
constexpr Wave kSquare = Wave::kSquare;
constexpr Wave kTriangle = Wave::kTriangle;
constexpr Wave kSaw = Wave::kSaw;
constexpr Wave kNoise = Wave::kNoise;

}  // namespace

const std::vector<SoundEffectRecipe>& SoundEffectRecipes() {
  // clang-format off
  static const std::vector<SoundEffectRecipe> recipes = {
      // Pick-up: two quick rising blips.
      {"\\se\\get.wav",
       {T(kSine, 0.0, 0.08, 880, 1320, 1.0, 0.5), T(kSine, 0.07, 0.11, 1320, 1760, 1.0, 1.5)}},
      // Enemy destroyed: a bright noise burst that darkens.
      {"\\se\\dst.wav",
       {Seed(T(kNoise, 0.0, 0.35, 9000, 700, 1.0, 2.0), 11), T(kSquare, 0.0, 0.12, 300, 90, 0.4)}},
      // Life lost: a falling square with a rumble under it.
      {"\\se\\dam.wav",
       {T(kSquare, 0.0, 0.45, 420, 70, 0.8, 0.8), Seed(T(kNoise, 0.0, 0.3, 2500, 400, 0.6, 2.0), 12)}},
      // Option gained: a rising triangle arpeggio.
      {"\\se\\up.wav",
       {T(kTriangle, 0.00, 0.08, 523, 523), T(kTriangle, 0.06, 0.08, 659, 659),
        T(kTriangle, 0.12, 0.08, 784, 784), T(kTriangle, 0.18, 0.12, 1047, 1047, 1.0, 1.5)}},
      // Bomb absorbs a hit: a low wobbling hum with a short buzz on top.
      {"\\se\\bar.wav",
       {Vibrato(T(kSine, 0.0, 0.25, 200, 160, 1.0, 0.7), 18, 0.15),
        T(kSquare, 0.0, 0.06, 1200, 1100, 0.3)}},
      // Boss takes damage: a dull clank.
      {"\\se\\bdam.wav",
       {T(kSquare, 0.0, 0.15, 300, 240, 0.7, 1.5), Seed(T(kNoise, 0.0, 0.08, 12000, 6000, 0.5, 2.0), 13)}},
      // Main shot: a short falling square.
      {"\\se\\pat.wav", {T(kSquare, 0.0, 0.15, 1800, 900, 0.8, 2.0)}},
      // Flash: a hiss with a rising whistle.
      {"\\se\\fls.wav",
       {Seed(T(kNoise, 0.0, 0.4, 22050, 22050, 0.6, 1.2), 14),
        T(kSine, 0.0, 0.4, 2000, 4000, 0.5, 1.0)}},
      // Missile: a rising saw with a breathy tail.
      {"\\se\\missile.wav",
       {T(kSaw, 0.0, 0.3, 300, 700, 0.8, 0.8), Seed(T(kNoise, 0.0, 0.3, 5000, 3000, 0.3), 15)}},
      // Beep: one steady high sine.
      {"\\se\\pi.wav", {Attack(T(kSine, 0.0, 0.15, 2000, 2000, 1.0, 0.3), 0.002)}},
      // Fire: a mid noise roar over a low saw.
      {"\\se\\fir.wav",
       {Seed(T(kNoise, 0.0, 0.4, 1500, 300, 0.9, 1.0), 16), T(kSaw, 0.0, 0.4, 150, 110, 0.4)}},
      // Explosion: a long dark noise with a sinking thump.
      {"\\se\\bomb.wav",
       {Seed(T(kNoise, 0.0, 0.5, 800, 60, 1.0, 1.5), 17), T(kSine, 0.0, 0.5, 60, 30, 0.8, 1.0)}},
      // Beam: a sweeping square with a fast wobble.
      {"\\se\\laser.wav", {Vibrato(T(kSquare, 0.0, 0.35, 2500, 400, 0.8, 0.8), 40, 0.05)}},
      // Cursor: a soft falling drop.
      {"\\se\\poko.wav", {T(kSine, 0.0, 0.15, 700, 500, 1.0, 1.5)}},
      // Decide: a springy rising triangle.
      {"\\se\\puni.wav", {Vibrato(T(kTriangle, 0.0, 0.18, 500, 900, 1.0, 1.0), 25, 0.08)}},
      // Cancel: a falling square.
      {"\\se\\chu1.wav", {T(kSquare, 0.0, 0.2, 500, 250, 0.8, 1.0)}},
      // Purchase: a two-note chime.
      {"\\se\\fget.wav",
       {T(kSine, 0.0, 0.25, 1568, 1568, 1.0, 2.0), T(kSine, 0.12, 0.28, 2093, 2093, 1.0, 2.0)}},
      // Caw: a rough saw with a strong wobble.
      {"\\se\\karasu.wav",
       {Vibrato(T(kSaw, 0.0, 0.2, 900, 700, 0.9, 0.8), 30, 0.1),
        Vibrato(T(kSaw, 0.22, 0.18, 850, 650, 0.8, 0.8), 30, 0.1)}},
      // Horn: a wavering two-note chord.
      {"\\se\\kiteki.wav",
       {Attack(Vibrato(T(kSquare, 0.0, 0.5, 330, 330, 0.6, 0.5), 5, 0.01), 0.05),
        Attack(Vibrato(T(kSquare, 0.0, 0.5, 440, 440, 0.5, 0.5), 5, 0.01), 0.05)}},
      // Long fall: a descending triangle.
      {"\\se\\usadeath.wav", {T(kTriangle, 0.0, 0.5, 800, 100, 1.0, 0.6)}},
      // Extra life: a bright square arpeggio.
      {"\\se\\1up.wav",
       {T(kSquare, 0.00, 0.08, 784, 784, 0.7), T(kSquare, 0.08, 0.08, 988, 988, 0.7),
        T(kSquare, 0.16, 0.08, 1175, 1175, 0.7), T(kSquare, 0.24, 0.08, 1568, 1568, 0.7)}},
      // Bell: three inharmonic partials ringing out.
      {"\\se\\usabell.wav",
       {T(kSine, 0.0, 0.5, 1320, 1320, 1.0, 2.5), T(kSine, 0.0, 0.4, 1980, 1980, 0.5, 3.0),
        T(kSine, 0.0, 0.3, 3430, 3430, 0.3, 3.0)}},
      // Final blast: a wide noise burst over a deep boom.
      {"\\se\\finish.wav",
       {Seed(T(kNoise, 0.0, 0.5, 3000, 100, 1.0, 1.2), 18), T(kSine, 0.0, 0.5, 120, 40, 0.9, 0.8)}},
      // Gun: a sharp crack and a thump.
      {"\\se\\gun.wav",
       {Seed(T(kNoise, 0.0, 0.08, 22050, 6000, 1.0, 2.0), 19), T(kSine, 0.0, 0.15, 180, 60, 0.8, 1.5)}},
      // Hum: a steady low tone that pulses.
      {"\\se\\hum.wav",
       {Attack(Tremolo(T(kSine, 0.0, 0.5, 110, 110, 1.0, 0.2), 8, 0.6), 0.03),
        Attack(Tremolo(T(kSine, 0.0, 0.5, 220, 220, 0.5, 0.2), 8, 0.6), 0.03)}},
  };
  // clang-format on
  return recipes;
}

std::vector<uint8_t> MakeWaveFile(const std::vector<int16_t>& samples, uint32_t rate) {
  const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataSize);
  PutTag(&out, "RIFF");
  PutU32(&out, 36 + dataSize);
  PutTag(&out, "WAVE");
  PutTag(&out, "fmt ");
  PutU32(&out, 16);
  PutU16(&out, 1);  // PCM
  PutU16(&out, 1);  // mono
  PutU32(&out, rate);
  PutU32(&out, rate * 2);  // bytes a second
  PutU16(&out, 2);         // bytes a sample frame
  PutU16(&out, 16);        // bits a sample
  PutTag(&out, "data");
  PutU32(&out, dataSize);
  for (int16_t s : samples) PutU16(&out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace mkdata
