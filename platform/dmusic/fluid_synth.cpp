// General MIDI through FluidSynth: one synthesiser per audiopath, on the calling thread only
// (one core, no audio driver of its own: the mixer pulls the samples).
#include <dlfcn.h>
#include <fluidsynth.h>

#include <cstdio>
#include <mutex>

#include "platform/dmusic/synth.h"

#define PLATFORM_FLUID_FUNCTIONS(X) \
  X(delete_fluid_settings)          \
  X(delete_fluid_synth)             \
  X(fluid_set_log_function)         \
  X(fluid_settings_setint)          \
  X(fluid_settings_setnum)          \
  X(fluid_synth_all_sounds_off)     \
  X(fluid_synth_cc)                 \
  X(fluid_synth_channel_pressure)   \
  X(fluid_synth_key_pressure)       \
  X(fluid_synth_noteoff)            \
  X(fluid_synth_noteon)             \
  X(fluid_synth_pitch_bend)         \
  X(fluid_synth_program_change)     \
  X(fluid_synth_program_reset)      \
  X(fluid_synth_sfload)             \
  X(fluid_synth_write_float)        \
  X(new_fluid_settings)             \
  X(new_fluid_synth)

namespace platform::dmusic {
namespace {

// The library is opened by the first synthesiser made, not at program start: it and what it
// pulls in (sound servers, codecs, GLib) would otherwise load into every program.
struct FluidLibrary {
#define PLATFORM_FLUID_MEMBER(function) decltype(&::function) function = nullptr;
  PLATFORM_FLUID_FUNCTIONS(PLATFORM_FLUID_MEMBER)
#undef PLATFORM_FLUID_MEMBER
};

// Null when the library or one of its functions is missing (reported once on stderr). The
// library stays loaded for the rest of the process.
const FluidLibrary* Fluid() {
  static FluidLibrary fl;
  static bool loaded = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void* handle = dlopen(PLATFORM_SONAME_FLUIDSYNTH, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      std::fprintf(stderr, "MIDI: cannot load %s: %s\n", PLATFORM_SONAME_FLUIDSYNTH, dlerror());
      return;
    }
    loaded = true;
#define PLATFORM_FLUID_LOOKUP(function)                                                  \
  fl.function = reinterpret_cast<decltype(&::function)>(dlsym(handle, #function));       \
  if (!fl.function) {                                                                    \
    std::fprintf(stderr, "MIDI: %s has no %s\n", PLATFORM_SONAME_FLUIDSYNTH, #function); \
    loaded = false;                                                                      \
  }
    PLATFORM_FLUID_FUNCTIONS(PLATFORM_FLUID_LOOKUP)
#undef PLATFORM_FLUID_LOOKUP
  });
  return loaded ? &fl : nullptr;
}

// The library reports through its own printer; its warnings would only repeat what a failed
// load returns, so only panics are left to it.
void SilenceLibraryLog(const FluidLibrary& fl) {
  static std::once_flag once;
  std::call_once(once, [&fl] {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fl.fluid_set_log_function(level, nullptr, nullptr);
  });
}

class FluidSynth final : public MidiSynth {
 public:
  static constexpr int kBlock = 64;

  FluidSynth(const FluidLibrary& library, fluid_settings_t* settings, fluid_synth_t* synth)
      : fl(library), settings_(settings), synth_(synth) {}
  ~FluidSynth() override {
    fl.delete_fluid_synth(synth_);
    fl.delete_fluid_settings(settings_);
  }

  void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
      case 0x80: fl.fluid_synth_noteoff(synth_, channel, data1); break;
      case 0x90:
        if (data2 == 0)
          fl.fluid_synth_noteoff(synth_, channel, data1);
        else
          fl.fluid_synth_noteon(synth_, channel, data1, data2);
        break;
      case 0xA0: fl.fluid_synth_key_pressure(synth_, channel, data1, data2); break;
      case 0xB0: fl.fluid_synth_cc(synth_, channel, data1, data2); break;
      case 0xC0: fl.fluid_synth_program_change(synth_, channel, data1); break;
      case 0xD0: fl.fluid_synth_channel_pressure(synth_, channel, data1); break;
      case 0xE0: fl.fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
      default: break;
    }
  }
  void AllNotesOff() override { fl.fluid_synth_all_sounds_off(synth_, -1); }
  void Reset() override {
    // Not a system reset: that one brings a voice back to life after all sounds were turned off.
    fl.fluid_synth_all_sounds_off(synth_, -1);
    for (int channel = 0; channel < 16; ++channel) {
      fl.fluid_synth_cc(synth_, channel, 121, 0);  // reset all controllers
      fl.fluid_synth_pitch_bend(synth_, channel, 8192);
    }
    fl.fluid_synth_program_reset(synth_);
    // The synthesiser renders in blocks and hands out the rest of a block on the next call:
    // one block rendered now drops what the old notes left there.
    float scratch[2 * kBlock];
    fl.fluid_synth_write_float(synth_, kBlock, scratch, 0, 2, scratch, 1, 2);
  }
  void Render(float* out, std::size_t frames) override {
    fl.fluid_synth_write_float(synth_, static_cast<int>(frames), out, 0, 2, out, 1, 2);
  }

 private:
  const FluidLibrary& fl;
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
};

}  // namespace

std::unique_ptr<MidiSynth> CreateFluidSynth(std::uint32_t rate) {
  const FluidLibrary* library = Fluid();
  if (!library) return nullptr;
  const FluidLibrary& fl = *library;
  SilenceLibraryLog(fl);
  fluid_settings_t* settings = fl.new_fluid_settings();
  if (!settings) return nullptr;
  fl.fluid_settings_setnum(settings, "synth.sample-rate", rate);
  fl.fluid_settings_setint(settings, "synth.cpu-cores", 1);
  // Dry, as the paths it plays on have no reverb send; a stop is then silence at once.
  fl.fluid_settings_setint(settings, "synth.reverb.active", 0);
  fl.fluid_settings_setint(settings, "synth.chorus.active", 0);
  // Every call comes from under the path's own lock.
  fl.fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_synth_t* synth = fl.new_fluid_synth(settings);
  if (!synth) {
    fl.delete_fluid_settings(settings);
    return nullptr;
  }
  if (fl.fluid_synth_sfload(synth, kSoundfontPath, 1) == FLUID_FAILED) {
    fl.delete_fluid_synth(synth);
    fl.delete_fluid_settings(settings);
    return nullptr;
  }
  return std::make_unique<FluidSynth>(fl, settings, synth);
}

}  // namespace platform::dmusic
