// VornMusic: MIDI music through DirectMusic on the music module's own worker thread (option
// bit 0x08). The worker owns the loader and the DirectMusic and DirectSound objects that every
// piece's performance is attached to; it loads, plays and releases the pieces. Other threads
// only post commands through the static functions below, which return at once; IsPlay is the
// one query that reads a piece directly, under the module lock.
//
// Each piece is one segment played by a performance of its own on an audiopath of its own,
// whose buffer carries the piece's volume, pan and effect. Failures show only in the log.
#pragma once
#include <cstdint>

#include "engine/audio/command_object.h"

struct IDirectMusicPerformance;
struct IDirectMusicSegment;
struct IDirectMusicSegmentState;
struct IDirectMusicAudioPath;
struct IDirectSoundBuffer8;
struct _GUID;

class VornMusic : public VornCommandObject<VornMusic> {
 public:
  // Module start and stop. Initialize returns 1 once the worker has finished its set-up,
  // whatever its outcome; Finalize posts quit and waits for the worker to end.
  static std::uint32_t Initialize();
  static void Finalize();

  // The module's DirectMusic set-up and teardown, run by the worker at its start and end.
  static std::uint32_t CreateLoader();
  static void ReleaseLoader();

  // The posting functions, IsPlay and WaitCommands come from VornCommandObject; these are
  // the module's codes for them and its ring and worker.
  static const VornWorkerCodes kCodes;
  static VornWorkerModule& Module();

  // The worker's thread procedure; parameter points to the ready event's handle.
  static std::uint32_t ThreadProc(void* parameter);

  // Worker side: each runs inside the module lock.
  ~VornMusic() override;
  virtual std::uint32_t LoadMidi(const char* name);
  virtual void DoPlay(std::uint32_t loop);
  virtual void DoStop();
  virtual std::uint32_t IsPlaying();
  virtual void DoPause();
  virtual void DoSetVolume(float percent);
  virtual void DoSetPan(float percent);
  virtual void DoClearEffect();
  virtual void DoSetReverb(std::uint32_t preset);
  virtual void DoSetEcho();
  virtual void DoSetChorus();
  virtual void DoSetCompressor();
  virtual void DoSetDistortion();
  virtual void DoSetFlanger();
  virtual void DoSetGargle();
  virtual void DoSetParamEq();

  std::uint32_t loaded() const { return loaded_; }
  std::uint32_t playing() const { return playing_; }
  std::uint32_t loop() const { return loop_; }
  std::uint32_t paused() const { return paused_; }
  IDirectSoundBuffer8* buffer() const { return buffer_; }
  IDirectMusicSegment* segment() const { return segment_; }
  IDirectMusicSegmentState* segmentState() const { return segmentState_; }

 private:
  friend VornMusic* CreateMusic(const char* name);
  VornMusic();

  // Replaces the effect chain with one effect of this class (none for a null class); a playing
  // piece starts again from its beginning.
  void ReplaceEffect(const _GUID* effectClass, const std::uint32_t* reverbPreset);
  void SetRepeatsFromLoop();
  void StopPerformance();
  void ReleaseState();

  IDirectMusicPerformance* performance_ = nullptr;
  IDirectMusicSegment* segment_ = nullptr;
  IDirectMusicSegmentState* segmentState_ = nullptr;
  IDirectMusicAudioPath* audioPath_ = nullptr;
  IDirectSoundBuffer8* buffer_ = nullptr;
  std::uint32_t loaded_ = 0;
  std::uint32_t playing_ = 0;
  std::uint32_t loop_ = 0;
  std::uint32_t paused_ = 0;
};

// A new, still unloaded piece (one reference, the caller's), linked into the music list; its
// load is posted to the worker. A name longer than 255 bytes is refused: nothing is posted and
// the piece never loads. Null, with nothing posted, when the piece cannot be allocated.
VornMusic* CreateMusic(const char* name);
