// The demo data's sound effects through a sound pack: the "se" WAVs the build wrote are packed
// in a private copy of the program folder, the game's 26 effects are loaded from the pack, and
// each plays exactly the samples of its loose file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/run_state.h"
#include "game/core/sound_effects.h"
#include "game/core/sound_pack.h"
#include "game/data/sound_effect_files.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "support/build_folders.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a private folder with copies of the WAVs, a window and a started sound module.
// The window is made before InitSound, and TearDown releases the sounds before destroying it.
class SoundPackWholeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::testing::UseNullAudioSink(); }
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const fs::path se = fs::path(BuildFolder()) / "bin" / "se";
    ASSERT_TRUE(fs::is_directory(se)) << "the build writes the demo data first";
    char tmpl[] = "/tmp/sound_pack_whole_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "se");
    for (const fs::directory_entry& e : fs::directory_iterator(se))
      if (e.path().extension() == ".wav")
        fs::copy_file(e.path(), dir_ / "se" / e.path().filename());
    // The sound paths used below, such as \se.pak, start with a backslash and name no folder, so
    // this is set before anything is packed or loaded.
    std::snprintf(GameDirectory, sizeof(GameDirectory), "%s", dir_.c_str());
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "sound_pack_whole";
    RegisterClassA(&wc);
    GameWindowHandle = CreateWindowExA(0, "sound_pack_whole", "se", 0, 0, 0, 64, 64, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_EQ(InitSound(), 1);
    ResetSoundSlots();
  }
  void TearDown() override {
    ReleaseAllSounds();
    DestroyWindow(GameWindowHandle);
    GameWindowHandle = nullptr;
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // The mix of the slot's first voice, played alone to its end.
  static std::vector<float> Play(int32_t slot) {
    PlaySoundSlot(slot, 0);
    std::vector<float> mix;
    // Ends only when the playing flag clears, so a looping sound would never return. Audio is
    // rendered in chunks of 4410, so the last one can run past the sound's end; both mixes of a
    // comparison are cut the same way.
    while (GetSoundStatus(slot) & DSBSTATUS_PLAYING) {
      const std::vector<float> part = platform::testing::RenderAudio(4410);
      mix.insert(mix.end(), part.begin(), part.end());
    }
    return mix;
  }

  fs::path dir_;
};

TEST_F(SoundPackWholeTest, EffectsFromThePackPlayTheirLooseFilesSamples) {
  ASSERT_EQ(BuildSoundPack("\\se.pak", "\\se", 1), 1);
  int checked = 0;
  for (const SoundEffectFile& e : kSoundEffectFiles) {
    const int32_t loose = LoadSoundFile(e.file, e.voices);
    // LoadPackedSound is given only an entry name, so the pack's path is made first, in each pass,
    // after the loose load.
    MakeSoundPath("\\se.pak");
    // The entry name is what follows the last backslash: \se\a.wav gives a.wav. A table path
    // without a backslash would break this.
    const int32_t packed = LoadPackedSound(std::strrchr(e.file, '\\') + 1, e.voices);
    // The slots are used as indexes and played below, so a negative one has to end the test here.
    ASSERT_GE(loose, 0) << e.file;
    ASSERT_GE(packed, 0) << e.file;
    EXPECT_EQ(SoundSlots[packed].voiceCount, e.voices) << e.file;
    EXPECT_EQ(SoundSlots[packed].origin, 1) << e.file;
    const std::vector<float> fromFile = Play(loose);
    const std::vector<float> fromPack = Play(packed);
    ASSERT_FALSE(fromFile.empty()) << e.file;
    // Two silent mixes would compare equal, so the loose file must first be shown to make a sound.
    EXPECT_TRUE(std::any_of(fromFile.begin(), fromFile.end(), [](float v) { return v != 0.0f; }))
        << e.file;
    EXPECT_EQ(fromPack, fromFile) << e.file;
    ReleaseSoundSlot(loose);
    ReleaseSoundSlot(packed);
    ++checked;
  }
  // Catches a table that has lost entries, which the loop alone would pass.
  EXPECT_EQ(checked, 26);
}

}  // namespace
