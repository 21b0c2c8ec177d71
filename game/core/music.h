// Music switching: one track at a time through one engine audio object. A change while a
// track plays fades it out over 100 frames, then starts the new track at full volume; with
// sound off every request is a request for track 0 (silence once a fade ends on it).
#pragma once

#include <cstdint>

class VornAudio;

constexpr int kBgmTrackCount = 14;
constexpr int kBgmNameSize = 255;
// Opened at start-up and released when the first track starts.
constexpr const char* kStartupBgmFile = "se\\bgm00.mp3";
constexpr int32_t kBgmFullVolume = 10000;

// File of each track, relative to the program's folder.
extern char BgmFiles[kBgmTrackCount][kBgmNameSize];

struct BgmState {
  VornAudio* audio;    // the one music object; never null after InitBgm
  int32_t volume;      // 0 to 10,000 (full)
  uint32_t playing;    // track last started, or stopped to 0
  uint32_t requested;  // track to switch to
};
extern BgmState Bgm;

// Start-up part of the game data: fills the track table, clears the state and creates the
// placeholder object (never played; released when the first track starts). Volume stays 0.
void InitBgm();
void RequestBgm(uint32_t track);
// Once at the end of every screen frame: carries out a pending change.
void UpdateBgm();
