// VornSound: WAV sounds played through DirectSound on the sound module's own worker thread
// (option bit 0x04). The worker owns the DirectSound object, the primary buffer and every
// sound: it loads, plays and releases them. Other threads only post commands through the
// static functions below, which return at once; IsPlay is the one query that reads a sound
// directly, under the sound lock.
//
// Each sound is one secondary buffer holding the whole WAV (effect control, volume, pan,
// mixed in software), from a file, a resource of the program ("WAVE" or RT_RCDATA) or an entry
// of a sound pack. Failures show only in the log.
#pragma once
#include <cstdint>

#include "engine/audio/command_object.h"

struct IDirectSoundBuffer8;
struct _GUID;

class VornSound : public VornCommandObject<VornSound> {
 public:
  // Module start and stop. Initialize returns 1 once the worker has finished its set-up,
  // whatever its outcome; Finalize posts quit and waits for the worker to end.
  static std::uint32_t Initialize();
  static void Finalize();

  // The posting functions, IsPlay and WaitCommands come from VornCommandObject; these are
  // the module's codes for them and its ring and worker.
  static const VornWorkerCodes kCodes;
  static VornWorkerModule& Module();

  // The worker's thread procedure; parameter points to the ready event's handle.
  static std::uint32_t ThreadProc(void* parameter);

  // Percent to hundredths of a decibel (volume) and to balance units (pan), square law,
  // truncated toward zero.
  static std::int32_t VolumeFromPercent(float percent);
  static std::int32_t PanFromPercent(float percent);

  // Worker side: each runs inside the sound lock.
  ~VornSound() override;
  virtual std::uint32_t LoadWaveFromPack(const char* packFile, const char* entry);
  virtual std::uint32_t LoadWave(const char* name);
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
  std::uint32_t paused() const { return paused_; }
  IDirectSoundBuffer8* buffer() const { return buffer_; }

 private:
  friend VornSound* CreateSound(const char* name);
  friend VornSound* CreateSound(const char* packFile, const char* entry);
  VornSound() = default;

  // Replaces the effect chain with one effect of this class; a playing sound restarts.
  void SetOneEffect(const _GUID& effectClass, const std::uint32_t* reverbPreset);
  // Creates the sound's buffer for the format and fills it through fill; on failure logs the
  // failing step's line (its error text indented by `indent`) and leaves the sound bufferless.
  bool CreateBuffer(const void* format, std::uint32_t dataSize, const char* indent,
                    void (*fill)(void* destination, std::uint32_t size, void* context),
                    void* context);
  void MarkLoaded();

  IDirectSoundBuffer8* buffer_ = nullptr;
  std::uint32_t loaded_ = 0;
  std::uint32_t playing_ = 0;
  std::uint32_t loop_ = 0;
  std::uint32_t paused_ = 0;
};

// A new, still unloaded sound (one reference, the caller's), linked into the sound list; its
// load is posted to the worker. A name longer than 255 bytes (a pack or entry name longer than
// 127) is refused: nothing is posted and the sound never loads. Null, with nothing posted,
// when the sound cannot be allocated.
VornSound* CreateSound(const char* name);
VornSound* CreateSound(const char* packFile, const char* entry);
