// General MIDI through FluidSynth: one synthesiser per audiopath, on the calling thread only
// (one core, no audio driver of its own: the mixer pulls the samples).
#include <fluidsynth.h>

#include <mutex>

#include "platform/dmusic/synth.h"

namespace platform::dmusic {
namespace {

// The library reports through its own printer; its warnings would only repeat what a failed
// load returns, so only panics are left to it.
void SilenceLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
}

class FluidSynth final : public MidiSynth {
 public:
  static constexpr int kBlock = 64;

  FluidSynth(fluid_settings_t* settings, fluid_synth_t* synth)
      : settings_(settings), synth_(synth) {}
  ~FluidSynth() override {
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
  }

  void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
      case 0x90:
        if (data2 == 0)
          fluid_synth_noteoff(synth_, channel, data1);
        else
          fluid_synth_noteon(synth_, channel, data1, data2);
        break;
      case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
      case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
      case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
      case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
      default: break;
    }
  }
  void AllNotesOff() override { fluid_synth_all_sounds_off(synth_, -1); }
  void Reset() override {
    // Not a system reset: that one brings a voice back to life after all sounds were turned off.
    fluid_synth_all_sounds_off(synth_, -1);
    for (int channel = 0; channel < 16; ++channel) {
      fluid_synth_cc(synth_, channel, 121, 0);  // reset all controllers
      fluid_synth_pitch_bend(synth_, channel, 8192);
    }
    fluid_synth_program_reset(synth_);
    // The synthesiser renders in blocks and hands out the rest of a block on the next call:
    // one block rendered now drops what the old notes left there.
    float scratch[2 * kBlock];
    fluid_synth_write_float(synth_, kBlock, scratch, 0, 2, scratch, 1, 2);
  }
  void Render(float* out, std::size_t frames) override {
    fluid_synth_write_float(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
  }

 private:
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

}  // namespace

std::unique_ptr<MidiSynth> CreateFluidSynth(std::uint32_t rate) {
  SilenceLibraryLog();
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  // Dry, as the paths it plays on have no reverb send; a stop is then silence at once.
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  // Every call comes from under the path's own lock.
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (!synth) {
    delete_fluid_settings(settings);
    return nullptr;
  }
  if (fluid_synth_sfload(synth, kSoundfontPath, 1) == FLUID_FAILED) {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return nullptr;
  }
  return std::make_unique<FluidSynth>(settings, synth);
}

}  // namespace platform::dmusic
