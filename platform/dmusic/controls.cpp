// The test controls of the music classes and the choice of synthesiser they make.
#include <mutex>

#include "platform/dmusic/objects.h"
#include "platform/testing/dmusic.h"

namespace platform::dmusic {
namespace {

struct Controls {
  std::mutex lock;  // guards the class failures
  HRESULT loaderFailure = S_OK;
  HRESULT performanceFailure = S_OK;
  // Failures still to come for each kind of call, indexed by Failable. These are atomics, so
  // TakeFailure needs no lock.
  std::atomic<int> failNext[kFailableCount] = {};
  std::atomic<bool> square{false};
};

// The static is built on first use, so callers in other files do not depend on the order of static
// initialisation.
Controls& TheControls() {
  static Controls controls;
  return controls;
}

}  // namespace

bool TakeFailure(Failable call) {
  std::atomic<int>& armed = TheControls().failNext[call];
  int left = armed.load();
  // A failed exchange reloads left, so the loop tests the fresh count. Two threads racing for one
  // armed failure cannot both take it, and the count never drops below zero.
  while (left > 0)
    if (armed.compare_exchange_weak(left, left - 1)) return true;
  return false;
}

HRESULT TakeClassFailure(const CLSID& clsid) {
  Controls& c = TheControls();
  std::lock_guard<std::mutex> hold(c.lock);
  HRESULT* slot = clsid == CLSID_DirectMusicLoader ? &c.loaderFailure : &c.performanceFailure;
  // Reading and clearing under one lock hands an armed failure to a single creation.
  const HRESULT failure = *slot;
  *slot = S_OK;
  return failure;
}

bool SquareSynthSelected() { return TheControls().square; }

std::unique_ptr<MidiSynth> CreateSynth(std::uint32_t rate) {
  // The choice is read as a synthesiser is made, so a path that already holds one keeps it after a
  // switch.
  return SquareSynthSelected() ? CreateSquareSynth(rate) : CreateFluidSynth(rate);
}

}  // namespace platform::dmusic

namespace platform::testing {

void FailDirectMusicClass(const CLSID& clsid, HRESULT result) {
  dmusic::Controls& c = dmusic::TheControls();
  std::lock_guard<std::mutex> hold(c.lock);
  if (clsid == CLSID_DirectMusicLoader)
    c.loaderFailure = result;
  else if (clsid == CLSID_DirectMusicPerformance)
    c.performanceFailure = result;
}

void FailDirectMusicCall(DirectMusicCall call, int times) {
  // Indexed by the numeric value of DirectMusicCall, so the order here must follow that enum.
  static constexpr dmusic::Failable kMap[] = {dmusic::kFailInitAudio, dmusic::kFailCreateAudioPath,
                                              dmusic::kFailGetObjectInPath};
  // The new count replaces the old one rather than adding to it, and a negative count disarms the
  // call.
  dmusic::TheControls().failNext[kMap[static_cast<int>(call)]] = times < 0 ? 0 : times;
}

void UseSquareWaveSynth(bool use) { dmusic::TheControls().square = use; }

void ResetDirectMusic() {
  dmusic::Controls& c = dmusic::TheControls();
  {
    std::lock_guard<std::mutex> hold(c.lock);
    c.loaderFailure = S_OK;
    c.performanceFailure = S_OK;
  }
  for (auto& armed : c.failNext) armed = 0;
  c.square = false;
}

}  // namespace platform::testing
