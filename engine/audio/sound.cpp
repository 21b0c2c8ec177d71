// The sound object's operations on its buffer: play, stop, pause, volume, pan and effects.
#include "engine/audio/sound.h"

#include <cmath>

#include "engine/audio/effect.h"
#include "engine/audio/sound_module.h"
#include "engine/core/app.h"

// Turns play, stop, pause, level and effect requests into calls on one DirectSound buffer, and
// keeps flags beside it that say what was last asked of it. Nothing reaches the buffer until
// loading has set loaded_; pausing relies on playing_, which DoPlay sets only on a loaded sound.
// DoPlay goes through DoStop, so a start begins at position 0, and the effect changes reuse both
// to restart a sound that was playing.
std::int32_t VornSound::VolumeFromPercent(float percent) {
  const double v = percent;
  if (v > 100.0) return 0;
  if (!(v >= 0.0)) return -10000;
  // 100^log10(100 - v) rather than the plain square: 50% lands just under 2500 and truncates
  // to -2499, as the engine's volumes always have.
  return static_cast<std::int32_t>(-std::pow(100.0, std::log10(100.0 - v)));
}

// The sign is split off because log10 needs a positive argument: 10 gives 100^1 = 100 and -10
// gives -100. Zero and NaN fail each comparison and end at the centre.
std::int32_t VornSound::PanFromPercent(float percent) {
  const double p = percent;
  if (p > 100.0) return 10000;
  if (p < -100.0) return -10000;
  if (p > 0.0) return static_cast<std::int32_t>(std::pow(100.0, std::log10(p)));
  if (p < 0.0) return static_cast<std::int32_t>(-std::pow(100.0, std::log10(-p)));
  return 0;
}

VornSound::~VornSound() {
  if (playing_ && loaded_) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
    playing_ = 0;
    loop_ = 0;
  }
  if (buffer_) buffer_->Release();
  buffer_ = nullptr;
  VornApp::Log("● ReleaseSound / ID [0x%08X]\n", vorn_sound::IdOf(this));
  // Link inserts under this same lock, so removal cannot interleave with an insertion.
  VornListLock hold(vorn_sound::Ring());
  Unlink();
}

void VornSound::DoPlay(std::uint32_t loop) {
  if (!loaded_) return;
  DoStop();
  buffer_->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
  loop_ = loop;
  playing_ = 1;
  paused_ = 0;
}

void VornSound::DoStop() {
  // A stopped sound is not paused either, so that the next Pause after a Play pauses.
  paused_ = 0;
  if (!loaded_ || !playing_) return;
  buffer_->Stop();
  buffer_->SetCurrentPosition(0);
  playing_ = 0;
  loop_ = 0;
}

std::uint32_t VornSound::IsPlaying() {
  // playing_ stays 1 when a one-shot sound runs out by itself, so the buffer's own status decides.
  // A paused sound reports 0, its buffer being stopped.
  if (!playing_ || !buffer_) return 0;
  DWORD status = 0;
  if (FAILED(buffer_->GetStatus(&status))) return 0;
  // A looping buffer reports PLAYING | LOOPING: it is playing too.
  return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

// playing_ stays 1 during a pause, which lets the second call through to resume. Stop without a
// rewind keeps the position Play continues from.
void VornSound::DoPause() {
  if (!playing_) return;
  if (paused_)
    buffer_->Play(0, 0, loop_ ? DSBPLAY_LOOPING : 0);
  else
    buffer_->Stop();
  paused_ ^= 1;
}

void VornSound::DoSetVolume(float percent) {
  if (loaded_) buffer_->SetVolume(VolumeFromPercent(percent));
}

void VornSound::DoSetPan(float percent) {
  if (loaded_) buffer_->SetPan(PanFromPercent(percent));
}

void VornSound::SetOneEffect(const GUID& effectClass, const std::uint32_t* reverbPreset) {
  if (!loaded_) return;
  // Both flags are saved first because DoStop clears them.
  const std::uint32_t wasPlaying = playing_;
  const std::uint32_t loop = loop_;
  DoStop();
  VornSetOneEffect(buffer_, effectClass, reverbPreset);
  if (wasPlaying) DoPlay(loop);
}

void VornSound::DoClearEffect() {
  if (!loaded_) return;
  const std::uint32_t wasPlaying = playing_;
  // SetFX is refused on a playing buffer. A bare Stop leaves loop_ intact for DoPlay below, which
  // takes it by value before its own DoStop clears the field.
  buffer_->Stop();
  buffer_->SetFX(0, nullptr, nullptr);
  if (wasPlaying) DoPlay(loop_);
}

void VornSound::DoSetReverb(std::uint32_t preset) {
  SetOneEffect(GUID_DSFX_STANDARD_I3DL2REVERB, &preset);
}
void VornSound::DoSetEcho() { SetOneEffect(GUID_DSFX_STANDARD_ECHO, nullptr); }
void VornSound::DoSetChorus() { SetOneEffect(GUID_DSFX_STANDARD_CHORUS, nullptr); }
void VornSound::DoSetCompressor() { SetOneEffect(GUID_DSFX_STANDARD_COMPRESSOR, nullptr); }
void VornSound::DoSetDistortion() { SetOneEffect(GUID_DSFX_STANDARD_DISTORTION, nullptr); }
void VornSound::DoSetFlanger() { SetOneEffect(GUID_DSFX_STANDARD_FLANGER, nullptr); }
void VornSound::DoSetGargle() { SetOneEffect(GUID_DSFX_STANDARD_GARGLE, nullptr); }
void VornSound::DoSetParamEq() { SetOneEffect(GUID_DSFX_STANDARD_PARAMEQ, nullptr); }
