/*
 * Finds the template records that play of a stage can reach and runs their scripts under the
 * recorder. LoadDemoStage has to come first: it fills EnemyTemplates and sets loadedStage, from
 * which SurveyLoadedStage picks the boss kinds. The survey is a work queue: scripts of a queued
 * record are run, and the enemy kinds they spawn are queued in turn until nothing new appears.
 */
#include "game/harness/showcase_survey.h"

#include <deque>

#include "game/data/scrambled_file.h"
#include "support/build_folders.h"

namespace showcase {
namespace {

int loadedStage = 0;

}  // namespace

const std::vector<IdRange>& CarriedRanges() {
  static const std::vector<IdRange> ranges = {
      {1, 21}, {22, 42}, {43, 69}, {101, 130}, {131, 155}, {156, 180}, {181, 205}, {206, 231},
  };
  return ranges;
}

const std::set<int>& BossKinds(int stage) {
  static const std::set<int> kinds[kStageCount] = {
      {2, 3, 4, 5, 6, 7, 8, 17},
      {30, 31, 32, 33, 88},
      {35, 40, 145},
      {42, 46, 113, 118, 177},
      {80, 81, 96, 97, 98, 99, 101, 105, 119, 120, 130, 131},
      {50, 126, 150, 151, 156, 160, 163, 171, 179},
  };
  static const std::set<int> none;
  return stage >= 1 && stage <= static_cast<int>(kStageCount) ? kinds[stage - 1] : none;
}

bool LoadDemoStage(int stage) {
  // Cleared first, so after a failed load the boss kinds are the empty set instead of those of the
  // previous stage.
  loadedStage = 0;
  if (stage < 1 || stage > static_cast<int>(kStageCount)) return false;
  static std::vector<EnemyTemplate> all(kStageCount * kTemplateCount);
  if (ReadScrambledFile((BuildFolder() + "/bin/stg.dat").c_str(), all.data(), kStageFileBytes) == 0)
    return false;
  // The file holds the stages one after another, so stage 3 starts at record 2 * kTemplateCount.
  for (uint32_t r = 0; r < kTemplateCount; ++r)
    EnemyTemplates[r] = all[(stage - 1) * kTemplateCount + r];
  // Counts the unbroken run of used records from 0; a used record after a gap is not counted.
  TemplateUsedCount = 0;
  while (TemplateUsedCount < static_cast<int16_t>(kTimelineTemplates) &&
         EnemyTemplates[TemplateUsedCount].used != 0)
    ++TemplateUsedCount;
  loadedStage = stage;
  return true;
}

// A negative length is a jump, not a step: with lengths 60, 30, -1 the path is 0, 1, 1, 1 and so
// on. The cap of kTemplateSteps entries ends such loops.
std::vector<int> StepPath(const EnemyTemplate& t) {
  std::vector<int> path;
  for (int s = 0;
       s < static_cast<int>(kTemplateSteps) && t.length[s] > 0 && path.size() < kTemplateSteps;) {
    path.push_back(s);
    int next = s + 1;
    if (next < static_cast<int>(kTemplateSteps) && t.length[next] < 0) next = -t.length[next];
    s = next;
  }
  return path;
}

Survey SurveyLoadedStage(const std::function<void(const ScriptCall&)>& call) {
  Survey survey;
  std::deque<int> work;
  auto reach = [&](int record) {
    if (record < 0 || record >= static_cast<int>(kTemplateCount)) return;
    // The insert lets a record into the queue once, so kinds that spawn each other cannot keep the
    // survey running.
    if (EnemyTemplates[record].used == 0 || !survey.records.insert(record).second) return;
    work.push_back(record);
  };
  for (int r = 0; r < TemplateUsedCount; ++r) reach(r);
  // The sequencers spawn the boss forms by their kinds.
  for (int k : BossKinds(loadedStage)) reach(static_cast<int>(kTimelineTemplates) + k);

  while (!work.empty()) {
    const int record = work.front();
    work.pop_front();
    const EnemyTemplate t = EnemyTemplates[record];
    for (int s : StepPath(t)) {
      for (int death = 0; death < 2; ++death) {
        const int16_t id = death ? t.deathScriptId[s] : t.scriptId[s];
        if (id == 0) continue;
        if (death)
          survey.deathIds.insert(id);
        else
          survey.behaviourSteps[id].push_back({record, s});
        for (int d = 0; d < 4; ++d) {
          for (int tick = death ? 0 : 1; tick <= t.length[s]; ++tick) {
            script_test::Context c;
            c.difficulty = d;
            c.step = s;
            c.t = tick;
            const script_test::Recording rec = script_test::Record(c, id, death);
            // `rec` dies at the end of this pass, so a callback that wants the recording later has
            // to copy it.
            call({record, s, id, death == 1, d, tick, &rec});
            for (const script_test::Call& e : rec.calls)
              if (e.kind == script_test::CallKind::kEnemy)
                reach(static_cast<int>(kTimelineTemplates) + e.enemyKind);
          }
        }
      }
    }
  }
  return survey;
}

}  // namespace showcase
