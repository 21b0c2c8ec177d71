// The placeholder music: short loops composed from a small description per track (tempo,
// key, chord progression, instruments, drum pattern) and a seed for the melody.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/mkdata/synth.h"

namespace mkdata {

struct TrackStyle {
  const char* file;  // relative to the data folder
  uint32_t seed;     // melody generator
  int bpm;           // 0: a silent file
  int root;          // MIDI note of the key
  bool minor;
  int chords[4];  // scale degrees (0-6), one chord a half bar
  Wave lead;
  Wave bass;
  int leadDensity;  // percent of sixteenth steps that start a melody note
  int bassStyle;    // 0 one note a beat, 1 driving eighths (root, fifth), 2 syncopated 3-3-2
  bool pad;         // sustained chord under the melody
  uint16_t kick;    // drum patterns, bit n = sixteenth step n of a bar
  uint16_t snare;
  uint16_t hat;
  double seconds;  // silent files only: their length
};

// Every music file: the tracks of the game's track table (each file once) and the start-up
// placeholder.
const std::vector<TrackStyle>& TrackStyles();

// The loop of a track, mono at kSynthRate: two bars, or the silent file's length.
std::vector<int16_t> ComposeTrack(const TrackStyle& style);

}  // namespace mkdata
