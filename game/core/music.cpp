/*
 * Switches background music by comparing the track that plays with the track that was asked for.
 * RequestBgm starts a track at once when nothing plays, and otherwise just records the wish;
 * UpdateBgm, called once a frame, then lowers the volume and makes the change at zero. InitBgm
 * must run first, because StartTrack releases the audio object it finds.
 */
#include "game/core/music.h"

#include <cstring>

#include "engine/audio/audio.h"
#include "game/core/run_state.h"

char BgmFiles[kBgmTrackCount][kBgmNameSize];
BgmState Bgm;

namespace {

constexpr const char* kTrackFiles[kBgmTrackCount] = {
    "se\\bgm_00.mp3",   "se\\sanpo.mp3",   "se\\space01.mp3", "se\\battle01.mp3", "se\\bike01.mp3",
    "se\\battle02.mp3", "se\\space02.mp3", "se\\bike03.mp3",  "se\\bike02.mp3",   "se\\latin01.mp3",
    "se\\bike02.mp3",   "se\\pop02.mp3",   "se\\namida.mp3",  "se\\space03.mp3",
};

void StartTrack(uint32_t track) {
  // The old object goes through the worker's ring, behind every command already posted for it.
  VornAudio::Release(Bgm.audio);
  Bgm.audio = CreateAudio(BgmFiles[track]);
  VornAudio::SetVolume(Bgm.audio, 100.0f);
  VornAudio::Play(Bgm.audio, 1);
  Bgm.volume = kBgmFullVolume;
  Bgm.playing = track;
}

}  // namespace

void InitBgm() {
  std::memset(BgmFiles, 0, sizeof(BgmFiles));
  for (int i = 0; i < kBgmTrackCount; ++i)
    std::strncpy(BgmFiles[i], kTrackFiles[i], kBgmNameSize - 1);
  Bgm.playing = 0;
  Bgm.requested = 0;
  Bgm.volume = 0;
  Bgm.audio = CreateAudio(kStartupBgmFile);
}

void RequestBgm(uint32_t track) {
  if (track >= kBgmTrackCount) return;
  if (RunState.soundOn == 0) track = 0;
  if (Bgm.playing == 0 && track != 0) {
    StartTrack(track);
  } else if (Bgm.playing != 0 && Bgm.playing != track) {
    Bgm.requested = track;
    return;
  } else if (Bgm.volume < kBgmFullVolume) {
    StartTrack(track);
  }
  Bgm.requested = track;
}

void UpdateBgm() {
  if (Bgm.playing == Bgm.requested) return;
  // 100 out of 10000 per frame takes 100 frames; SetVolume gets 99, 98 and so on down to 0.
  Bgm.volume -= 100;
  VornAudio::SetVolume(Bgm.audio, static_cast<float>(Bgm.volume / 100));
  if (Bgm.volume > 0) return;
  if (Bgm.requested == 0)
    VornAudio::Stop(Bgm.audio);
  else
    StartTrack(Bgm.requested);
  Bgm.playing = Bgm.requested;
}
