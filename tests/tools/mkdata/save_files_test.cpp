// The player's save files written on request: the game's own loaders read back what was
// written, a plain run writes none of them, and the check looks at those present.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "folder_helpers.h"
#include "game/data/config.h"
#include "game/core/input.h"
#include "game/core/run_state.h"
#include "game/core/replay.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/data/ranking.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/sample_replays.h"
#include "tools/mkdata/save_files.h"

namespace {

using mkdatatest::ListFiles;
using mkdatatest::OnDisk;
using mkdatatest::ReadBytes;
using mkdatatest::RunTool;
using mkdatatest::TempFolder;

// Paths use forward slashes, to match the names ListFiles returns and to be joined directly to a
// folder path.
const std::vector<std::string> kSaveFiles = {"config.dat", "ranking.dat", "replay/kvrpy_00.rpy",
                                             "replay/kvrpy_12.rpy", "system.dat"};

// Makes a folder current for the length of a scope, as the game's folder is when it runs.
class InFolder {
 public:
  // The current folder belongs to the whole process, so the change is tied to a scope and undone
  // even when an ASSERT returns early from the test.
  explicit InFolder(const std::string& folder) {
    char buf[4096];
    saved_ = getcwd(buf, sizeof buf) != nullptr ? buf : "/";
    EXPECT_EQ(chdir(folder.c_str()), 0);
  }
  // A destructor has no way to return a failure, so the result of chdir is discarded on purpose;
  // the negation keeps compilers from warning about it.
  ~InFolder() { (void)!chdir(saved_.c_str()); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string saved_;
};

// A plain run (the build's, linked) and a run with --saves written once into a folder of its own.
class MkdataSaves : public ::testing::Test {
 protected:
  // Both folders are shared by every test in the suite, so tests must leave them unchanged; the
  // one that damages files works on copies.
  static void SetUpTestSuite() {
    plain_ = new TempFolder;
    saves_ = new TempFolder;
    mkdatatest::LinkBuildFolder(plain_->path());
    ASSERT_EQ(RunTool({"--saves", saves_->path().c_str()}), 0);
  }
  static void TearDownTestSuite() {
    delete plain_;
    delete saves_;
  }
  static TempFolder* plain_;
  static TempFolder* saves_;
};
TempFolder* MkdataSaves::plain_ = nullptr;
TempFolder* MkdataSaves::saves_ = nullptr;

TEST_F(MkdataSaves, OnlyTheOptionWritesSaveFilesAndTheRestStaysTheSame) {
  const std::vector<std::string> plain = ListFiles(plain_->path());
  for (const std::string& name : kSaveFiles)
    EXPECT_EQ(std::count(plain.begin(), plain.end(), name), 0) << name;

  // The expected listing is the plain one plus the save files, sorted again because the comparison
  // depends on order. An extra or missing file in either run fails here.
  std::vector<std::string> expected = plain;
  expected.insert(expected.end(), kSaveFiles.begin(), kSaveFiles.end());
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(ListFiles(saves_->path()), expected);
  for (const std::string& name : plain)
    EXPECT_EQ(ReadBytes(plain_->path() + "/" + name), ReadBytes(saves_->path() + "/" + name))
        << name;

  // The scrambled files are four bytes longer than their records: 72 + 4, 48 + 4 and, for a
  // replay, 720164 + 4. The ranking is a file of another kind, 680 + 8.
  EXPECT_EQ(std::filesystem::file_size(OnDisk(saves_->path(), "config.dat")), 76u);
  EXPECT_EQ(std::filesystem::file_size(OnDisk(saves_->path(), "system.dat")), 52u);
  EXPECT_EQ(std::filesystem::file_size(OnDisk(saves_->path(), "ranking.dat")), 688u);
  EXPECT_EQ(std::filesystem::file_size(OnDisk(saves_->path(), "replay\\kvrpy_12.rpy")), 720168u);

  EXPECT_EQ(RunTool({"--check", saves_->path().c_str()}), 0);
  EXPECT_EQ(RunTool({"--check", "--saves", saves_->path().c_str()}), 0);
  // Without --saves the check accepts a folder that has no save files; with it, as below, each
  // missing file is named and the exit code is 1.
  EXPECT_EQ(RunTool({"--check", plain_->path().c_str()}), 0) << "save files are optional";
  std::string errors;
  EXPECT_EQ(RunTool({"--check", "--saves", plain_->path().c_str()}, &errors), 1);
  for (const char* name : {"config.dat: missing", "system.dat: missing", "ranking.dat: missing",
                           "replay\\kvrpy_00.rpy: missing", "replay\\kvrpy_12.rpy: missing"})
    EXPECT_NE(errors.find(name), std::string::npos) << errors;
}

TEST_F(MkdataSaves, TheGameLoadsConfigurationProgressAndRankingAsWritten) {
  InFolder in(saves_->path());

  // The record is filled with junk first, so a field the loader does not set cannot match by luck
  // or by being zero. The same is done before each of the loads below.
  std::memset(&ConfigData, 0xCD, sizeof ConfigData);
  LoadConfig();
  const ConfigRecord written = mkdata::SavedConfig();
  EXPECT_EQ(std::memcmp(&ConfigData, &written, sizeof written), 0);
  EXPECT_EQ(ConfigData.screenModeToggle, 0) << "the game stays in its window";
  EXPECT_EQ(ConfigData.soundOff, 0);
  EXPECT_EQ(ConfigData.stickDeadZoneY, 400u);
  EXPECT_EQ(ConfigData.stickDeadZoneX, 600u);
  EXPECT_EQ(ConfigData.layoutASlow, 7u);

  std::memset(&SystemData, 0xCD, sizeof SystemData);
  LoadSystemData();
  const ProgressRecord progress = mkdata::SavedProgress();
  EXPECT_EQ(std::memcmp(&SystemData, &progress, sizeof progress), 0);
  EXPECT_EQ(SystemData.points, 12345u);
  EXPECT_EQ(SystemData.highestClearedStage, 2);
  EXPECT_EQ(SystemData.controlType, 0);
  EXPECT_EQ(SystemData.ownedParts[10], 1);

  std::memset(&RankingData, 0xCD, sizeof RankingData);
  // The ranking is loaded by its full path, unlike the two loaders above, which take no path and
  // depend on the current folder.
  LoadRankingFile(OnDisk(saves_->path(), "ranking.dat").c_str());
  const RankingRecord ranking = mkdata::SavedRanking();
  EXPECT_EQ(std::memcmp(&RankingData, &ranking, sizeof ranking), 0);
  // This replaces the loaded ranking, so it has to come after the comparison with the file. It
  // shows that the match above was not just the defaults being left in place.
  SetDefaultRanking();
  EXPECT_NE(std::memcmp(&RankingData, &ranking, sizeof ranking), 0) << "not the defaults";
  for (int table = 0; table < kRankingTables; ++table) {
    // Slots start at 1 so that an entry is compared only with its predecessor in the same table,
    // never with the last entry of the table before. Equal scores fail, as do equal names on
    // neighbouring entries.
    for (int slot = 1; slot < kRankingSlots; ++slot) {
      const int e = table * kRankingSlots + slot;
      EXPECT_GT(ranking.score[e - 1], ranking.score[e]) << "sorted, best first: entry " << e;
      EXPECT_NE(std::memcmp(ranking.name[e - 1], ranking.name[e], 6), 0) << e;
    }
  }
}

TEST_F(MkdataSaves, TheSlotScanListsTheTwoReplays) {
  InFolder in(saves_->path());
  ScanReplaySlots();
  for (uint32_t slot = 0; slot < kReplaySlots; ++slot) {
    SCOPED_TRACE(slot);
    const ReplaySummary& s = ReplaySummaries[slot];
    // Slots other than 0 and 12 have no file and must come out as not valid.
    if (slot != 0 && slot != 12) {
      EXPECT_EQ(s.valid, 0);
      continue;
    }
    ASSERT_EQ(s.valid, 1);
    EXPECT_EQ(s.name[5], kReplayBlankNameCell);
  }
  // The summaries hold what the recorded runs stored: a story game through stages 1 and 2,
  // and a practice of stage 3.
  auto story = std::make_unique<ReplayRecord>();
  // A replay record takes 720164 bytes, so both are kept on the heap and off the stack.
  auto practice = std::make_unique<ReplayRecord>();
  ASSERT_TRUE(mkdata::SavedReplay(0, story.get()));
  ASSERT_TRUE(mkdata::SavedReplay(12, practice.get()));
  const ReplaySummary& s0 = ReplaySummaries[0];
  EXPECT_EQ(s0.difficulty, 1);
  EXPECT_EQ(s0.score, story->stages[1].endScore) << "the score at the end of stage 2";
  EXPECT_EQ(s0.maxChain, std::max(story->stages[0].maxChain, story->stages[1].maxChain));
  EXPECT_EQ(story->stages[1].startScore, story->stages[0].endScore) << "stage 2 goes on from 1";
  // A stage not played ends at score 0, so the one after the last played shows a loss.
  const int32_t end1 = static_cast<int32_t>(story->stages[0].endScore);
  // A stage's score is its end score less that of the stage before. With ends of 1000 and 2500 the
  // list is 1000, 1500, -2500, 0, 0, 0.
  const int32_t end2 = static_cast<int32_t>(story->stages[1].endScore);
  const int32_t storyScores[6] = {end1, end2 - end1, -end2, 0, 0, 0};
  const uint8_t storyComplete[6] = {1, 1, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(s0.stageScore, storyScores, sizeof storyScores), 0);
  EXPECT_EQ(std::memcmp(s0.stageComplete, storyComplete, 6), 0);

  const ReplaySummary& s12 = ReplaySummaries[12];
  EXPECT_EQ(s12.difficulty, 2);
  EXPECT_EQ(s12.score, practice->stages[2].endScore);
  const uint8_t practiceComplete[6] = {0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(s12.stageComplete, practiceComplete, 6), 0);
  // The stages before this one were not played and end at 0, so the difference is the whole end
  // score.
  EXPECT_EQ(s12.stageScore[2], static_cast<int32_t>(practice->stages[2].endScore));
  EXPECT_EQ(practice->stages[2].startScore, 0u);
}

// The frames recorded for stage `stage` of slot `slot`: its input runs, added up.
uint32_t RecordedFrames(uint32_t slot, int stage) {
  // The runs of all stages lie in one flat array, and run is the index where the current stage's
  // runs begin. It has to advance past stages that do not match too: after stages of 3 and 5 runs,
  // the third starts at run 8.
  size_t run = 0;
  for (size_t i = 0; i < mkdata::kSampleReplayStageCount; ++i) {
    const mkdata::SampleReplayStage& s = mkdata::kSampleReplayStages[i];
    uint32_t frames = 0;
    for (uint32_t r = 0; r < s.runs; ++r) frames += mkdata::kSampleReplayRuns[run + r].frames;
    run += s.runs;
    if (s.slot == slot && s.stage == stage) return frames;
  }
  // A stage that was never recorded gives 0, which the minimum length asserted by the playback
  // test turns into a failure.
  return 0;
}

// Played back, every recorded stage goes through button states the live input could give:
// pressed only from up, held and released only after pressed or held.
TEST_F(MkdataSaves, RecordedStagesPlayBackAsLiveInput) {
  InFolder in(saves_->path());
  struct Played {
    const char* file;
    int8_t stage;
    uint32_t frames;
  };
  for (const Played& p : {Played{"replay\\kvrpy_00.rpy", 1, RecordedFrames(0, 1)},
                          Played{"replay\\kvrpy_00.rpy", 2, RecordedFrames(0, 2)},
                          Played{"replay\\kvrpy_12.rpy", 3, RecordedFrames(12, 3)}}) {
    SCOPED_TRACE(std::string(p.file) + " stage " + std::to_string(p.stage));
    ASSERT_GT(p.frames, 1000u);
    // Slot 0 is read again for its second stage, so each pass starts from the file and not from
    // what playback may have left in the global record.
    ASSERT_EQ(ReadScrambledFile(p.file, &ReplayData, sizeof ReplayData), 1u);
    // Frames count from 0, so the word at index p.frames is the first one after the recording.
    EXPECT_EQ(ReplayData.stages[p.stage - 1].input[p.frames], 0u) << "nothing past the end";
    // Stage numbers start at 1 here, while the stages array is indexed from 0. The frame counter
    // is a global also used by the previous pass, so it is set back before each stage.
    RunState.stage = p.stage;
    ReplayFrame = 0;
    uint32_t last[kButtonCount] = {};
    uint32_t shotFrames = 0, moves = 0;
    for (uint32_t frame = 0; frame < p.frames; ++frame) {
      PlayBackInput();
      for (uint32_t b = 0; b < kButtonCount; ++b) {
        const uint32_t now = ButtonState[b];
        const bool wasDown = last[b] == kInputPressed || last[b] == kInputHeld;
        // Up, pressed, held, released passes. Pressed twice in a row fails, and so does held or
        // released straight after up. Any other state is accepted whatever came before it.
        const bool legal = now == kInputPressed                         ? !wasDown
                           : now == kInputHeld || now == kInputReleased ? wasDown
                                                                        : true;
        ASSERT_TRUE(legal) << "frame " << frame << " button " << b << " state " << now;
        // The old state may be replaced only after the check, which needs both this frame's state
        // and the one before.
        last[b] = now;
      }
      // These totals guard against a recording that is legal but idle: in 2000 frames the shot
      // button must be held for more than 1800.
      shotFrames += ButtonState[kButtonShot] == kInputHeld;
      // A frame counts once even if left and right are both newly pressed in it.
      moves +=
          ButtonState[kButtonLeft] == kInputPressed || ButtonState[kButtonRight] == kInputPressed;
    }
    EXPECT_GT(shotFrames, p.frames * 9 / 10);
    EXPECT_GT(moves, 10u);
  }
}

// Writes `record` scrambled over the file `name` of folder.
template <typename Record>
void Overwrite(const std::string& folder, const char* name, const Record& record) {
  // The record comes in by reference, so an array keeps its type and sizeof gives its full length:
  // the 40-byte array below is written as 40 bytes, not as the size of a pointer.
  ASSERT_EQ(WriteScrambledFile(OnDisk(folder, name).c_str(), &record, sizeof record), 1u);
}

// Each case applies one change to a fresh copy of the good files and expects exactly one problem
// line, or none. The changes start from the records the generator itself saves, so nothing else in
// the file can be the cause.
TEST_F(MkdataSaves, TheCheckNamesWhatIsWrongInASaveFile) {
  auto replay = [](uint32_t slot, const std::function<void(ReplayRecord*)>& change) {
    // The returned function runs long after this call has ended, so slot and change are captured
    // by value.
    return [slot, change](const std::string& folder) {
      auto record = std::make_unique<ReplayRecord>();
      mkdata::SavedReplay(slot, record.get());
      change(record.get());
      Overwrite(folder, ReplaySlotFileName(slot).text, *record);
    };
  };
  // Entries are numbered through all tables, ten to a table and both counted from 0: score 23 is
  // reported as table 2, entry 3, and name 31 as table 3, entry 1.
  auto ranking = [](const std::function<void(RankingRecord*)>& change) {
    return [change](const std::string& folder) {
      RankingRecord record = mkdata::SavedRanking();
      change(&record);
      // The ranking goes through the engine's own save call, not through Overwrite, because it is
      // not a scrambled file like the others.
      VornSystem::SaveData(OnDisk(folder, "ranking.dat").c_str(), &record, kRankingSize, nullptr);
    };
  };
  struct Case {
    const char* what;
    std::function<void(const std::string&)> damage;
    const char* problem;  // null: no problem
  };
  const Case cases[] = {
      {"configuration of another length",
       [](const std::string& f) {
         // The file is well formed as a scrambled file; only the length of its record is wrong.
         const uint8_t record[40] = {};
         Overwrite(f, "config.dat", record);
       },
       "config.dat: not a 72-byte configuration record"},
      {"configuration of the older form",
       [](const std::string& f) {
         // A record of the older size is accepted, so a configuration may have either of two
         // lengths.
         uint8_t record[kOldConfigSize] = {};
         record[8] = 3;
         Overwrite(f, "config.dat", record);
       },
       nullptr},
      {"pad button out of reach",
       [](const std::string& f) {
         ConfigRecord c = mkdata::SavedConfig();
         c.menuCancel = 20;
         Overwrite(f, "config.dat", c);
       },
       "config.dat: pad button 20 names no button"},
      {"points over the cap",
       [](const std::string& f) {
         ProgressRecord p = mkdata::SavedProgress();
         // One more than the highest amount allowed.
         p.points = 100000;
         Overwrite(f, "system.dat", p);
       },
       "system.dat: more than 99,999 points"},
      {"progress cut to its length word",
       [](const std::string& f) {
         // The length word announces 48 bytes and none follow.
         mkdatatest::WriteBytes(OnDisk(f, "system.dat"), {48, 0, 0, 0});
       },
       "system.dat: not a 48-byte progress record"},
      {"ranking without its magic",
       [](const std::string& f) {
         std::vector<uint8_t> bytes = ReadBytes(OnDisk(f, "ranking.dat"));
         // Only the first byte changes, so the file keeps its right size and must be refused for
         // its magic alone.
         bytes[0] = 'z';
         mkdatatest::WriteBytes(OnDisk(f, "ranking.dat"), bytes);
       },
       "ranking.dat: not a ZSD file of 680 bytes"},
      {"ranking out of order", ranking([](RankingRecord* r) { r->score[23] = 0x7FFFFFFF; }),
       "ranking.dat: table 2: entry 3: out of order"},
      {"ranking name cell past the grid", ranking([](RankingRecord* r) { r->name[31][2] = 40; }),
       "ranking.dat: table 3: entry 1: name cell out of range"},
      {"replay input with high bits",
       replay(12, [](ReplayRecord* r) { r->stages[2].input[7] |= 1u << 20; }),
       "replay\\kvrpy_12.rpy: stage 3: an input word uses bits above 19"},
      {"replay of an unknown part", replay(0, [](ReplayRecord* r) { r->formation[1] = 24; }),
       "replay\\kvrpy_00.rpy: formation part above 23"},
      {"replay that starts a stage with 11 lives",
       replay(12, [](ReplayRecord* r) { r->stages[2].lives = 11; }),
       "replay\\kvrpy_12.rpy: stage 3: lives above 10"},
      {"replay with nothing to play",
       replay(0,
              [](ReplayRecord* r) {
                // Every stage has to be cleared: one stage left complete would still be playable.
                for (ReplayStageBlock& b : r->stages) b.complete = 0;
              }),
       "replay\\kvrpy_00.rpy: no stage can be played back"},
      {"stray slot file of another size",
       [](const std::string& f) {
         // The generator writes no slot 29, so this shows that the check also looks at slot files
         // beyond the expected two.
         mkdatatest::WriteBytes(OnDisk(f, "replay\\kvrpy_29.rpy"), std::vector<uint8_t>(100, 1));
       },
       "replay\\kvrpy_29.rpy: not a replay record of 720164 bytes"},
      {"one file gone",
       [](const std::string& f) { std::filesystem::remove(OnDisk(f, "system.dat")); }, nullptr},
  };
  // Each case checks a folder of the save files alone (the check of the save files reads
  // nothing else); the first also goes through the whole folder's check, data beside it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case is recognised by its address, so whichever case stands first in the table
    // gets the whole-folder check.
    const bool whole = &c == &cases[0];
    TempFolder folder;
    if (whole) {
      mkdatatest::CopyFolder(saves_->path(), folder.path());
    } else {
      // copy_file does not create folders, so the one for the replays has to exist before the
      // copies.
      std::filesystem::create_directory(folder.path() + "/replay");
      // Real copies are needed because the damage is written into these files, and the originals
      // serve the other cases and tests.
      for (const std::string& name : kSaveFiles)
        std::filesystem::copy_file(saves_->path() + "/" + name, folder.path() + "/" + name);
    }
    c.damage(folder.path());
    mkdata::Problems problems;
    // The false passed to CheckSaveFiles lets files be absent, which is why the case that removes
    // system.dat expects no problem.
    if (whole)
      problems = mkdata::CheckFolder(folder.path());
    else
      mkdata::CheckSaveFiles(folder.path(), false, &problems);
    std::string all;
    for (const std::string& line : problems) all += line + "\n";
    if (c.problem == nullptr) {
      EXPECT_TRUE(problems.empty()) << all;
      continue;
    }
    // Exactly one line is required, so damage that sets off a second complaint fails as well; the
    // assert also guards the index below.
    ASSERT_EQ(problems.size(), 1u) << all;
    EXPECT_EQ(problems[0], c.problem);
  }
}

// The ranking is read by the engine, which makes the program's folder current first: a
// folder named relative to the current one is still found, and the current one stays.
TEST_F(MkdataSaves, TheCheckFindsTheRankingOfAFolderNamedRelatively) {
  const std::filesystem::path folder(saves_->path());
  // The parent becomes current so that the bare folder name is a valid relative path for the tool.
  InFolder in(folder.parent_path().string());
  const std::string before = std::filesystem::current_path().string();
  std::string errors;
  EXPECT_EQ(RunTool({"--check", "--saves", folder.filename().c_str()}, &errors), 0) << errors;
  // The tool runs inside this process, so a folder change it did not undo would show here.
  EXPECT_EQ(std::filesystem::current_path().string(), before);
}

}  // namespace
