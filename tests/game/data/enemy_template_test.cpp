/*
 * Checks how the binary stage file fills the global enemy template table. A helper builds the
 * six-stage image from literal offsets and writes it scrambled as "stg.dat"; LoadStageTemplates
 * then copies one stage's block into EnemyTemplates and sets TemplateUsedCount, and the tests
 * compare both with the image. The table and the count are globals shared by the tests, so the
 * fixture clears them before each one. A good file has to be loaded before the damaged-file cases,
 * because they expect its contents to survive.
 */
#include "game/data/enemy_template.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/data_dir_fixture.h"
#include "game/core/run_state.h"
#include "game/data/scrambled_file.h"

namespace {

constexpr size_t kRecord = 868;
// One stage takes 500 * 868 = 434000 bytes, so the image of six stages is 2604000 bytes long.
constexpr size_t kBlock = 500 * kRecord;

// "stg.dat" built byte by byte at the file's offsets, independently of the struct.
class StageFile {
 public:
  // Starts from zeros, so a record that no test touches has a zero used field and ends a timeline.
  StageFile() : bytes_(6 * kBlock, 0) {}

  template <typename T>
  void Put(int stage, int record, size_t offset, T value) {
    // Copied with memcpy because the byte buffer promises no alignment for T. For stage 2, record
    // 7, offset 860 the position is 2 * 434000 + 7 * 868 + 860 = 874936.
    std::memcpy(&bytes_[static_cast<size_t>(stage) * kBlock + record * kRecord + offset], &value,
                sizeof(T));
  }
  // Marks records first..last (inclusive) of a stage as used, each with hp = its number.
  void Use(int stage, int first, int last) {
    for (int r = first; r <= last; ++r) {
      Put<int16_t>(stage, r, 858, 1);
      // The stage is part of the number, so a record taken from the wrong block shows: stage 3,
      // record 9 gets 3009.
      Put<int32_t>(stage, r, 860, stage * 1000 + r);
    }
  }
  void Write(const char* name = "stg.dat") const {
    // A failed ASSERT returns from Write only; the calling test carries on and reports its own
    // mismatches after it.
    ASSERT_EQ(WriteScrambledFile(name, bytes_.data(), static_cast<uint32_t>(bytes_.size())), 1u);
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class EnemyTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(EnemyTemplates, 0, sizeof(EnemyTemplates));
    TemplateUsedCount = 0;
    RunState = {};
  }
  DataDir dir_;
};

// Fills one step of record r of stage s with values that tell every field apart.
void Put(StageFile& f, int s, int r, int step) {
  // Each array has 20 steps, so two-byte fields span 40 bytes and floats 80. Step 19 here lands at
  // offset 38, just before the floats that begin at 40.
  f.Put<int16_t>(s, r, 0 + 2 * step, static_cast<int16_t>(step - 5));
  f.Put<float>(s, r, 40 + 4 * step, step * 0.5f);
  f.Put<float>(s, r, 120 + 4 * step, step * 0.25f);
  f.Put<float>(s, r, 200 + 4 * step, step + 0.125f);
  f.Put<float>(s, r, 280 + 4 * step, -step * 0.5f);
  f.Put<float>(s, r, 360 + 4 * step, step * 2.0f);
  f.Put<int16_t>(s, r, 440 + 2 * step, static_cast<int16_t>(100 + step));
  f.Put<int16_t>(s, r, 480 + 2 * step, static_cast<int16_t>(200 + step));
  f.Put<float>(s, r, 520 + 4 * step, -step * 0.01f);
  f.Put<int16_t>(s, r, 600 + 2 * step, static_cast<int16_t>(step % 6));
  f.Put<float>(s, r, 640 + 4 * step, step * 0.03f);
  f.Put<int16_t>(s, r, 720 + 2 * step, static_cast<int16_t>(300 - step));
  f.Put<uint8_t>(s, r, 760 + step, static_cast<uint8_t>(step & 1));
  f.Put<int16_t>(s, r, 780 + 2 * step, static_cast<int16_t>(-step));
  f.Put<uint8_t>(s, r, 820 + step, static_cast<uint8_t>(step % 3));
}

TEST_F(EnemyTemplateTest, ARecordReadsBackFieldByFieldAtTheFilesOffsets) {
  StageFile file;
  // Neither index is zero, so mixing up the stage and record strides would read the wrong place.
  const int s = 2, r = 7;
  for (int step = 0; step < 20; ++step) {
    Put(file, s, r, step);
  }
  file.Put<float>(s, r, 840, 0.75f);
  file.Put<float>(s, r, 844, 1.5f);
  file.Put<float>(s, r, 848, 320.0f);
  file.Put<float>(s, r, 852, -40.0f);
  file.Put<int16_t>(s, r, 856, 10025);
  file.Put<int16_t>(s, r, 858, 1);
  file.Put<int32_t>(s, r, 860, 123456);
  file.Put<int16_t>(s, r, 864, 205);
  file.Put<int16_t>(s, r, 866, -300);
  file.Write();

  LoadStageTemplates(s);
  const EnemyTemplate& t = EnemyTemplates[r];
  for (int step = 0; step < 20; ++step) {
    SCOPED_TRACE(step);
    // The expected values repeat the expressions used to fill the file, so even the floats can be
    // compared exactly.
    EXPECT_EQ(t.length[step], step - 5);
    EXPECT_EQ(t.angle[step], step * 0.5f);
    EXPECT_EQ(t.turn[step], step * 0.25f);
    EXPECT_EQ(t.speed[step], step + 0.125f);
    EXPECT_EQ(t.moveAngle[step], -step * 0.5f);
    EXPECT_EQ(t.moveTurn[step], step * 2.0f);
    EXPECT_EQ(t.scriptId[step], 100 + step);
    EXPECT_EQ(t.deathScriptId[step], 200 + step);
    EXPECT_EQ(t.alphaRate[step], -step * 0.01f);
    EXPECT_EQ(t.motionMode[step], step % 6);
    EXPECT_EQ(t.scaleRate[step], step * 0.03f);
    EXPECT_EQ(t.spriteKind[step], 300 - step);
    EXPECT_EQ(t.hittable[step], step & 1);
    EXPECT_EQ(t.stepEffect[step], -step);
    EXPECT_EQ(t.drawPass[step], step % 3);
  }
  EXPECT_EQ(t.alpha, 0.75f);
  EXPECT_EQ(t.scale, 1.5f);
  EXPECT_EQ(t.x, 320.0f);
  EXPECT_EQ(t.y, -40.0f);
  EXPECT_EQ(t.delay, 10025);
  EXPECT_EQ(t.used, 1);
  EXPECT_EQ(t.hp, 123456);
  EXPECT_EQ(t.itemValue, 205);
  EXPECT_EQ(t.score, -300);

  // And the record as a whole is the file's 868 bytes.
  EXPECT_EQ(std::memcmp(&t, &file.Bytes()[s * kBlock + r * kRecord], kRecord), 0);
}

TEST_F(EnemyTemplateTest, TheStageIndexPicksItsBlockAndTheTimelineEndsAtTheFirstEmptyRecord) {
  StageFile file;
  // Records 0 to 41 are 42 used ones; record 42 stays zero and ends the count.
  file.Use(0, 0, 41);
  file.Use(0, 43, 60);    // after the gap: not part of the timeline
  file.Use(1, 0, 499);    // a full timeline stops at the kinds
  file.Use(2, 300, 320);  // kinds only: no timeline
  file.Use(5, 0, 299);
  file.Write();

  struct Case {
    int32_t index;
    int16_t count;
    int32_t hpOfRecord0;
  };
  const Case cases[] = {{0, 42, 0},     {1, 300, 1000}, {2, 0, 0}, {3, 0, 0},
                        {5, 300, 5000}, {-1, 0, 0},     {6, 0, 0}, {99, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Filled with a non-zero pattern so that a load which leaves old bytes behind fails, also for
    // an index outside the stages.
    std::memset(EnemyTemplates, 0xCD, sizeof(EnemyTemplates));
    LoadStageTemplates(c.index);
    EXPECT_EQ(TemplateUsedCount, c.count);
    EXPECT_EQ(EnemyTemplates[0].hp, c.hpOfRecord0);
    const bool inRange = c.index >= 0 && c.index < 6;
    if (inRange) {
      // The whole block is compared, so records behind the gap and the kinds from 300 on must be
      // copied although they are not counted.
      EXPECT_EQ(std::memcmp(EnemyTemplates, &file.Bytes()[c.index * kBlock], kBlock), 0);
    } else {
      // Outside the six stages: an empty table, not bytes from beyond the file's buffer.
      const std::vector<uint8_t> zeros(sizeof(EnemyTemplates), 0);
      EXPECT_EQ(std::memcmp(EnemyTemplates, zeros.data(), zeros.size()), 0);
    }
  }
  // The last case left an empty table, so stage 2 is loaded again before its kinds are looked at.
  LoadStageTemplates(2);
  EXPECT_EQ(EnemyTemplates[300].hp, 2300);
  EXPECT_EQ(EnemyTemplates[320].used, 1);
}

TEST_F(EnemyTemplateTest, ADamagedFileLeavesTheLastGoodContents) {
  StageFile good;
  good.Use(3, 0, 9);
  good.Write();
  LoadStageTemplates(3);
  // Without this good load first, the damaged cases below would have nothing to fall back on.
  ASSERT_EQ(TemplateUsedCount, 10);

  StageFile other;
  // Uses 20 records where the good file has 10, so the count tells which file was read.
  other.Use(3, 0, 19);
  const std::vector<uint8_t>& bytes = other.Bytes();
  auto damaged = [&](const char* what, auto write) {
    SCOPED_TRACE(what);
    write();
    // Clearing the table forces the load to bring the records back. The count is not reset, so the
    // hp check is what catches a load that does nothing.
    std::memset(EnemyTemplates, 0, sizeof(EnemyTemplates));
    LoadStageTemplates(3);
    EXPECT_EQ(TemplateUsedCount, 10);
    EXPECT_EQ(EnemyTemplates[9].hp, 3009);
  };
  damaged("one byte short", [&] {
    // Here the length handed to the writer is itself one byte less than six blocks, unlike the
    // next case, where the file is cut after writing.
    ASSERT_EQ(WriteScrambledFile("stg.dat", bytes.data(), static_cast<uint32_t>(bytes.size() - 1)),
              1u);
  });
  damaged("cut after a correct length word", [&] {
    other.Write();
    // Keeps the four-byte length word and 1000 bytes after it, so the stated length no longer
    // matches what follows.
    std::filesystem::resize_file(dir_.File("stg.dat"), 4 + 1000);
  });
  damaged("missing", [&] { std::filesystem::remove(dir_.File("stg.dat")); });

  // Every stage of the last good file stays in use, also one no stage started from before; a
  // new good file replaces them all, also the ones already started.
  StageFile first;
  first.Use(1, 0, 4);
  first.Use(5, 0, 6);
  first.Write();
  LoadStageTemplates(1);
  ASSERT_EQ(TemplateUsedCount, 5);
  // Only stage 1 was loaded from the good file so far; stage 5 must now come from what was kept of
  // it.
  std::filesystem::resize_file(dir_.File("stg.dat"), 100);
  LoadStageTemplates(5);
  EXPECT_EQ(TemplateUsedCount, 7);
  EXPECT_EQ(EnemyTemplates[6].hp, 5006);
  LoadStageTemplates(1);
  EXPECT_EQ(TemplateUsedCount, 5);
  StageFile second;
  second.Use(1, 0, 1);
  second.Write();
  LoadStageTemplates(1);
  EXPECT_EQ(TemplateUsedCount, 2);
  EXPECT_EQ(EnemyTemplates[1].hp, 1001);
  // The second file leaves stage 5 empty, so a count of 7 here would mean the first file's block
  // was still in use.
  LoadStageTemplates(5);
  EXPECT_EQ(TemplateUsedCount, 0);
}

}  // namespace
