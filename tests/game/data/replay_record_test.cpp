// Replay slot files as the slot list and the playback read them: the slot's file name, the
// range check of the header and of the stage to play, and a playback read that leaves the
// record in memory alone unless the file passes.
#include "game/data/replay_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data_dir_fixture.h"
#include "game/data/scrambled_file.h"

namespace {

TEST(ReplaySlotFile, TwoDigitNamesFromSlot00To29) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0, "replay\\kvrpy_00.rpy"},  {7, "replay\\kvrpy_07.rpy"},  {9, "replay\\kvrpy_09.rpy"},
      {10, "replay\\kvrpy_10.rpy"}, {12, "replay\\kvrpy_12.rpy"}, {29, "replay\\kvrpy_29.rpy"},
  };
  for (const auto& [slot, name] : cases) EXPECT_STREQ(ReplaySlotFileName(slot).text, name);
}

// A replay with stage 2 recorded to its end and usable header values.
std::unique_ptr<ReplayRecord> Usable() {
  auto r = std::make_unique<ReplayRecord>();
  std::memset(r.get(), 0, sizeof(ReplayRecord));
  r->difficulty = 3;
  r->controlType = 1;
  r->gameMode = 1;
  const uint8_t formation[3] = {0, 12, 23};
  const uint8_t name[6] = {0, 39, 38, 38, 38, 38};
  std::memcpy(r->formation, formation, 3);
  std::memcpy(r->name, name, 6);
  r->score = 0xFFFFFFFFu;
  ReplayStageBlock& b = r->stages[1];
  b.complete = 1;
  b.lives = 10;
  b.options = 10;
  b.extendCount = -128;
  b.startScore = 0x7FFFFFFFu;
  b.endScore = 5;  // a stage that "lost" score: a negative gain
  b.maxChain = 0x01020304u;
  b.input[0] = 0x12345;
  r->stages[5].maxChain = 0x0A0B0C0Du;
  return r;
}

class ReplayFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directory(dir_.File("replay")); }
  void Save(uint32_t slot, const ReplayRecord& r) {
    ASSERT_EQ(WriteScrambledFile(ReplaySlotFileName(slot).text, &r, sizeof(r)), 1u);
  }
  DataDir dir_;
};

// Values a replay cannot have been recorded with: the slot lists as empty and playback refuses
// it; block bytes 1-3 (run settings of stage play) are not judged.
TEST_F(ReplayFiles, HeaderAndStageValuesOutOfRangeAreRefused) {
  struct Case {
    const char* name;
    std::function<void(ReplayRecord&)> change;
    bool listed;
    bool played;
  } cases[] = {
      {"usable at every bound", [](ReplayRecord&) {}, true, true},
      {"difficulty 4", [](ReplayRecord& r) { r.difficulty = 4; }, false, false},
      {"game mode 2", [](ReplayRecord& r) { r.gameMode = 2; }, false, false},
      {"control type 255", [](ReplayRecord& r) { r.controlType = 255; }, false, false},
      {"formation part 24", [](ReplayRecord& r) { r.formation[2] = 24; }, false, false},
      {"formation part 255", [](ReplayRecord& r) { r.formation[0] = 255; }, false, false},
      {"name cell 40", [](ReplayRecord& r) { r.name[5] = 40; }, false, false},
      {"name cell 255", [](ReplayRecord& r) { r.name[0] = 255; }, false, false},
      {"stage complete 0", [](ReplayRecord& r) { r.stages[1].complete = 0; }, true, false},
      {"stage complete 2", [](ReplayRecord& r) { r.stages[1].complete = 2; }, true, false},
      {"stage complete 255", [](ReplayRecord& r) { r.stages[1].complete = 255; }, true, false},
      {"11 lives", [](ReplayRecord& r) { r.stages[1].lives = 11; }, true, false},
      {"11 options", [](ReplayRecord& r) { r.stages[1].options = 11; }, true, false},
      {"another stage out of range", [](ReplayRecord& r) { r.stages[4].lives = 255; }, true, true},
      {"block bytes 1-3 not judged",
       [](ReplayRecord& r) {
         r.stages[1].hitDetection = 255;
         r.stages[1].continuesUsed = 255;
         r.stages[1].padding0 = 255;
       },
       true, true},
  };
  static ReplayRecord before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ReplayRecord> r = Usable();
    c.change(*r);
    Save(12, *r);
    ScanReplaySlots();
    EXPECT_EQ(ReplaySummaries[12].valid, c.listed ? 1 : 0);
    if (!c.listed) {
      for (uint8_t cell : ReplaySummaries[12].name) EXPECT_EQ(cell, kReplayBlankNameCell);
      EXPECT_EQ(ReplaySummaries[12].stageComplete[1], 0);
    } else {
      EXPECT_EQ(ReplaySummaries[12].stageComplete[1], r->stages[1].complete);
      EXPECT_EQ(ReplaySummaries[12].score, 0xFFFFFFFFu);
      EXPECT_EQ(ReplaySummaries[12].stageScore[1], 5);
      EXPECT_EQ(ReplaySummaries[12].stageScore[2], -5);
      EXPECT_EQ(ReplaySummaries[12].stageMaxChain[1], 0x01020304u);
      EXPECT_EQ(ReplaySummaries[12].stageMaxChain[5], 0x0A0B0C0Du);
    }
    std::memset(&ReplayData, 0x6B, sizeof ReplayData);
    before = ReplayData;
    EXPECT_EQ(ReadReplayForPlayback(12, 2), c.played ? 1u : 0u);
    if (c.played)
      EXPECT_EQ(std::memcmp(&ReplayData, r.get(), sizeof ReplayData), 0);
    else
      EXPECT_EQ(std::memcmp(&ReplayData, &before, sizeof ReplayData), 0);
  }
}

// A file that is missing, of another length or cut short reads as an empty slot and leaves the
// record in memory as it was; so do a slot and a stage that do not exist.
TEST_F(ReplayFiles, UnreadableFilesListEmptyAndLeaveTheRecordAlone) {
  std::unique_ptr<ReplayRecord> r = Usable();
  Save(0, *r);
  const std::string whole = dir_.Read("replay/kvrpy_00.rpy");
  std::string wrongLength = whole;
  wrongLength[0] = static_cast<char>(0x23);  // 720,163
  ASSERT_EQ(static_cast<uint8_t>(whole[0]), 0x24);
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
  } cases[] = {
      {"length word 720,163", wrongLength},
      {"cut short", whole.substr(0, whole.size() - 1)},
      {"cut inside stage 3's start values", whole.substr(0, 4 + 20 + 2 * 120024 + 10)},
      {"length word alone", whole.substr(0, 4)},
      {"no file", ""},
  };
  static ReplayRecord before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_.File("replay/kvrpy_00.rpy"));
    if (!c.bytes.empty()) dir_.Write("replay/kvrpy_00.rpy", c.bytes);
    ScanReplaySlots();
    EXPECT_EQ(ReplaySummaries[0].valid, 0);
    std::memset(&ReplayData, 0x3C, sizeof ReplayData);
    before = ReplayData;
    EXPECT_EQ(ReadReplayForPlayback(0, 2), 0u);
    EXPECT_EQ(std::memcmp(&ReplayData, &before, sizeof ReplayData), 0);
  }
  dir_.Write("replay/kvrpy_00.rpy", whole);
  for (const auto& [slot, stage] : {std::pair{30u, 2u}, {0u, 0u}, {0u, 7u}})
    EXPECT_EQ(ReadReplayForPlayback(slot, stage), 0u) << slot << " " << stage;
  EXPECT_EQ(ReadReplayForPlayback(0, 2), 1u);
}

// A slot file that is there but is not a usable replay is kept aside whole as "<name>.bad"
// (replacing an older copy) and named once: the slot lists as empty from then on, silently.
TEST_F(ReplayFiles, DamagedFilesAreKeptAsideAndNamedOnce) {
  std::unique_ptr<ReplayRecord> r = Usable();
  Save(7, *r);
  const std::string whole = dir_.Read("replay/kvrpy_07.rpy");
  r->difficulty = 4;
  Save(7, *r);
  const std::string badHeader = dir_.Read("replay/kvrpy_07.rpy");
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "it ends inside its length word"},
      {"three bytes", whole.substr(0, 3), "it ends inside its length word"},
      {"length word 720,163", std::string("\x23") + whole.substr(1),
       "its length word is 720163, not 720164"},
      {"cut short", whole.substr(0, whole.size() - 1),
       "it ends before its 720164-byte record does"},
      {"header out of range", badHeader, "difficulty above 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.Write("replay/kvrpy_07.rpy.bad", "an older copy");
    dir_.Write("replay/kvrpy_07.rpy", c.bytes);
    ::testing::internal::CaptureStderr();
    ScanReplaySlots();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("data: replay\\kvrpy_07.rpy is damaged (") + c.reason +
                  "); kept it as replay\\kvrpy_07.rpy.bad; the slot lists as empty\n");
    EXPECT_EQ(ReplaySummaries[7].valid, 0);
    EXPECT_EQ(dir_.Read("replay/kvrpy_07.rpy.bad"), c.bytes);
    EXPECT_FALSE(dir_.Exists("replay/kvrpy_07.rpy"));
    ::testing::internal::CaptureStderr();
    ScanReplaySlots();
    EXPECT_EQ(ReadReplayForPlayback(7, 2), 0u);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "named once";
    EXPECT_EQ(ReplaySlotWritable(7), 1u);
  }
  // A usable replay and an empty slot are neither named nor moved.
  dir_.Write("replay/kvrpy_07.rpy", whole);
  std::filesystem::remove(dir_.File("replay/kvrpy_07.rpy.bad"));
  ::testing::internal::CaptureStderr();
  ScanReplaySlots();
  EXPECT_EQ(ReplaySlotWritable(7), 1u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ReplaySummaries[7].valid, 1);
  EXPECT_EQ(dir_.Read("replay/kvrpy_07.rpy"), whole);
  EXPECT_FALSE(dir_.Exists("replay/kvrpy_07.rpy.bad"));
}

// The reader of a slot file's bytes refuses what the file reader refuses, without a file.
TEST(ReplayFileBytes, AreJudgedInMemory) {
  std::unique_ptr<ReplayRecord> r = Usable();
  std::vector<uint8_t> bytes(4 + sizeof(ReplayRecord));
  const uint32_t length = sizeof(ReplayRecord);
  std::memcpy(bytes.data(), &length, 4);
  ScrambleRecord(reinterpret_cast<const uint8_t*>(r.get()), bytes.data() + 4, length);
  auto read = std::make_unique<ReplayRecord>();
  EXPECT_EQ(ReplayFileFault(bytes.data(), bytes.size(), read.get()), nullptr);
  EXPECT_EQ(std::memcmp(read.get(), r.get(), sizeof(ReplayRecord)), 0);
  EXPECT_STREQ(ReplayFileFault(bytes.data(), bytes.size() - 1, read.get()),
               "it ends before its 720164-byte record does");
  EXPECT_STREQ(ReplayFileFault(bytes.data(), 0, read.get()), "it ends inside its length word");
  bytes[3] = 1;
  EXPECT_STREQ(ReplayFileFault(bytes.data(), bytes.size(), read.get()),
               "its length word is 17497380, not 720164");
}

}  // namespace
