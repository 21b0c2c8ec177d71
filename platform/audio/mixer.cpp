// Voices and the mixing loop. Every voice is resampled to the output rate by linear
// interpolation from a 32.32 fixed-point position; a voice at the output rate takes the
// exact-copy path, so its samples come out unchanged apart from its gains.
#include "platform/audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/fx/effect.h"
#include "platform/audio/mixer_internal.h"
#include "platform/testing/audio.h"

namespace platform::audio {
namespace {

// One whole source frame in 32.32 fixed point: the high 32 bits of a position are the frame index,
// the low 32 bits the fraction towards the next frame.
constexpr std::uint64_t kOne = std::uint64_t{1} << 32;
constexpr std::size_t kStreamWindow = 4096;  // frames a stream voice pulls ahead

// Never destroyed: SDL's audio thread may still mix while the process exits.
std::vector<Voice*>& Voices() {
  static auto* voices = new std::vector<Voice*>();
  return *voices;
}

// 22050 Hz gives 0x80000000, half a source frame per output frame; 44100 Hz gives exactly kOne,
// which is what makes the copy path possible. Other rates are rounded down.
std::uint64_t StepFor(std::uint32_t hz) { return (std::uint64_t{hz} << 32) / kOutputRate; }

// Adds frames with both indices (idx, idx + 1) inside the data, or exact copies when the
// step is one frame and the position whole. The caller bounds n.
void MixRun(const float* s, std::uint32_t channels, std::uint64_t& pos, std::uint64_t step,
            float* out, std::size_t n, float gl, float gr) {
  // With a whole position and a step of one frame the fraction stays zero for the entire run, so
  // idx + 1 is never read and the run may include the very last frame. RunLength makes the same
  // test and the two must agree, or the bound it returns would not fit the path taken here.
  if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
    const float* p = s + (pos >> 32) * channels;
    if (channels == 1) {
      for (std::size_t k = 0; k < n; ++k) {
        out[2 * k] += p[k] * gl;
        out[2 * k + 1] += p[k] * gr;
      }
    } else {
      for (std::size_t k = 0; k < n; ++k) {
        out[2 * k] += p[2 * k] * gl;
        out[2 * k + 1] += p[2 * k + 1] * gr;
      }
    }
    pos += kOne * n;
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t idx = pos >> 32;
    // Scales the low half by 1 / 2^32. A position of 0x180000000 is frame 1 with frac 0.5, halfway
    // between frames 1 and 2.
    const float frac = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    if (channels == 1) {
      const float v = s[idx] + (s[idx + 1] - s[idx]) * frac;
      out[2 * k] += v * gl;
      out[2 * k + 1] += v * gr;
    } else {
      // Stereo is interleaved: a[0] and a[1] are left and right of frame idx, a[2] and a[3] those
      // of the next frame.
      const float* a = s + idx * 2;
      out[2 * k] += (a[0] + (a[2] - a[0]) * frac) * gl;
      out[2 * k + 1] += (a[1] + (a[3] - a[1]) * frac) * gr;
    }
    pos += step;
  }
}

// How many output frames, from pos, keep idx + 1 below count (or idx below count for the
// exact-copy path).
std::size_t RunLength(std::uint64_t pos, std::uint64_t step, std::size_t count, std::size_t want) {
  if (count == 0) return 0;
  if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
    const std::size_t idx = pos >> 32;
    return idx < count ? std::min(want, count - idx) : 0;
  }
  if (count < 2) return 0;
  // Positions below this limit have a following frame to interpolate towards.
  const std::uint64_t limit = static_cast<std::uint64_t>(count - 1) << 32;  // idx <= count - 2
  if (pos >= limit) return 0;
  // Counts the positions pos, pos + step, ... that stay below the limit. With 4 frames, pos 0 and
  // a step of one half, the limit is 3.0 and k is 6: positions 0 to 2.5. The check above keeps the
  // subtraction from wrapping, and step is not zero because a voice's rate is at least 1 Hz.
  const std::uint64_t k = (limit - 1 - pos) / step + 1;
  return static_cast<std::size_t>(std::min<std::uint64_t>(want, k));
}

// One frame whose next sample lies past the data: `next` (may be null = hold the last one).
void MixEdge(const float* s, std::uint32_t channels, std::uint64_t& pos, std::uint64_t step,
             const float* next, float* out, float gl, float gr) {
  // The caller has checked that idx is inside the data; only idx + 1 may be outside.
  const std::size_t idx = pos >> 32;
  const float frac = static_cast<float>(pos & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
  const float* a = s + idx * channels;
  // Without a next frame b equals a, so the difference is zero and the last frame is held whatever
  // the fraction.
  const float* b = next ? next : a;
  if (channels == 1) {
    const float v = a[0] + (b[0] - a[0]) * frac;
    out[0] += v * gl;
    out[1] += v * gr;
  } else {
    out[0] += (a[0] + (b[0] - a[0]) * frac) * gl;
    out[1] += (a[1] + (b[1] - a[1]) * frac) * gr;
  }
  pos += step;
}

// The buffer that a voice with an effect renders into, zeroed (caller holds the mixer lock).
float* EffectInput(std::size_t frames) {
  // One buffer serves all voices with effects in turn: each voice is added to the output before
  // the next one asks for it. The pointer holds only until the next call, since assign may
  // reallocate. Zeroing is needed because the mixing helpers add to what is there.
  static auto* buffer = new std::vector<float>();
  buffer->assign(frames * kOutputChannels, 0.0f);
  return buffer->data();
}

// Runs the effect over the frames the voice rendered and adds them at the voice's gains.
void AddThroughEffect(fx::Effect& effect, float* wet, std::size_t frames, float* out, float gl,
                      float gr) {
  // The effect works in place, before the gains, so its input level does not depend on volume, pan
  // or line.
  effect.Process(wet, frames);
  for (std::size_t k = 0; k < frames; ++k) {
    out[2 * k] += wet[2 * k] * gl;
    out[2 * k + 1] += wet[2 * k + 1] * gr;
  }
}

// Indexed by the numeric value of Line, so a new line needs an entry here.
float g_lineGains[3] = {1.0f, 1.0f, 1.0f};  // under the mixer lock
// Atomic because it is set without the mixer lock and read after the mix has released it.
std::atomic<void (*)()> g_mixObserver{nullptr};

}  // namespace

void SetLineGain(Line line, float gain) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  // Negative gains become silence; there is no upper limit. The next mix picks the value up, as
  // line gains are not stored in the voices.
  g_lineGains[static_cast<int>(line)] = std::max(gain, 0.0f);
}

float LineGain(Line line) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return g_lineGains[static_cast<int>(line)];
}

void SetMixObserver(void (*observer)()) { g_mixObserver = observer; }

std::recursive_mutex& MixerLock() {
  static auto* lock = new std::recursive_mutex();
  return *lock;
}

// Amplitude is 10^(dB / 20), hence 2000 for hundredths: -600 gives about 0.5 and -2000 gives 0.1.
// The lower end is cut to true zero instead of 0.00001, and positive values do not amplify.
float GainFromHundredthsDb(std::int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Returns null for a zero rate or anything but one or two channels. The new voice is stopped at
// frame 0 with full gains.
Voice* Voice::CreateStatic(std::uint32_t rate, std::uint32_t channels, std::size_t frames) {
  if (rate == 0 || channels == 0 || channels > 2) return nullptr;
  // Done before taking the mixer lock, because this takes the sink's lock. UseNullAudioSink closes
  // the device under that same lock and waits for an audio thread that may itself need the mixer
  // lock, so holding both here could deadlock.
  EnsureSinkStarted();
  Voice* v = new Voice();
  v->rate_ = rate;
  v->channels_ = channels;
  v->frames_ = frames;
  // Room for at least one frame, even for a sound of zero length. The trailing parentheses zero
  // the memory, so unwritten parts play as silence.
  v->samples_ = new float[std::max<std::size_t>(frames, 1) * channels]();
  v->frequency_ = rate;
  v->step_ = StepFor(rate);
  // The voice joins the list only when fully set up, as the mixing thread can see it from then on.
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  Voices().push_back(v);
  return v;
}

Voice* Voice::CreateStream(std::uint32_t rate, std::uint32_t channels, StreamSource* source) {
  if (rate == 0 || channels == 0 || channels > 2 || !source) return nullptr;
  EnsureSinkStarted();
  Voice* v = new Voice();
  v->rate_ = rate;
  v->channels_ = channels;
  v->source_ = source;
  // The window starts empty and nothing is read from the source yet; the first mix while playing
  // fills it.
  v->samples_ = new float[kStreamWindow * channels]();
  v->frequency_ = rate;
  v->step_ = StepFor(rate);
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  Voices().push_back(v);
  return v;
}

void Voice::Destroy(Voice* voice) {
  if (!voice) return;
  {
    // Taking the lock waits for a running mix to finish. Once the voice is off the list no later
    // mix can reach it, so it can be freed outside the lock.
    std::lock_guard<std::recursive_mutex> hold(MixerLock());
    auto& list = Voices();
    list.erase(std::remove(list.begin(), list.end(), voice), list.end());
  }
  delete voice;
}

Voice::~Voice() { delete[] samples_; }

void Voice::Write(std::size_t first, const float* samples, std::size_t count) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  if (source_ || first >= frames_) return;
  // What would run past the end is dropped. Streams ignore writes altogether, because their memory
  // is the pulled window.
  count = std::min(count, frames_ - first);
  std::memcpy(samples_ + first * channels_, samples, count * channels_ * sizeof(float));
}

void Voice::WritePcm(std::size_t first, const unsigned char* pcm, std::size_t count,
                     unsigned bits) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  if (source_ || first >= frames_) return;
  // Counts samples, not frames: 10 stereo frames give 20.
  const std::size_t n = std::min(count, frames_ - first) * channels_;
  float* out = samples_ + first * channels_;
  if (bits == 8) {
    // Unsigned 8-bit PCM has its zero at 128: byte 0 becomes -1.0, 128 becomes 0 and 255 becomes
    // about 0.992.
    for (std::size_t i = 0; i < n; ++i) out[i] = (static_cast<int>(pcm[i]) - 128) * (1.0f / 128.0f);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      // The cast restores the sign: bytes 00 80 form 0x8000, which is -32768 and becomes -1.0. Any
      // `bits` value other than 8 is read this way.
      const auto v = static_cast<std::int16_t>(pcm[2 * i] | (pcm[2 * i + 1] << 8));
      out[i] = v * (1.0f / 32768.0f);
    }
  }
}

// Leaves the position alone, so a stopped voice resumes where it was. The loop flag matters only
// to static voices; a stream that has ended needs SetPosition before it can play again.
void Voice::Play(bool loop) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  playing_ = true;
  looping_ = loop;
}

void Voice::Stop() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  playing_ = false;
}

bool Voice::IsPlaying() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return playing_;
}

bool Voice::IsLooping() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return looping_;
}

void Voice::SetPosition(std::size_t frame) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  // Only the voice's own bookkeeping changes. The source is not told, so its owner has to move it
  // to the same frame for Position to stay true.
  if (source_) {
    window_start_ = frame;
    window_frames_ = 0;
    source_ended_ = false;
    position_ = 0;
  } else {
    position_ = static_cast<std::uint64_t>(std::min(frame, frames_)) << 32;
  }
}

std::size_t Voice::Position() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  // The stream's position counts from the start of the window: a window starting at frame 3000
  // with index 500 reports 3500.
  return (source_ ? window_start_ : 0) + static_cast<std::size_t>(position_ >> 32);
}

void Voice::SetVolume(std::int32_t hundredths_db) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  volume_ = std::clamp(hundredths_db, -10000, 0);
  RecomputeGains();
}

void Voice::SetLine(Line line) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  line_ = line;
}

void Voice::SetPan(std::int32_t pan) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  pan_ = std::clamp(pan, -10000, 10000);
  RecomputeGains();
}

void Voice::SetFrequency(std::uint32_t hz) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  frequency_ = std::clamp<std::uint32_t>(hz, 100, 200000);
  // Only the step changes; the position stays, so a playing voice changes pitch without a jump.
  step_ = StepFor(frequency_);
}

std::int32_t Voice::Volume() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return volume_;
}

std::int32_t Voice::Pan() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return pan_;
}

std::uint32_t Voice::Frequency() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return frequency_;
}

void Voice::SetEffect(std::shared_ptr<fx::Effect> effect) {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  // The voice shares ownership, so the effect lives at least as long as it sits in this slot. The
  // lock keeps it from being swapped during a mix.
  effect_ = std::move(effect);
}

std::shared_ptr<fx::Effect> Voice::effect() {
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  return effect_;
}

// Pan lowers only the opposite side: pan 600 leaves the right at full volume and takes the left to
// about half. The caller holds the lock; the line gain is multiplied in later by MixVoices.
void Voice::RecomputeGains() {
  const float g = GainFromHundredthsDb(volume_);
  gain_left_ = g * (pan_ > 0 ? GainFromHundredthsDb(-pan_) : 1.0f);
  gain_right_ = g * (pan_ < 0 ? GainFromHundredthsDb(pan_) : 1.0f);
}

// Keeps the frame under the position (and everything after it) and tops the window up from
// the source. Returns false when nothing new could be pulled.
bool Voice::FillStream() {
  // A step above one frame can carry the position past the window. The limit drops the whole
  // window then and leaves the excess in position_: with 4096 frames and position 4097.5, nothing
  // is kept and the new position is 1.5.
  const std::size_t keepFrom = std::min<std::size_t>(position_ >> 32, window_frames_);
  const std::size_t kept = window_frames_ - keepFrom;
  if (keepFrom > 0) {
    // Source and destination can overlap, which memmove allows. Moving window_start_ up and
    // position_ down by the same amount leaves Position unchanged.
    std::memmove(samples_, samples_ + keepFrom * channels_, kept * channels_ * sizeof(float));
    window_start_ += keepFrom;
    position_ -= static_cast<std::uint64_t>(keepFrom) << 32;
  }
  window_frames_ = kept;
  std::size_t gotTotal = 0;
  while (!source_ended_ && window_frames_ < kStreamWindow) {
    const std::size_t want = kStreamWindow - window_frames_;
    const std::size_t got = source_->Read(samples_ + window_frames_ * channels_, want);
    window_frames_ += got;
    gotTotal += got;
    // A short read marks the end, and the source is not read again until SetPosition clears the
    // mark.
    if (got < want) source_ended_ = true;
  }
  return gotTotal > 0;
}

std::size_t CountPlaying() {
  std::size_t n = 0;
  for (const Voice* v : Voices()) n += v->playing_ ? 1 : 0;
  return n;
}

void MixInto(float* out, std::size_t frames) {
  MixVoices(out, frames);
  // The pointer is loaded once, so clearing the observer between the test and the call cannot lead
  // to a null call.
  if (void (*observer)() = g_mixObserver.load()) observer();
}

// Each pass of the inner loop renders a run, renders one edge frame, refills a window, wraps a
// loop or stops the voice. Runs do the bulk of the work; the other branches handle the ends of the
// data.
void MixVoices(float* out, std::size_t frames) {
  std::memset(out, 0, frames * kOutputChannels * sizeof(float));
  std::lock_guard<std::recursive_mutex> hold(MixerLock());
  // Sources to notify once the walk over the voices is over: OnEnd may create or destroy voices,
  // which would invalidate the iteration.
  std::vector<StreamSource*> ended;
  for (Voice* v : Voices()) {
    if (!v->playing_) continue;
    const float line = g_lineGains[static_cast<int>(v->line_)];
    // A voice with an effect renders at unity gain into its own buffer first.
    float* const target = v->effect_ ? EffectInput(frames) : out;
    // The real gains come after the effect in AddThroughEffect; using them here too would apply
    // them twice.
    const float gl = v->effect_ ? 1.0f : v->gain_left_ * line;
    const float gr = v->effect_ ? 1.0f : v->gain_right_ * line;
    std::size_t done = 0;
    while (done < frames && v->playing_) {
      float* o = target + done * kOutputChannels;
      const std::size_t want = frames - done;
      if (v->source_) {
        std::size_t n = RunLength(v->position_, v->step_, v->window_frames_, want);
        if (n == 0 && !v->source_ended_ && v->FillStream()) continue;
        // A refill that got no new frames may still have shifted the window and the position, so
        // the run is measured again.
        if (n == 0) n = RunLength(v->position_, v->step_, v->window_frames_, want);
        if (n > 0) {
          MixRun(v->samples_, v->channels_, v->position_, v->step_, o, n, gl, gr);
          done += n;
          continue;
        }
        // The source has ended and one frame is left without a successor, so it is held.
        if ((v->position_ >> 32) < v->window_frames_) {
          MixEdge(v->samples_, v->channels_, v->position_, v->step_, nullptr, o, gl, gr);
          done += 1;
          continue;
        }
        v->playing_ = false;
        ended.push_back(v->source_);
        break;
      }
      const std::size_t n = RunLength(v->position_, v->step_, v->frames_, want);
      if (n > 0) {
        MixRun(v->samples_, v->channels_, v->position_, v->step_, o, n, gl, gr);
        done += n;
        continue;
      }
      const std::size_t idx = v->position_ >> 32;
      if (idx < v->frames_) {
        // A looping sound interpolates from its last frame to its first, which avoids a click at
        // the seam.
        const float* next = v->looping_ ? v->samples_ : nullptr;
        MixEdge(v->samples_, v->channels_, v->position_, v->step_, next, o, gl, gr);
        done += 1;
        continue;
      }
      if (v->looping_ && v->frames_ > 0) {
        // Subtracts the length instead of setting zero, to keep the fraction and the pitch exact:
        // position 100.25 in a 100-frame sound becomes 0.25. Very short sounds at a large step may
        // wrap several times.
        v->position_ -= static_cast<std::uint64_t>(v->frames_) << 32;
        continue;
      }
      v->playing_ = false;
      // A static sound that ran out is rewound, so the next Play starts from its beginning.
      v->position_ = 0;
    }
    // `done` is less than `frames` if the voice ended during this mix; the effect then sees only
    // the frames rendered.
    if (v->effect_)
      AddThroughEffect(*v->effect_, target, done, out, v->gain_left_ * line, v->gain_right_ * line);
  }
  for (StreamSource* s : ended) s->OnEnd();
  // Clamped after the sum, so loud voices that partly cancel each other are not clipped one by
  // one.
  for (std::size_t i = 0; i < frames * kOutputChannels; ++i)
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace platform::audio

namespace platform::testing {

// Counts stopped voices too.
std::size_t AudioVoiceCount() {
  std::lock_guard<std::recursive_mutex> hold(audio::MixerLock());
  return audio::Voices().size();
}

std::size_t AudioPlayingVoiceCount() {
  std::lock_guard<std::recursive_mutex> hold(audio::MixerLock());
  return audio::CountPlaying();
}

std::vector<AudioEffectSettings> AudioEffectsInForce() {
  std::lock_guard<std::recursive_mutex> hold(audio::MixerLock());
  std::vector<AudioEffectSettings> out;
  const auto& voices = audio::Voices();
  for (std::size_t i = 0; i < voices.size(); ++i) {
    // effect() takes the mixer lock again, which works only because it is recursive. The outer
    // lock keeps the indices steady for the whole walk.
    const std::shared_ptr<audio::fx::Effect> effect = voices[i]->effect();
    if (!effect) continue;
    std::vector<audio::fx::Description> described;
    effect->Describe(described);
    // One entry per description, so an effect that describes several stages yields several entries
    // with the same voice index.
    for (auto& d : described) out.push_back({i, std::move(d.name), std::move(d.parameters)});
  }
  return out;
}

}  // namespace platform::testing
