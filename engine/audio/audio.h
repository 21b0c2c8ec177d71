// VornAudio: compressed music and voice files played through a DirectShow filter graph on the
// audio module's own worker thread. The main thread only posts commands (engine/audio/command.h)
// and returns at once; playback-complete notifications come back to the main window as
// WM_USER+1 and are handled by VornAudio::HandleEvents on the main thread.
#pragma once
#include <cstdint>

#include "engine/core/object.h"

struct IGraphBuilder;
struct IMediaSeeking;
struct IMediaEventEx;
struct IVideoWindow;
struct IMediaControl;
struct IBasicAudio;

// Window message through which the filter graphs report their events.
inline constexpr std::uint32_t kVornAudioEventMessage = 0x0400 + 1;  // WM_USER + 1

class VornAudio : public VornObject {
 public:
  // Module start and stop: the worker thread and its command ring. Initialize returns 1.
  static int Initialize();
  static int Finalize();

  // Main-thread posters. Every post is skipped while the worker is not running (Release then
  // releases at once: no other thread can hold the object), and a null object posts nothing.
  // Commands on one object run on the worker in posting order.
  using VornObject::Release;
  static void Release(VornAudio* audio);
  static void Play(VornAudio* audio, std::uint32_t loop);
  static void Stop(VornAudio* audio);
  static void Pause(VornAudio* audio);
  static void SetVolume(VornAudio* audio, float percent);
  static void SetPan(VornAudio* audio, float percent);
  static void SetSpeed(VornAudio* audio, float percent);

  // The playing flag as the worker last left it (read under the audio lock); 0 for null.
  static std::int32_t IsPlay(VornAudio* audio);
  // Blocks until no posted command is pending.
  static void WaitDrained();
  // WM_USER+1 handler (main thread): drains every loaded graph's events; EC_COMPLETE rewinds
  // a looping track to its earliest position and runs it again, and stops any other.
  static void HandleEvents();

  // Worker-side operations (run while the worker holds the audio lock).
  ~VornAudio() override;
  virtual std::int32_t Load(const char* path);
  virtual void DoPlay(std::uint32_t loop);
  virtual void DoStop();
  virtual std::int32_t IsPlaying();
  virtual void DoPause();
  virtual void DoSetSpeed(float percent);
  virtual void DoSetVolume(float percent);
  virtual void DoSetPan(float percent);

  // Conversions of the percent arguments into hundredths of a decibel / balance units.
  static std::int32_t VolumeFromPercent(float percent);
  static std::int32_t PanFromPercent(float percent);

  std::uint32_t loaded() const { return loaded_; }

 private:
  friend VornAudio* CreateAudio(const char* path);
  VornAudio();

  IGraphBuilder* graph_ = nullptr;
  IMediaSeeking* seeking_ = nullptr;
  IMediaEventEx* event_ = nullptr;
  IVideoWindow* video_window_ = nullptr;
  IMediaControl* control_ = nullptr;
  IBasicAudio* basic_audio_ = nullptr;
  std::int64_t earliest_ = 0;
  std::int64_t latest_ = 0;
  std::uint32_t loaded_ = 0;
  std::uint32_t playing_ = 0;
  std::uint32_t loop_ = 0;
  std::uint32_t paused_ = 0;
};

// Returns a new, still unloaded audio object at once (one reference, the caller's) and posts
// its load to the worker. The path must be shorter than 256 bytes; a longer one never loads.
VornAudio* CreateAudio(const char* path);
