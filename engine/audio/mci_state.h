// The MCI module's state, for the module and for inspection.
#pragma once

#include <cstdint>

namespace vorn_mci {

constexpr int kTrackTableSize = 128;
constexpr int kMaxTracks = 126;  // one entry stays free beyond the last track
constexpr int kTextSize = 256;
constexpr int kPositionSize = 128;

struct Track {
  int32_t position;  // ms from the start of the disc
  int32_t length;    // ms
};

// One wave or MIDI alias.
struct FileAlias {
  int32_t open;
  int32_t loop;
  int32_t paused;
};

struct State {
  int32_t present;
  int32_t playing;
  int32_t paused;
  int32_t loop;
  int32_t firstTrack;
  int32_t lastTrack;
  int32_t trackCount;
  Track tracks[kTrackTableSize];  // 0: the whole disc; count + 1: its length as a position
  char savedPosition[kPositionSize];
  FileAlias wave;
  FileAlias midi;
  char text[kTextSize];  // every formatted command and every status reply
};

State& S();
// Back to the state at program start.
void Reset();

}  // namespace vorn_mci
