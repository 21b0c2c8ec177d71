/*
 * Composes the placeholder music from a table of track descriptions. ComposeTrack works out the
 * length of a sixteenth step, then lays drums, bass, an optional pad and a melody into one float
 * buffer two bars long and converts it to 16-bit samples. Each layer adds its tones without
 * reading what the others wrote. The melody's random choices come from the track's own seed, so a
 * track sounds the same on every run.
 */
#include "tools/mkdata/music_tracks.h"

namespace mkdata {
namespace {

// Semitones above the root for the seven degrees of each scale.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
constexpr int kStepsPerBar = 16;
constexpr int kBars = 2;
// The layers find the chord as step / 8, so these 32 steps match the four entries of
// TrackStyle::chords; more bars would read past that array.
constexpr int kSteps = kStepsPerBar * kBars;
constexpr double kMusicPeak = 0.42;

// Drum patterns over the sixteen steps of a bar (bit n = step n).
constexpr uint16_t kBeats13 = 0x0101;  // steps 0 and 8
constexpr uint16_t kBeats24 = 0x1010;  // steps 4 and 12
constexpr uint16_t kFourOnFloor = 0x1111;
constexpr uint16_t kEighths = 0x5555;
constexpr uint16_t kSixteenths = 0xFFFF;
// Each hex digit is one beat, and 4 sets its third step: steps 2, 6, 10 and 14.
constexpr uint16_t kOffbeats = 0x4444;
constexpr uint16_t kClave = 0x1249;      // steps 0, 3, 6, 9, 12
constexpr uint16_t kDriveKick = 0x0505;  // steps 0, 2, 8, 10

// A small linear congruential generator, so a seed gives the same rolls with any standard library.
// Roll returns 0 to sides - 1 and needs sides above 0. It takes the upper 16 bits because the low
// bits of such a generator repeat quickly. Seed 101 gives 69 for the first Roll(100).
class Dice {
 public:
  explicit Dice(uint32_t seed) : state_(seed) {}
  int Roll(int sides) {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) % static_cast<uint32_t>(sides));
  }

 private:
  uint32_t state_;
};

// MIDI note of a scale degree (any integer; 7 = the octave above 0).
int DegreeNote(const TrackStyle& style, int degree) {
  const int* scale = style.minor ? kMinor : kMajor;
  // Rounds down for negative degrees too, where plain division would round towards zero and give a
  // negative index. Degree -1 gives octave -1 and scale[6]: with a major root of 60 that is 60 -
  // 12 + 11 = 59.
  const int octave = degree >= 0 ? degree / 7 : -((6 - degree) / 7);
  return style.root + 12 * octave + scale[degree - 7 * octave];
}

Tone Note(Wave wave, double start, double length, int note, double gain, double curve) {
  Tone tone;
  tone.wave = wave;
  tone.start = start;
  tone.length = length;
  tone.fromHz = tone.toHz = NoteHz(note);
  tone.gain = gain;
  tone.curve = curve;
  return tone;
}

void AddDrums(const TrackStyle& style, double step, size_t loop, std::vector<float>* mix) {
  for (int s = 0; s < kSteps; ++s) {
    // The pattern covers one bar, so the remainder repeats it in the second: step 20 tests bit 4.
    const uint16_t bit = static_cast<uint16_t>(1u << (s % kStepsPerBar));
    const double at = s * step;
    if (style.kick & bit) {
      // Note 0 is only a filler; the two lines below replace its pitch with a fall from 150 to 45
      // Hz.
      Tone kick = Note(Wave::kSine, at, 0.16, 0, 0.9, 2.0);
      kick.fromHz = 150;
      kick.toHz = 45;
      AddTone(mix, kick, loop);
    }
    if (style.snare & bit) {
      Tone snare = Note(Wave::kNoise, at, 0.12, 0, 0.45, 2.0);
      snare.fromHz = snare.toHz = 9000;
      // A seed per step gives each hit its own noise. Snares use 100 to 131 and hats 200 to 231,
      // so the two never share one.
      snare.seed = 100u + static_cast<uint32_t>(s);
      AddTone(mix, snare, loop);
      AddTone(mix, Note(Wave::kTriangle, at, 0.08, 53, 0.3, 2.0), loop);
    }
    if (style.hat & bit) {
      Tone hat = Note(Wave::kNoise, at, 0.035, 0, 0.15, 3.0);
      hat.fromHz = hat.toHz = kSynthRate;
      hat.seed = 200u + static_cast<uint32_t>(s);
      AddTone(mix, hat, loop);
    }
  }
}

void AddBass(const TrackStyle& style, double step, size_t loop, std::vector<float>* mix) {
  for (int s = 0; s < kSteps; ++s) {
    const int chord = style.chords[s / 8];
    const int rootNote = DegreeNote(style, chord) - 24;
    const int local = s % 8;
    // Stays -1 on steps without a note. Otherwise the bass lies two octaves under the chord, and
    // chord + 4 is its fifth: with a minor root of 52 and chord 5, the root is 60 - 24 = 36 and
    // the fifth 67 - 24 = 43.
    int note = -1;
    double length = step;
    switch (style.bassStyle) {
      case 0:
        if (local % 4 == 0) note = local == 0 ? rootNote : DegreeNote(style, chord + 4) - 24;
        length = 3.5 * step;
        break;
      case 1:
        if (local % 2 == 0) note = (local % 4 == 0) ? rootNote : DegreeNote(style, chord + 4) - 24;
        length = 1.6 * step;
        break;
      default:
        if (local == 0 || local == 3 || local == 6) note = local == 3 ? rootNote + 12 : rootNote;
        length = 2.5 * step;
        break;
    }
    if (note >= 0) AddTone(mix, Note(style.bass, s * step, length, note, 0.5, 0.7), loop);
  }
}

void AddPad(const TrackStyle& style, double step, size_t loop, std::vector<float>* mix) {
  for (int c = 0; c < 4; ++c) {
    for (int third = 0; third < 3; ++third) {
      // Degrees 0, 2 and 4 above the chord make a triad. It lasts 8.5 steps against 8 per chord,
      // so each chord overlaps the next by half a step.
      Tone tone = Note(Wave::kSine, c * 8 * step, 8.5 * step,
                       DegreeNote(style, style.chords[c] + 2 * third) - 12, 0.12, 0.4);
      tone.attack = 2 * step;
      tone.vibratoHz = 4.5;
      tone.vibratoDepth = 0.003;
      AddTone(mix, tone, loop);
    }
  }
}

void AddMelody(const TrackStyle& style, double step, size_t loop, std::vector<float>* mix) {
  // Every roll moves the one generator on, so adding, dropping or reordering a roll changes the
  // rest of the melody.
  Dice dice(style.seed);
  int degree = 7;
  for (int s = 0; s < kSteps;) {
    if (dice.Roll(100) >= style.leadDensity) {
      ++s;
      continue;
    }
    degree += dice.Roll(5) - 2;
    if (s % 4 == 0) {
      // On a beat, move to the nearest tone of the current chord.
      const int chord = style.chords[s / 8];
      for (int offset : {0, -1, 1, -2, 2}) {
        // The second + 7 and % 7 keep rel within 0 to 6 when the note lies below the chord. With
        // chord 0, degree 8 gives rel 1, and offset -1 then moves it to degree 7, the root.
        const int rel = ((degree + offset - chord) % 7 + 7) % 7;
        if (rel == 0 || rel == 2 || rel == 4) {
          degree += offset;
          break;
        }
      }
    }
    // Keeps the walk within degrees 3 to 13. A note that leaves it lands on 3 to 5 or on 9 to 11,
    // not on the limit itself.
    if (degree < 3) degree = 3 + dice.Roll(3);
    if (degree > 13) degree = 11 - dice.Roll(3);
    const int steps = 1 + dice.Roll(3);
    Tone tone =
        Note(style.lead, s * step, steps * step * 0.95, DegreeNote(style, degree), 0.35, 0.8);
    tone.vibratoHz = 5.5;
    tone.vibratoDepth = style.lead == Wave::kSine ? 0.006 : 0.0;
    AddTone(mix, tone, loop);
    // Skips the steps the note fills, so melody notes do not overlap.
    s += steps;
  }
}

}  // namespace

// The table is built on the first call and shared after that. The music module generates and
// checks one file per row, so a file name may appear only once.
const std::vector<TrackStyle>& TrackStyles() {
  using W = Wave;
  // clang-format off
  static const std::vector<TrackStyle> styles = {
      // Silent: track 0 stands for "no music"; the placeholder is opened and never played.
      {"se\\bgm_00.mp3", 0, 0, 0, false, {0, 0, 0, 0}, W::kSine, W::kSine, 0, 0, false, 0, 0, 0, 2.0},
      {"se\\bgm00.mp3", 0, 0, 0, false, {0, 0, 0, 0}, W::kSine, W::kSine, 0, 0, false, 0, 0, 0, 1.0},
      {"se\\sanpo.mp3", 101, 100, 60, false, {0, 3, 4, 0}, W::kTriangle, W::kTriangle, 45, 0,
       true, kBeats13, kBeats24, kEighths, 0},
      {"se\\space01.mp3", 102, 84, 57, true, {0, 5, 3, 4}, W::kSine, W::kSine, 25, 0, true, 0,
       0, kOffbeats, 0},
      {"se\\battle01.mp3", 103, 150, 52, true, {0, 5, 6, 4}, W::kSquare, W::kSaw, 70, 1, false,
       kDriveKick, kBeats24, kSixteenths, 0},
      {"se\\bike01.mp3", 104, 132, 62, true, {0, 6, 5, 6}, W::kSaw, W::kSquare, 55, 1, false,
       kBeats13, kBeats24, kEighths, 0},
      {"se\\battle02.mp3", 105, 160, 48, true, {0, 1, 5, 4}, W::kSquare, W::kSaw, 75, 1, false,
       kFourOnFloor, kBeats24, kSixteenths, 0},
      {"se\\space02.mp3", 106, 90, 53, false, {0, 4, 5, 3}, W::kSine, W::kTriangle, 30, 0,
       true, kBeats13, 0, kOffbeats, 0},
      {"se\\bike03.mp3", 107, 140, 55, true, {0, 3, 6, 4}, W::kSaw, W::kSaw, 60, 1, false,
       kDriveKick, kBeats24, kEighths, 0},
      {"se\\bike02.mp3", 108, 128, 58, false, {0, 4, 5, 3}, W::kSquare, W::kSquare, 55, 1,
       false, kBeats13, kBeats24, kEighths, 0},
      {"se\\latin01.mp3", 109, 112, 57, true, {0, 3, 4, 0}, W::kTriangle, W::kTriangle, 50, 2,
       false, kBeats13, 0, kClave, 0},
      {"se\\pop02.mp3", 110, 118, 55, false, {0, 5, 3, 4}, W::kSquare, W::kTriangle, 50, 0,
       true, kFourOnFloor, kBeats24, kOffbeats, 0},
      {"se\\namida.mp3", 111, 72, 62, true, {0, 3, 6, 4}, W::kSine, W::kSine, 30, 0, true, 0,
       0, 0, 0},
      {"se\\space03.mp3", 112, 96, 52, true, {0, 6, 5, 4}, W::kSine, W::kSaw, 35, 0, true,
       kBeats13, 0, kEighths, 0},
  };
  // clang-format on
  return styles;
}

std::vector<int16_t> ComposeTrack(const TrackStyle& style) {
  // Silent tracks return here, before the tempo of 0 would be used as a divisor.
  if (style.bpm == 0)
    return std::vector<int16_t>(static_cast<size_t>(style.seconds * kSynthRate + 0.5), 0);
  // A beat has four steps. At 150 bpm a step is 0.1 s and the loop 3.2 s, or 70,560 samples at
  // 22,050 Hz.
  const double step = 60.0 / style.bpm / 4.0;
  const size_t loop = static_cast<size_t>(kSteps * step * kSynthRate + 0.5);
  std::vector<float> mix(loop, 0.0f);
  AddDrums(style, step, loop, &mix);
  AddBass(style, step, loop, &mix);
  if (style.pad) AddPad(style, step, loop, &mix);
  AddMelody(style, step, loop, &mix);
  // The music sits under the effects, leaving them room to carry over it without clipping.
  return ToPcm16(mix, kMusicPeak);
}

}  // namespace mkdata
