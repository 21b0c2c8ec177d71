// VornMedia: a movie file played through the multimedia streams into a frame texture that is
// drawn like any other texture; its sound plays through the platform's own output.
//
// Once a frame the program calls UpdateFrame: the stream sample takes the picture due at the
// stream time and Update copies it into the frame texture, stretched over the texture's whole
// power-of-two size. The module (option bit 0x40) may make a software DirectDraw object for
// the video streams; without it every stream supplies its own.
//
// Main thread only. Files: media.cpp (module, creation, release), media_play.cpp (playback).
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/system.h"

class VornTexture;
struct IDirectDraw;
struct IDirectDrawSurface;
struct IMediaStream;
struct IAMMultiMediaStream;
struct IDirectDrawMediaStream;
struct IDirectDrawStreamSample;

class VornMedia : public VornObject {
 public:
  // Module start (option bit 0x40): the DirectDraw object. 1, or 0 after logging the failing
  // step.
  static uint32_t Initialize();
  // Releases the DirectDraw object and every movie still listed.
  static void Finalize();
  static VornObjectList& List();

  ~VornMedia() override;

  // Copies the sample's current picture into the frame texture, then uploads the texture.
  virtual void Update();
  // From the start, looping or not: 1, or 0 when the movie is not loaded.
  virtual uint32_t Play(uint32_t loop);
  // Stops and rewinds a playing movie; 1.
  virtual uint32_t Stop();
  // Once per displayed frame: 1 exactly once when a movie that does not loop has ended.
  virtual uint32_t UpdateFrame();
  // 1 and the frame texture with an added reference (the caller releases it); 0 without one.
  virtual uint32_t GetTexture(VornTexture** texture);
  // The movie's frame size (not the texture's).
  virtual int32_t GetWidth();
  virtual int32_t GetHeight();

  uint32_t IsLoaded() const { return loaded_; }
  uint32_t IsPlaying() const { return playing_; }

 private:
  friend VornMedia* CreateMediaFile(const char* path, VornProgressCallback callback);
  VornMedia() = default;
  // Steps 3 to 10 of the creation; false after logging the failing step.
  bool Load(const char* path, VornProgressCallback callback);

  VornTexture* texture_ = nullptr;
  IDirectDrawSurface* surface_ = nullptr;
  IMediaStream* videoStream_ = nullptr;
  IAMMultiMediaStream* stream_ = nullptr;
  IDirectDrawMediaStream* drawStream_ = nullptr;
  IDirectDrawStreamSample* sample_ = nullptr;
  int64_t duration_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  uint32_t loaded_ = 0;
  uint32_t playing_ = 0;
  uint32_t loop_ = 0;
};

// A new movie at the back of the module's list, loaded when the file opens with a video and
// an audio stream; otherwise unloaded (it draws nothing and ignores Play). Never null.
VornMedia* CreateMediaFile(const char* path, VornProgressCallback callback);
