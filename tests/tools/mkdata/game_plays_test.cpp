// The demo sounds as the game plays them: every effect loads into the game's own sound layer
// and is heard through the mixer; every music file renders as a filter graph and sounds (or,
// for the silent ones, stays silent).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "folder_helpers.h"
#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "platform/dshow.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tools/mkdata/mkdata.h"

namespace {

using mkdatatest::TempFolder;
using platform::testing::RenderAudio;

double Rms(const std::vector<float>& out) {
  double sum = 0;
  for (float s : out) sum += double(s) * s;
  return out.empty() ? 0.0 : std::sqrt(sum / double(out.size()));
}

class DemoSoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    mkdatatest::LinkBuildFolder(folder_.path());
    CoInitialize(nullptr);
  }
  void TearDown() override { CoUninitialize(); }
  TempFolder folder_;
};

TEST_F(DemoSoundsTest, EveryEffectLoadsIntoTheGamesSoundLayerAndIsHeard) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "demo_sounds_test";
  RegisterClassA(&wc);
  GameWindowHandle = CreateWindowExA(0, "demo_sounds_test", "se", 0, 0, 0, 64, 64, nullptr, nullptr,
                                     nullptr, nullptr);
  std::snprintf(GameDirectory, sizeof(GameDirectory), "%s", folder_.path().c_str());
  RunState.soundOn = 1;
  ASSERT_EQ(InitSound(), 1);
  ResetSoundSlots();
  LoadSoundEffects();

  std::set<int32_t> slots;
  for (int32_t id = kSeGet; id <= kSeHum; ++id) {
    SCOPED_TRACE(id);
    const int32_t slot = SoundEffectHandles[id];
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(slots.insert(slot).second) << "a slot of its own";
    RenderAudio(4410);  // whatever still sounds from the effect before
    ResetSePlayFlags();
    PlayRequestedSe(id);
    EXPECT_GT(Rms(RenderAudio(4410)), 0.02) << "audible in its first tenth of a second";
  }
  ReleaseAllSounds();
  EXPECT_EQ(platform::testing::LiveSoundBufferCount(), 0);
  DestroyWindow(GameWindowHandle);
  GameWindowHandle = nullptr;
}

TEST_F(DemoSoundsTest, EveryMusicFileRendersAndPlays) {
  for (const std::string& file : mkdatatest::kMusicFiles) {
    SCOPED_TRACE(file);
    void* p = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder, &p),
              S_OK);
    auto* graph = static_cast<IGraphBuilder*>(p);
    // The path as the engine hands it over: the game's own backslashes.
    const std::string path = folder_.path() + "\\" + file;
    const std::u16string wide(path.begin(), path.end());
    ASSERT_EQ(graph->RenderFile(wide.c_str(), nullptr), S_OK);
    void* c = nullptr;
    ASSERT_EQ(graph->QueryInterface(IID_IMediaControl, &c), S_OK);
    auto* control = static_cast<IMediaControl*>(c);
    ASSERT_EQ(control->Run(), S_OK);
    const double rms = Rms(RenderAudio(44100));
    const bool silent = file == "se\\bgm_00.mp3" || file == "se\\bgm00.mp3";
    if (silent) {
      EXPECT_LT(rms, 1e-3);
    } else {
      EXPECT_GT(rms, 0.05);
    }
    control->Stop();
    control->Release();
    graph->Release();
  }
  EXPECT_EQ(platform::testing::AudioPlayingVoiceCount(), 0u);
}

}  // namespace
