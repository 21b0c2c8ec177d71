/*
 * Checks how the text form of the stage tables is read into the same global template table. The
 * helpers build records as text, the tests write them as a timeline file and a kinds file under
 * "dat", and LoadStageTextTables picks the timeline by RunState.stage. Timeline records go to the
 * table from 0 and are counted in TemplateUsedCount; kinds go in from 300. The fixture marks the
 * whole table as used beforehand, so a test can tell records that were read from those only
 * cleared and those left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/data/data_dir_fixture.h"
#include "game/core/run_state.h"
#include "game/stage/stage_templates.h"

namespace {

// One record of the text form. Step lines are "length kind hittable script mode speed angle
// turn moveAngle moveTurn alphaRate scaleRate effect deathScript pass".
std::string Record(const std::string& label, int hp, int used = 1, int angleDegrees = 0,
                   const char* eol = "\n") {
  // The header line holds delay, used, hp, item value, x, y, alpha, scale and score, in that
  // order.
  std::string s = label + eol + "25 " + std::to_string(used) + " " + std::to_string(hp) +
                  " 205 320.5 -40 0.75 1.5 -300" + eol;
  for (int step = 0; step < 20; ++step) {
    // Lengths run from 10 at step 0 to 28 at step 18, and step 19 gets 0. The other fields are the
    // same on every line, so a test may look at any one step.
    s += std::to_string(step == 19 ? 0 : 10 + step) + " 3 1 42 2 1.25 " +
         std::to_string(angleDegrees) + " 0.5 " + std::to_string(-angleDegrees) +
         " 0.25 -0.01 0.02 7 8 2" + eol;
  }
  return s;
}

std::string Records(int count, int firstHp) {
  std::string s;
  // Hp rises by one per record, so it identifies the record: Records(3, 9000) gives 9000, 9001 and
  // 9002.
  for (int i = 0; i < count; ++i) s += Record("enemy" + std::to_string(i), firstHp + i);
  return s;
}

class EnemyTemplateTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_.File("dat"));
    std::memset(EnemyTemplates, 0, sizeof(EnemyTemplates));
    for (EnemyTemplate& t : EnemyTemplates) {
      // With used = 1 and hp = -1 everywhere, a record that is only switched off ends as used 0
      // and hp -1, while one that was read has its own hp.
      t.used = 1;
      t.hp = -1;
    }
    // Set to a count no load may leave, so even a result of 0 has to be written by the load.
    TemplateUsedCount = -1;
    RunState = {};
    RunState.stage = 1;
  }
  DataDir dir_;
};

TEST_F(EnemyTemplateTextTest, ARecordIsReadFieldByFieldWithAnglesInDegrees) {
  // The move angle is written as the negated angle, so 90 here also gives -90, and both signs of
  // the conversion are covered.
  dir_.Write("dat/st_00.txt", Record("first", 500, 1, 90) + Record("second", 600, 1, -45));
  LoadStageTextTables();
  ASSERT_EQ(TemplateUsedCount, 2);
  const EnemyTemplate& t = EnemyTemplates[0];
  EXPECT_EQ(t.delay, 25);
  EXPECT_EQ(t.used, 1);
  EXPECT_EQ(t.hp, 500);
  EXPECT_EQ(t.itemValue, 205);
  EXPECT_EQ(t.x, 320.5f);
  EXPECT_EQ(t.y, -40.0f);
  EXPECT_EQ(t.alpha, 0.75f);
  EXPECT_EQ(t.scale, 1.5f);
  EXPECT_EQ(t.score, -300);
  EXPECT_EQ(t.length[0], 10);
  EXPECT_EQ(t.length[19], 0);
  EXPECT_EQ(t.spriteKind[4], 3);
  EXPECT_EQ(t.hittable[4], 1);
  EXPECT_EQ(t.scriptId[4], 42);
  EXPECT_EQ(t.motionMode[4], 2);
  EXPECT_EQ(t.speed[4], 1.25f);
  // 90 degrees is half of pi in radians. The turn fields next to it are not converted: 0.5 in the
  // text stays 0.5.
  EXPECT_EQ(t.angle[4], 1.5707964f);
  EXPECT_EQ(t.turn[4], 0.5f);
  EXPECT_EQ(t.moveAngle[4], -1.5707964f);
  EXPECT_EQ(t.moveTurn[4], 0.25f);
  EXPECT_EQ(t.alphaRate[4], -0.01f);
  EXPECT_EQ(t.scaleRate[4], 0.02f);
  EXPECT_EQ(t.stepEffect[4], 7);
  EXPECT_EQ(t.deathScriptId[4], 8);
  EXPECT_EQ(t.drawPass[4], 2);
  EXPECT_EQ(EnemyTemplates[1].hp, 600);
  EXPECT_EQ(EnemyTemplates[1].angle[0], -0.7853982f);
  // Records not read keep their fields but are no longer used.
  EXPECT_EQ(EnemyTemplates[2].used, 0);
  EXPECT_EQ(EnemyTemplates[2].hp, -1);
}

TEST_F(EnemyTemplateTextTest, EachStageReadsItsOwnTimelineFileAndTheKindsFile) {
  const char* files[] = {"st_00", "st_02", "st_03", "st_04", "st_05", "st_06"};
  for (int i = 0; i < 6; ++i)
    dir_.Write(std::string("dat/") + files[i] + ".txt", Records(i + 1, 100 * (i + 1)));
  dir_.Write("dat/em.txt", Records(3, 9000));
  struct Case {
    int stage;
    int16_t count;
    int32_t hp;
  };
  // Stages 0 and 100 lie outside 1 to 6 and read the same file as stage 6.
  const Case cases[] = {{1, 1, 100}, {2, 2, 200}, {3, 3, 300}, {4, 4, 400},
                        {5, 5, 500}, {6, 6, 600}, {0, 6, 600}, {100, 6, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    RunState.stage = static_cast<int8_t>(c.stage);
    LoadStageTextTables();
    EXPECT_EQ(TemplateUsedCount, c.count);
    EXPECT_EQ(EnemyTemplates[0].hp, c.hp);
    // The record just behind the timeline must be switched off, whatever an earlier load or the
    // fixture left there.
    EXPECT_EQ(EnemyTemplates[c.count].used, 0);
    EXPECT_EQ(EnemyTemplates[300].hp, 9000);
    EXPECT_EQ(EnemyTemplates[302].hp, 9002);
    // The three kinds fill 300 to 302, so 303 is the first one to be switched off.
    EXPECT_EQ(EnemyTemplates[303].used, 0);
  }
}

TEST_F(EnemyTemplateTextTest, MissingFilesLeaveTheirPartUnused) {
  dir_.Write("dat/em.txt", Records(2, 50));
  LoadStageTextTables();
  EXPECT_EQ(TemplateUsedCount, 0);
  EXPECT_EQ(EnemyTemplates[0].used, 0);
  EXPECT_EQ(EnemyTemplates[300].hp, 50);
  std::filesystem::remove(dir_.File("dat/em.txt"));
  dir_.Write("dat/st_00.txt", Records(1, 70));
  LoadStageTextTables();
  EXPECT_EQ(TemplateUsedCount, 1);
  // The first load had put a kind here; with its file gone, the next load must clear it and not
  // keep the old one.
  EXPECT_EQ(EnemyTemplates[300].used, 0);
}

TEST_F(EnemyTemplateTextTest, FilesLongerThanTheirPartOfTheTableStopAtItsEnd) {
  // Both files are too long on purpose: 305 records for the 300 timeline places and 210 for the
  // 200 kind places.
  dir_.Write("dat/st_00.txt", Records(305, 1));
  dir_.Write("dat/em.txt", Records(210, 5000));
  LoadStageTextTables();
  EXPECT_EQ(TemplateUsedCount, 300);
  // Hp starts at 1, so the last timeline place, 299, holds record 299 with hp 300.
  EXPECT_EQ(EnemyTemplates[299].hp, 300);
  // The timeline's extra records do not spill into the kinds, nor the kinds past the table.
  EXPECT_EQ(EnemyTemplates[300].hp, 5000);
  // Place 499 is the kinds file's record 199, so its hp is 5000 + 199 = 5199.
  EXPECT_EQ(EnemyTemplates[499].hp, 5199);
}

TEST_F(EnemyTemplateTextTest, LabelsLineEndingsAndDamagedRecords) {
  // A label longer than 127 characters is consumed whole, and CR LF line ends read as LF.
  dir_.Write("dat/st_00.txt", Record(std::string(300, 'L'), 11, 1, 0, "\r\n") +
                                  Record("short", 12, 1, 0, "\r\n") + "\r\n\r\n");
  LoadStageTextTables();
  // The blank lines at the end of the text must not count as a third record.
  EXPECT_EQ(TemplateUsedCount, 2);
  EXPECT_EQ(EnemyTemplates[0].hp, 11);
  EXPECT_EQ(EnemyTemplates[1].hp, 12);

  // A record cut short ends the file: it is neither counted nor half written.
  std::string cut = Records(2, 20) + Record("cut", 99);
  // Step lines are 47 characters with their line end, the last one 46. Cutting 200 removes the
  // last four lines and 13 characters of step 15, so the header with hp 99 is still complete.
  cut.resize(cut.size() - 200);
  dir_.Write("dat/st_00.txt", cut);
  // The hp is set back to -1, so a 99 here would show that the header of the cut record had
  // reached the table.
  EnemyTemplates[2].hp = -1;
  LoadStageTextTables();
  EXPECT_EQ(TemplateUsedCount, 2);
  EXPECT_EQ(EnemyTemplates[2].used, 0);
  EXPECT_EQ(EnemyTemplates[2].hp, -1);

  // An empty file has no records.
  dir_.Write("dat/st_00.txt", "");
  LoadStageTextTables();
  EXPECT_EQ(TemplateUsedCount, 0);
}

}  // namespace
