// The screen fixture in a program folder of its own: the demo data folder's files linked into a
// private folder that is made current and the program's folder, so that a screen that saves
// "system.dat" writes it there and not beside the shared demo data. Also compares a loaded
// picture with an archive entry, to tell which entry a screen loaded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/graphics/texture.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/harness/picture_pixels.h"
#include "game/harness/screen_fixture.h"
#include "platform/testing.h"
#include "support/build_folders.h"

class SaveFolderFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
    char pattern[] = "/tmp/halvorinth-saves-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(BuildFolder() + "/bin")) {
      const std::string name = e.path().filename().string();
      if (name == "system.dat" || name == "screen" || name == "halvorinth") continue;
      fs::create_symlink(e.path(), folder_ / name);
    }
    platform::testing::SetProgramPath((folder_ / "halvorinth").c_str());
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    ScreenFixture::TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool Saved() const { return std::filesystem::exists(folder_ / "system.dat"); }
  // "system.dat" as the game reads it back.
  ProgressRecord ReadSaved() const {
    ProgressRecord record{};
    EXPECT_EQ(ReadScrambledFile("system.dat", &record, kProgressSize), 1u) << "system.dat";
    return record;
  }

  std::filesystem::path folder_;
};

// The progress of a new player, every byte the defaults leave alone zero too.
inline void ResetProgress() {
  SystemData = ProgressRecord{};
  SetDefaultSystemData();
}
