// Start-up's data files when they are refused: the defaults stand in, and a damaged file is
// kept aside as "<name>.bad" and named on stderr before a later save can overwrite it; the
// progress record is brought back into range when another writer left values out of it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data_dir_fixture.h"
#include "game/data/config.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"

namespace {

// Each test builds a file byte by byte or with WriteScrambledFile, loads it in a temporary folder,
// and checks the global record the loader filled. The refusal tests also capture stderr around the
// load and compare the whole text, then look at the ".bad" copy. The repair test writes
// well-formed files whose values are out of range, so the loader accepts the file and corrects
// single fields. A file starts with a four-byte length word, low byte first, so 47 is 2F 00 00 00,
// and the record follows.
std::string LengthWord(uint32_t n) {
  return std::string{static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                     static_cast<char>(n >> 24)};
}

// Parts 0, 1, 3, 5 and 8 are owned from the start. The padding is checked too, because the record
// held junk before the load and the defaults must clear it.
void ExpectDefaultProgress() {
  EXPECT_EQ(SystemData.controlType, 1);
  EXPECT_EQ(SystemData.points, 0u);
  EXPECT_EQ(SystemData.highestClearedStage, 0);
  for (int part = 0; part < 30; ++part)
    EXPECT_EQ(SystemData.ownedParts[part],
              part == 0 || part == 1 || part == 3 || part == 5 || part == 8 ? 1 : 0)
        << part;
  for (uint8_t b : SystemData.padding) EXPECT_EQ(b, 0);
}

// The three sampled fields have nonzero defaults, so neither the 0x7E fill nor a zeroed record
// would pass.
void ExpectDefaultConfig() {
  EXPECT_EQ(ConfigData.stickDeadZoneX, kDefaultStickDeadZone);
  EXPECT_EQ(ConfigData.layoutBBomb, 4u);
  EXPECT_EQ(ConfigData.menuCancel, 1u);
}

// The file name also selects the loader, and the reason must match the text between the brackets
// of the stderr line exactly.
struct Damaged {
  const char* name;
  const char* file;
  std::string bytes;
  const char* reason;
};

// The length word is judged before the size: the first file is also too short for 48 bytes, yet
// its length is what gets reported. An empty file has no length word and counts as cut short. For
// the configuration the file size picks the form: 68 bytes means the older 64-byte record, so a
// length word of 72 is wrong there, while a 40-byte file is measured against the 72-byte record.
std::vector<Damaged> DamagedFiles() {
  return {
      {"progress, length word 47", "system.dat", LengthWord(47) + std::string(47, '\x11'),
       "its length word is 47, not 48"},
      {"progress, 47 bytes", "system.dat", LengthWord(48) + std::string(43, '\x22'),
       "it ends before its 48-byte record does"},
      {"progress, empty", "system.dat", "", "it ends before its 48-byte record does"},
      {"configuration, 68 bytes with length word 72", "config.dat",
       LengthWord(72) + std::string(64, '\x33'), "its length word is 72, not 64"},
      {"configuration, 40 bytes", "config.dat", LengthWord(72) + std::string(36, '\x44'),
       "it ends before its 72-byte record does"},
  };
}

void Load(const std::string& file) {
  if (file == "system.dat")
    LoadSystemData();
  else
    LoadConfig();
}

TEST(DamagedDataFile, IsKeptAsideNamedOnceAndTheDefaultsStandIn) {
  for (const Damaged& d : DamagedFiles()) {
    SCOPED_TRACE(d.name);
    DataDir dir;
    // A copy from an earlier failure is already there, to show that the newest damaged file takes
    // its place.
    dir.Write(std::string(d.file) + ".bad", "an older copy");
    dir.Write(d.file, d.bytes);
    // Both records are filled, whichever one the case loads.
    std::memset(&SystemData, 0x7E, sizeof SystemData);
    std::memset(&ConfigData, 0x7E, sizeof ConfigData);
    ::testing::internal::CaptureStderr();
    Load(d.file);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Comparing the whole capture also proves that the line appears once and that nothing else is
    // printed.
    EXPECT_EQ(err, std::string("data: ") + d.file + " is damaged (" + d.reason + "); kept it as " +
                       d.file + ".bad; using the built-in defaults\n");
    if (std::string(d.file) == "system.dat")
      ExpectDefaultProgress();
    else
      ExpectDefaultConfig();
    EXPECT_EQ(dir.Read(std::string(d.file) + ".bad"), d.bytes) << "the older copy is replaced";
    if (std::string(d.file) == "system.dat") {
      // The game's next save replaces the file, not the copy.
      ASSERT_EQ(WriteScrambledFile("system.dat", &SystemData, kProgressSize), 1u);
      // 52 bytes are the 4-byte length word and the 48-byte record.
      EXPECT_EQ(dir.Read("system.dat").size(), 52u);
      EXPECT_EQ(dir.Read("system.dat.bad"), d.bytes);
    }
  }
}

TEST(DamagedDataFile, ACopyThatCannotBeWrittenIsSaid) {
  DataDir dir;
  dir.Write("system.dat", LengthWord(49) + std::string(49, 'x'));
  // A folder already holding the copy's name makes writing the copy fail; the load must still end
  // with the defaults.
  std::filesystem::create_directory(dir.File("system.dat.bad"));
  ::testing::internal::CaptureStderr();
  LoadSystemData();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "data: system.dat is damaged (its length word is 49, not 48); could not keep a copy "
            "as system.dat.bad; using the built-in defaults\n");
  ExpectDefaultProgress();
}

TEST(DamagedDataFile, MissingOrWholeFilesSayNothingAndKeepNoCopy) {
  DataDir dir;
  // Nothing has been written yet, so both files are missing in this first pass; the second pass
  // reads whole ones.
  for (const char* file : {"system.dat", "config.dat"}) {
    SCOPED_TRACE(file);
    ::testing::internal::CaptureStderr();
    Load(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(dir.Exists(file)) << "the defaults are not written";
    EXPECT_FALSE(dir.Exists(std::string(file) + ".bad"));
  }
  // The setters fill the global records, which are then written out as valid files.
  SetDefaultSystemData();
  ASSERT_EQ(WriteScrambledFile("system.dat", &SystemData, kProgressSize), 1u);
  SetDefaultKeyConfig();
  ASSERT_EQ(WriteScrambledFile("config.dat", &ConfigData, kConfigSize), 1u);
  for (const char* file : {"system.dat", "config.dat"}) {
    SCOPED_TRACE(file);
    ::testing::internal::CaptureStderr();
    Load(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(dir.Exists(std::string(file) + ".bad"));
  }
}

// Values no writer of the game produces are brought back into range; owned flags and padding
// stay as read.
TEST(ProgressRepair, OutOfRangeValuesComeBackIntoRange) {
  // The lambdas capture nothing, so they convert to plain function pointers. craft changes the
  // record before it is written, and check sees SystemData after the load.
  struct Case {
    const char* name;
    void (*craft)(ProgressRecord&);
    void (*check)(const ProgressRecord&);
  } cases[] = {
      {"formation parts above 23",
       [](ProgressRecord& r) {
         // 23 is the highest part allowed. A higher one becomes 0 rather than 23, and its
         // neighbours keep their values: 23, 24, 0, 255 loads as 23, 0, 0, 0. Stage and points are
         // instead cut to their maximum, so 7 becomes 6 and 100000 becomes 99999.
         const uint8_t parts[9] = {23, 24, 0, 255, 5, 29, 12, 30, 1};
         std::memcpy(r.savedFormations, parts, 9);
       },
       [](const ProgressRecord& r) {
         const uint8_t parts[9] = {23, 0, 0, 0, 5, 0, 12, 0, 1};
         EXPECT_EQ(std::memcmp(r.savedFormations, parts, 9), 0);
       }},
      {"cleared stage above 6", [](ProgressRecord& r) { r.highestClearedStage = 7; },
       [](const ProgressRecord& r) { EXPECT_EQ(r.highestClearedStage, 6); }},
      {"cleared stage 6 stays", [](ProgressRecord& r) { r.highestClearedStage = 6; },
       [](const ProgressRecord& r) { EXPECT_EQ(r.highestClearedStage, 6); }},
      {"control type 2", [](ProgressRecord& r) { r.controlType = 2; },
       [](const ProgressRecord& r) { EXPECT_EQ(r.controlType, 1); }},
      {"control type 0 stays", [](ProgressRecord& r) { r.controlType = 0; },
       [](const ProgressRecord& r) { EXPECT_EQ(r.controlType, 0); }},
      {"points above 99,999", [](ProgressRecord& r) { r.points = 100000; },
       [](const ProgressRecord& r) { EXPECT_EQ(r.points, 99999u); }},
      {"points far above, as unsigned", [](ProgressRecord& r) { r.points = 0xFFFFFFFF; },
       [](const ProgressRecord& r) { EXPECT_EQ(r.points, 99999u); }},
      {"owned flags and padding as read",
       [](ProgressRecord& r) {
         // With no part owned, the loader must not bring back the parts that the defaults would
         // grant.
         std::memset(r.ownedParts, 0, sizeof r.ownedParts);
         r.ownedParts[29] = 7;
         r.ownedParts[22] = 1;
         r.padding[0] = 0xAA;
         r.padding[2] = 0x55;
       },
       [](const ProgressRecord& r) {
         EXPECT_EQ(r.ownedParts[29], 7);
         EXPECT_EQ(r.ownedParts[22], 1);
         EXPECT_EQ(r.ownedParts[0], 0) << "no part owned stays so";
         EXPECT_EQ(r.padding[0], 0xAA);
         EXPECT_EQ(r.padding[2], 0x55);
       }},
  };
  DataDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgressRecord record{};
    // The base record is in range throughout, so a case can be corrected only in the fields it
    // changes.
    record.controlType = 1;
    c.craft(record);
    ASSERT_EQ(WriteScrambledFile("system.dat", &record, kProgressSize), 1u);
    // Cleared so that a check cannot pass on what the previous case loaded.
    std::memset(&SystemData, 0, sizeof SystemData);
    LoadSystemData();
    c.check(SystemData);
  }
}

}  // namespace
