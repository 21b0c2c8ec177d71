// The standard sound effects as signal processing of our own. An effect sits in a mixer voice's
// effect slot: the voice's samples, already at the output rate and in stereo, pass through it
// before the voice's volume and pan and before the voices are summed. Each effect is made with
// fresh state; the same input always gives the same output.
//
// Parameters use the platform's units: percentages, milliseconds, hertz, decibels, and
// hundredths of a decibel for the reverb's levels. The defaults are the platform's documented
// defaults.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::audio::fx {

// Named values of an effect's parameters in force, for the audio test control.
struct Description {
  std::string name;
  std::vector<std::pair<std::string, double>> parameters;
};

class Effect {
 public:
  virtual ~Effect() = default;
  // In place over interleaved stereo frames at the output rate. Runs under the mixer lock.
  virtual void Process(float* stereo, std::size_t frames) = 0;
  // Appends this effect's description (a chain appends one per member).
  virtual void Describe(std::vector<Description>& out) const = 0;
};

struct EchoParameters {
  float wet_dry_mix = 50.0f;      // percent of the output that is the echo
  float feedback = 50.0f;         // percent fed back into the delay
  float left_delay_ms = 500.0f;   // 1..2000
  float right_delay_ms = 500.0f;  // 1..2000
  bool pan_delay = false;         // the echoes swap sides on every repeat
};

// Chorus and flanger: a delay that an oscillator sweeps between delay × (1 − depth) and
// delay × (1 + depth) and back; the right channel's oscillator runs `phase_degrees` ahead.
struct ModulatedDelayParameters {
  float wet_dry_mix;
  float depth;      // percent
  float feedback;   // percent, −99..99
  float frequency;  // hertz
  bool sine;        // else triangle
  float delay_ms;
  float phase_degrees;  // −180, −90, 0, 90 or 180
};
inline constexpr ModulatedDelayParameters kChorusDefaults{50.0f, 10.0f, 25.0f, 1.1f,
                                                          true,  16.0f, 90.0f};
inline constexpr ModulatedDelayParameters kFlangerDefaults{50.0f, 100.0f, -50.0f, 0.25f,
                                                           true,  2.0f,   0.0f};

struct CompressorParameters {
  float gain_db = 0.0f;  // make-up gain after compression
  float attack_ms = 10.0f;
  float release_ms = 200.0f;
  float threshold_db = -20.0f;
  float ratio = 3.0f;
  float predelay_ms = 4.0f;  // the level detector hears the sound this much later
};

struct DistortionParameters {
  float gain_db = -18.0f;
  float edge = 15.0f;  // percent: how hard the waveshaper bends the wave
  float post_eq_center_hz = 2400.0f;
  float post_eq_bandwidth_hz = 2400.0f;
  float pre_lowpass_cutoff_hz = 8000.0f;
};

struct GargleParameters {
  std::uint32_t rate_hz = 20;
  bool square = false;  // else triangle
};

struct ParamEqParameters {
  float center_hz = 8000.0f;
  float bandwidth_semitones = 12.0f;
  float gain_db = 0.0f;
};

struct I3DL2Parameters {
  std::int32_t room = -1000;    // mB, level of the whole room effect
  std::int32_t room_hf = -100;  // mB, its level at the HF reference
  float room_rolloff_factor = 0.0f;
  float decay_time = 1.49f;          // s, at low frequencies
  float decay_hf_ratio = 0.83f;      // decay time at the HF reference / decay_time
  std::int32_t reflections = -2602;  // mB, relative to room
  float reflections_delay = 0.007f;  // s, first reflection after the direct sound
  std::int32_t reverb = 200;         // mB, relative to room
  float reverb_delay = 0.011f;       // s, late reverberation after the first reflection
  float diffusion = 100.0f;          // percent: echo density of the tail
  float density = 100.0f;            // percent: modal density of the tail
  float hf_reference = 5000.0f;      // Hz
};

// The 30 I3DL2 environments, 0 (default) to 29 (plate); false for any other number.
bool I3DL2Preset(std::uint32_t preset, I3DL2Parameters* out);
inline constexpr std::uint32_t kI3DL2PresetCount = 30;

class Reverb : public Effect {
 public:
  // Replaces the parameters and starts again from silence. Takes the mixer lock.
  virtual void SetParameters(const I3DL2Parameters& parameters) = 0;
  virtual I3DL2Parameters Parameters() const = 0;
};

std::shared_ptr<Effect> MakeEcho(const EchoParameters& p = {});
std::shared_ptr<Effect> MakeChorus(const ModulatedDelayParameters& p = kChorusDefaults);
std::shared_ptr<Effect> MakeFlanger(const ModulatedDelayParameters& p = kFlangerDefaults);
std::shared_ptr<Effect> MakeCompressor(const CompressorParameters& p = {});
std::shared_ptr<Effect> MakeDistortion(const DistortionParameters& p = {});
std::shared_ptr<Effect> MakeGargle(const GargleParameters& p = {});
std::shared_ptr<Effect> MakeParamEq(const ParamEqParameters& p = {});
std::shared_ptr<Reverb> MakeReverb(const I3DL2Parameters& p = {});
// The members one after another, in order.
std::shared_ptr<Effect> MakeChain(std::vector<std::shared_ptr<Effect>> members);

}  // namespace platform::audio::fx
