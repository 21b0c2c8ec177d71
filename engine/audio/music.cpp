// The music object's operations on its performance, segment and buffer: play, stop, pause,
// volume, pan and effects.
#include "engine/audio/music.h"

#include "engine/audio/effect.h"
#include "engine/audio/music_module.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_module.h"
#include "engine/core/app.h"

VornMusic::VornMusic() {
  {
    // The list is shared with the worker, so linking happens under the lock, which is released
    // before the log call.
    VornListLock hold(vornmusic::Ring());
    vornmusic::List().InsertTop(this);
  }
  VornApp::Log("○ CreateMusic   / ID [0x%08X] / ", vorn_sound::IdOf(this));
}

VornMusic::~VornMusic() {
  if (loaded_ && playing_) {
    StopPerformance();
    ReleaseState();
    playing_ = 0;
    loop_ = 0;
  }
  // Each pointer is tested by itself because a load that failed half-way leaves some of them set
  // and loaded_ at 0.
  if (buffer_) buffer_->Release();
  if (audioPath_) audioPath_->Release();
  if (segment_) segment_->Release();
  ReleaseState();
  if (performance_) {
    // A performance has to be closed down before its last release, and the objects that belong to
    // it are released first.
    performance_->CloseDown();
    performance_->Release();
  }
  buffer_ = nullptr;
  audioPath_ = nullptr;
  segment_ = nullptr;
  performance_ = nullptr;
  VornApp::Log("● ReleaseMusic / ID [0x%08X]\n", vorn_sound::IdOf(this));
  VornListLock hold(vornmusic::Ring());
  Unlink();
}

// Needs a performance, which callers ensure by checking loaded_ or playing_. The zero time asks
// for an immediate stop.
void VornMusic::StopPerformance() { performance_->Stop(segment_, segmentState_, 0, 0); }

void VornMusic::ReleaseState() {
  if (segmentState_) segmentState_->Release();
  segmentState_ = nullptr;
}

// Both callers run this before PlaySegmentEx, so that the new play takes the repeat count.
void VornMusic::SetRepeatsFromLoop() { segment_->SetRepeats(loop_ ? DMUS_SEG_REPEAT_INFINITE : 0); }

void VornMusic::DoPlay(std::uint32_t loop) {
  if (!loaded_) return;
  DoStop();
  // DoStop returns early for a piece that is not playing, so a leftover state is released here
  // before PlaySegmentEx stores a new one.
  ReleaseState();
  // An earlier pause may have left the start point in the middle of the segment.
  segment_->SetStartPoint(0);
  // Must follow DoStop, which sets loop_ to 0.
  loop_ = loop;
  SetRepeatsFromLoop();
  performance_->PlaySegmentEx(segment_, nullptr, nullptr, 0, 0, &segmentState_, nullptr,
                              audioPath_);
  playing_ = 1;
  // A play is never paused, so that the next Pause pauses.
  paused_ = 0;
}

void VornMusic::DoStop() {
  paused_ = 0;
  if (!loaded_ || !playing_) return;
  StopPerformance();
  ReleaseState();
  playing_ = 0;
  loop_ = 0;
}

std::uint32_t VornMusic::IsPlaying() {
  // playing_ stays set when a piece ends by itself, so the buffer's own status is asked as well.
  if (!playing_ || !buffer_) return 0;
  DWORD status = 0;
  if (FAILED(buffer_->GetStatus(&status))) return 0;
  return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

void VornMusic::DoPause() {
  if (!playing_) return;
  if (paused_) {
    ReleaseState();
    SetRepeatsFromLoop();
    // The segment starts at the point the pause remembered.
    performance_->PlaySegmentEx(segment_, nullptr, nullptr, 0, 0, &segmentState_, nullptr,
                                audioPath_);
    paused_ = 0;
    return;
  }
  StopPerformance();
  MUSIC_TIME seek = 0;
  // Without a state or a readable position, the resume starts from the beginning.
  if (!segmentState_ || FAILED(segmentState_->GetSeek(&seek))) seek = 0;
  segment_->SetStartPoint(seek);
  ReleaseState();
  // playing_ and loop_ are left set, so the next call can resume with the same repeats.
  paused_ = 1;
}

void VornMusic::DoSetVolume(float percent) {
  // loaded_ is set only after the buffer has been obtained, so it also guards against a null
  // buffer here and in DoSetPan.
  if (loaded_) buffer_->SetVolume(VornSound::VolumeFromPercent(percent));
}

void VornMusic::DoSetPan(float percent) {
  if (loaded_) buffer_->SetPan(VornSound::PanFromPercent(percent));
}

void VornMusic::ReplaceEffect(const GUID* effectClass, const std::uint32_t* reverbPreset) {
  if (!loaded_) return;
  // Both values are copied before DoStop clears them.
  const std::uint32_t wasPlaying = playing_;
  const std::uint32_t loop = loop_;
  // DirectSound refuses to change the effects of a buffer that is playing, so the piece is stopped
  // first.
  DoStop();
  if (effectClass)
    VornSetOneEffect(buffer_, *effectClass, reverbPreset);
  else
    buffer_->SetFX(0, nullptr, nullptr);
  // DoPlay starts at point 0, with the loop setting saved above.
  if (wasPlaying) DoPlay(loop);
}

void VornMusic::DoClearEffect() { ReplaceEffect(nullptr, nullptr); }
void VornMusic::DoSetReverb(std::uint32_t preset) {
  ReplaceEffect(&GUID_DSFX_STANDARD_I3DL2REVERB, &preset);
}
void VornMusic::DoSetEcho() { ReplaceEffect(&GUID_DSFX_STANDARD_ECHO, nullptr); }
void VornMusic::DoSetChorus() { ReplaceEffect(&GUID_DSFX_STANDARD_CHORUS, nullptr); }
void VornMusic::DoSetCompressor() { ReplaceEffect(&GUID_DSFX_STANDARD_COMPRESSOR, nullptr); }
void VornMusic::DoSetDistortion() { ReplaceEffect(&GUID_DSFX_STANDARD_DISTORTION, nullptr); }
void VornMusic::DoSetFlanger() { ReplaceEffect(&GUID_DSFX_STANDARD_FLANGER, nullptr); }
void VornMusic::DoSetGargle() { ReplaceEffect(&GUID_DSFX_STANDARD_GARGLE, nullptr); }
void VornMusic::DoSetParamEq() { ReplaceEffect(&GUID_DSFX_STANDARD_PARAMEQ, nullptr); }
