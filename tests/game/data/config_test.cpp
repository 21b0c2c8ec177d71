// "config.dat" in its two forms, its defaults, and the progress record "system.dat".
#include "game/data/config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_dir_fixture.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"

namespace {

void ExpectDefaultConfig() {
  EXPECT_EQ(ConfigData.screenModeToggle, 1);
  EXPECT_EQ(ConfigData.use32Bit, 1);
  EXPECT_EQ(ConfigData.soundOff, 0);
  EXPECT_EQ(ConfigData.altBackgrounds, 0);
  EXPECT_EQ(ConfigData.playerNotHittable, 0);
  EXPECT_EQ(ConfigData.stickDeadZoneY, 500u);
  EXPECT_EQ(ConfigData.stickDeadZoneX, 500u);
  const uint32_t buttons[] = {
      ConfigData.layoutAShot,  ConfigData.layoutABomb,  ConfigData.layoutAFormation,
      ConfigData.layoutASlow,  ConfigData.unused[0],    ConfigData.unused[1],
      ConfigData.layoutBShot,  ConfigData.layoutBBomb,  ConfigData.layoutBPart1,
      ConfigData.layoutBPart2, ConfigData.layoutBPart3, ConfigData.layoutBSlow,
      ConfigData.menuDecide,   ConfigData.menuCancel};
  const uint32_t expected[] = {0, 1, 2, 5, 0, 0, 0, 4, 1, 2, 3, 5, 0, 1};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(buttons[i], expected[i]) << i;
}

// A record whose every byte differs from the defaults.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> r(n);
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<uint8_t>(0x10 + i);
  return r;
}

TEST(Config, MissingOrUnreadableFilesGiveTheDefaults) {
  DataDir dir;
  std::memset(&ConfigData, 0xAB, sizeof ConfigData);
  LoadConfig();
  ExpectDefaultConfig();

  // Any size but 68 is read as the current form and must pass its length check.
  const std::vector<uint8_t> r = Pattern(72);
  ASSERT_EQ(WriteScrambledFile("config.dat", r.data(), 72), 1u);
  const std::string good = dir.Read("config.dat");
  const std::string bad[] = {good.substr(0, 50), good + "xy", std::string(76, '\x07'), ""};
  for (const std::string& bytes : bad) {
    dir.Write("config.dat", bytes);
    std::memset(&ConfigData, 0xAB, sizeof ConfigData);
    LoadConfig();
    if (bytes.size() == good.size() + 2) {
      // Longer than the record but with a correct length word: the record is read.
      EXPECT_EQ(std::memcmp(&ConfigData, r.data(), 72), 0);
    } else {
      ExpectDefaultConfig();
    }
  }
}

TEST(Config, CurrentFormIsReadAsItIs) {
  DataDir dir;
  const std::vector<uint8_t> r = Pattern(72);
  ASSERT_EQ(WriteScrambledFile("config.dat", r.data(), 72), 1u);
  LoadConfig();
  EXPECT_EQ(std::memcmp(&ConfigData, r.data(), 72), 0);
  EXPECT_EQ(ConfigData.stickDeadZoneY, 0x1B1A1918u);  // little-endian at offset 8
}

TEST(Config, OlderFormGetsDeadZonesAndShiftedButtons) {
  DataDir dir;
  std::vector<uint8_t> old(64, 0);
  old[0] = 0;  // stay windowed
  old[1] = 0;
  old[2] = 1;  // sound off
  old[3] = 1;
  old[4] = 1;
  old[5] = 0x77;  // padding is not carried over
  for (uint32_t k = 0; k < 14; ++k) {
    const uint32_t v = 100 + k;
    std::memcpy(old.data() + 8 + 4 * k, &v, 4);
  }
  ASSERT_EQ(WriteScrambledFile("config.dat", old.data(), 64), 1u);
  ASSERT_EQ(dir.Read("config.dat").size(), 68u);
  SetDefaultKeyConfig();
  LoadConfig();
  EXPECT_EQ(ConfigData.screenModeToggle, 0);
  EXPECT_EQ(ConfigData.use32Bit, 0);
  EXPECT_EQ(ConfigData.soundOff, 1);
  EXPECT_EQ(ConfigData.altBackgrounds, 1);
  EXPECT_EQ(ConfigData.playerNotHittable, 1);
  EXPECT_EQ(ConfigData.padding[0], 0);
  EXPECT_EQ(ConfigData.stickDeadZoneY, 500u);
  EXPECT_EQ(ConfigData.stickDeadZoneX, 500u);
  EXPECT_EQ(ConfigData.layoutAShot, 100u);
  EXPECT_EQ(ConfigData.layoutBShot, 106u);
  EXPECT_EQ(ConfigData.menuCancel, 113u);

  // A 68-byte file that fails its read falls back to the defaults, not to the 72-byte reader.
  std::string damaged = dir.Read("config.dat");
  damaged[0] = 72;
  dir.Write("config.dat", damaged);
  std::memset(&ConfigData, 0xAB, sizeof ConfigData);
  LoadConfig();
  ExpectDefaultConfig();
}

TEST(SystemDataFile, DefaultsAndRoundTrip) {
  DataDir dir;
  // Whatever the record held before, the defaults leave every byte they do not name 0: the
  // last owned-part bytes and the padding too.
  std::memset(&SystemData, 0xA5, sizeof SystemData);
  LoadSystemData();
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&SystemData);
  std::vector<uint8_t> expected(48, 0);
  expected[9] = 1;
  for (int b : {10, 11, 13, 15, 18}) expected[b] = 1;
  EXPECT_EQ(std::vector<uint8_t>(raw, raw + 48), expected);
  EXPECT_FALSE(dir.Exists("system.dat"));  // defaults are not written

  // A record in range is read as it is.
  std::vector<uint8_t> saved = Pattern(48);
  for (int b = 0; b < 9; ++b) saved[b] = static_cast<uint8_t>(b * 2);  // parts 0-16
  saved[9] = 0;                                                        // control type
  saved[40] = 0x9F;                                                    // points 99,999 = 0x1869F
  saved[41] = 0x86;
  saved[42] = 0x01;
  saved[43] = 0x00;
  saved[44] = 6;
  ASSERT_EQ(WriteScrambledFile("system.dat", saved.data(), 48), 1u);
  LoadSystemData();
  EXPECT_EQ(std::memcmp(&SystemData, saved.data(), 48), 0);
  EXPECT_EQ(SystemData.points, 99999u);
  EXPECT_EQ(SystemData.highestClearedStage, 6);

  dir.Write("system.dat", dir.Read("system.dat").substr(0, 30));
  LoadSystemData();
  EXPECT_EQ(SystemData.controlType, 1);
  EXPECT_EQ(SystemData.points, 0u);
}

}  // namespace
