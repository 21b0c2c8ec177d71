// The one mixer of the platform. Every sound of the process (DirectSound buffers, filter-graph
// music, movies, the engine's own sound modules) is a Voice of this mixer; the mixer adds the
// voices in float at the output rate and hands the result to one sink: the SDL audio device
// (a real sound card, or SDL's dummy driver when there is none), or, for tests, the null sink
// that renders only when asked (platform/testing/audio.h).
//
// All Voice operations are thread-safe: they take the mixer lock, which the mixing thread
// also holds while it renders. A StreamSource is called with that lock held.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::audio {

namespace fx {
class Effect;
}

inline constexpr std::uint32_t kOutputRate = 44100;
inline constexpr std::uint32_t kOutputChannels = 2;

// Volumes are in hundredths of a decibel (0 full, -10000 silent); pans and balances in the
// same unit, attenuating the opposite side (-10000 only left, +10000 only right).
float GainFromHundredthsDb(std::int32_t hundredths);

// The mixer's input lines. Every voice plays on one (the wave output unless set); the line's
// gain, 1 at first, scales every voice on it (the mixer device's master × line volume).
enum class Line : std::uint8_t { kWaveOut, kSynthesizer, kCompactDisc };
void SetLineGain(Line line, float gain);
float LineGain(Line line);

// Called on the mixing thread after every mix, with the mixer lock released (null: nobody).
void SetMixObserver(void (*observer)());

// Samples pulled by a streaming voice, interleaved float in the source's channel count.
class StreamSource {
 public:
  virtual ~StreamSource() = default;
  // Writes up to `frames` frames; fewer (or 0) means the source has ended.
  virtual std::size_t Read(float* out, std::size_t frames) = 0;
  // The voice has played the last frame of the source and stopped itself.
  virtual void OnEnd() {}
};

class Voice {
 public:
  // A voice that plays its own sample memory (frames × channels floats, zero at first).
  static Voice* CreateStatic(std::uint32_t rate, std::uint32_t channels, std::size_t frames);
  // A voice that pulls its samples from `source` (not owned; must outlive the voice).
  static Voice* CreateStream(std::uint32_t rate, std::uint32_t channels, StreamSource* source);
  // Stops and removes the voice from the mixer, then frees it.
  static void Destroy(Voice* voice);

  // Static voices: replaces frames [first, first + count) with interleaved float samples.
  void Write(std::size_t first, const float* samples, std::size_t count);
  // The same from interleaved PCM: unsigned 8-bit (`bits` 8) or signed 16-bit little-endian.
  void WritePcm(std::size_t first, const unsigned char* pcm, std::size_t count, unsigned bits);

  void Play(bool loop);
  void Stop();
  bool IsPlaying();
  bool IsLooping();
  // Position in source frames. For a stream, setting it drops what the voice had buffered.
  void SetPosition(std::size_t frame);
  std::size_t Position();

  void SetVolume(std::int32_t hundredths_db);
  void SetLine(Line line);
  void SetPan(std::int32_t pan);
  // Playback rate of the source in Hz (100..200000); the source's own rate at creation.
  void SetFrequency(std::uint32_t hz);
  std::int32_t Volume();
  std::int32_t Pan();
  std::uint32_t Frequency();
  // The voice's effect slot (null: none). The voice's samples pass through it at the output
  // rate, before volume and pan. While the voice is stopped the effect does not run.
  void SetEffect(std::shared_ptr<fx::Effect> effect);
  std::shared_ptr<fx::Effect> effect();

  std::uint32_t rate() const { return rate_; }
  std::uint32_t channels() const { return channels_; }
  std::size_t frames() const { return frames_; }

 private:
  friend void MixVoices(float* out, std::size_t frames);
  friend std::size_t CountPlaying();
  Voice() = default;
  ~Voice();
  void RecomputeGains();
  bool FillStream();

  std::uint32_t rate_ = 0;
  std::uint32_t channels_ = 1;
  std::size_t frames_ = 0;    // static voices: length of samples_
  float* samples_ = nullptr;  // static: the sound; stream: the pulled window
  StreamSource* source_ = nullptr;
  std::size_t window_frames_ = 0;  // stream: frames currently in samples_
  std::size_t window_start_ = 0;   // stream: source frame of samples_[0]
  bool source_ended_ = false;
  bool playing_ = false;
  bool looping_ = false;
  std::uint64_t position_ = 0;  // 32.32 fixed point, frames (static) or window frames
  std::uint64_t step_ = 0;      // 32.32 fixed point, source frames per output frame
  std::uint32_t frequency_ = 0;
  std::int32_t volume_ = 0;
  std::int32_t pan_ = 0;
  Line line_ = Line::kWaveOut;
  float gain_left_ = 1.0f;
  float gain_right_ = 1.0f;
  std::shared_ptr<fx::Effect> effect_;
};

// Mixes every playing voice into `out` (frames × kOutputChannels floats, overwritten), then
// clamps to [-1, 1]. Called by the sink; tests reach it through the null sink.
void MixInto(float* out, std::size_t frames);
// MixInto without the observer.
void MixVoices(float* out, std::size_t frames);

}  // namespace platform::audio
