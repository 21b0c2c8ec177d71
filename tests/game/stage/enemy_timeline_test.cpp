// The stage timeline: delays, waits for a clear field, the live count and the end of the list.
#include "enemy_motion_fixture.h"

namespace {

class TimelineTest : public EnemyMotionTest {
 protected:
  // Timeline record `r`: used, spawning at (x, 100) after `delay`, living `life` frames.
  static EnemyTemplate& Record(int r, int16_t delay, int16_t life = 1000) {
    EnemyTemplate& t = EnemyTemplates[r];
    t.used = 1;
    t.delay = delay;
    t.length[0] = life;
    t.x = 130.0f + static_cast<float>(r);
    t.y = 100.0f;
    t.hp = 5;
    t.alpha = 1.0f;
    t.scale = 1.0f;
    return t;
  }
};

TEST_F(TimelineTest, DelaysOfZeroSpawnTogetherAndALaterDelayCountsFromTheLastSpawn) {
  Record(0, 0);
  Record(1, 0);
  Record(2, 30);
  Frame();
  EXPECT_EQ(LiveEnemies(), 2);
  EXPECT_EQ(Enemies[10].template_, 0);
  EXPECT_EQ(Enemies[11].template_, 1);
  EXPECT_EQ(TimelineIndex, 2);
  for (int frame = 2; frame <= 30; ++frame) {
    Frame();
    ASSERT_EQ(LiveEnemies(), 2) << frame;
  }
  Frame();  // the 31st: 30 frames after the first two
  EXPECT_EQ(LiveEnemies(), 3);
  EXPECT_EQ(Enemies[12].template_, 2);
  EXPECT_EQ(Enemies[12].x, 132.0f);
  EXPECT_EQ(TimelineIndex, 3);
  // Record 3 is unused: the timeline is over and stays on it.
  for (int frame = 0; frame < 50; ++frame) Frame();
  EXPECT_EQ(TimelineIndex, 3);
  EXPECT_EQ(LiveEnemies(), 3);
}

TEST_F(TimelineTest, AWaitForAClearFieldCountsFromTheFrameTheLastTimelineEnemyIsGone) {
  Record(0, 0, 5);  // step 1 has length 0: the enemy ends in its seventh frame
  Record(1, 10025);
  // An enemy of a spawnable kind does not hold the timeline back.
  EnemyTemplates[307].length[0] = 1000;
  SpawnEnemy(7, 300.0f, 300.0f, 0.0f, 0.0f, 0);
  int clearFrame = 0, spawnFrame = 0;
  for (int frame = 1; frame <= 200 && spawnFrame == 0; ++frame) {
    Frame();
    if (clearFrame == 0 && TimelineIndex == 1 && Enemies[10].active == 0 &&
        TimelineLiveCount == 0) {
      clearFrame = frame;
      EXPECT_EQ(EnemyTemplates[1].delay, 25) << "rewritten in the table itself";
    }
    if (TimelineIndex == 2) spawnFrame = frame;
  }
  EXPECT_EQ(clearFrame, 8);
  EXPECT_EQ(spawnFrame, clearFrame + 25);
  EXPECT_EQ(EnemyTemplates[1].delay, 25);
  EXPECT_EQ(LiveEnemies(), 2);
}

TEST_F(TimelineTest, ADelayOfExactlyTenThousandIsAPlainWait) {
  Record(0, 10000);
  Frame();
  for (int frame = 2; frame < 10000; ++frame) RunStageTimeline();
  EXPECT_EQ(LiveEnemies(), 0);
  RunStageTimeline();
  EXPECT_EQ(LiveEnemies(), 1);
  EXPECT_EQ(EnemyTemplates[0].delay, 10000);
}

TEST_F(TimelineTest, TheLiveCountCoversOnlyLiveEnemiesOfTimelineRecords) {
  for (int r : {5, 299, 300, 450}) EnemyTemplates[r].length[0] = 100;
  struct Placed {
    int slot;
    int16_t templateIndex;
    uint8_t active;
  } placed[] = {{0, 5, 1}, {12, 299, 1}, {13, 300, 1}, {14, 450, 1}, {15, 5, 0}};
  for (const Placed& p : placed) {
    Enemies[p.slot].template_ = p.templateIndex;
    Enemies[p.slot].active = p.active;
  }
  MoveEnemies();
  EXPECT_EQ(TimelineLiveCount, 2);
}

TEST_F(TimelineTest, AFullTimelineEndsAtRecordThreeHundredWithoutRunningIntoTheKinds) {
  for (int r = 0; r < 300; ++r) Record(r, 0);
  Record(300, 0);  // kind 0, never a timeline record
  Frame();
  EXPECT_EQ(TimelineIndex, 300);
  for (int frame = 0; frame < 5; ++frame) Frame();
  EXPECT_EQ(TimelineIndex, 300);
  for (const Enemy& e : Enemies) EXPECT_LT(e.template_, 300);
}

}  // namespace
