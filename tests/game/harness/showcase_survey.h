// What the demo "stg.dat" brings into play: the records a stage reaches (its timeline, its boss
// forms, and the kinds the scripts of reached records spawn, closed transitively), with every
// script call of those records run through the runner under the script recorder.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "game/data/enemy_template.h"
#include "game/harness/script_recorder.h"

namespace showcase {

// The base ids whose carriers are in the demo data, range by range; a script range whose
// carriers land adds its line in showcase_survey.cpp.
struct IdRange {
  int first, last;  // inclusive
};
const std::vector<IdRange>& CarriedRanges();

// The kinds that stage `stage` (1-6) uses for its boss bodies and parts.
const std::set<int>& BossKinds(int stage);

// Loads stage `stage` (1-6) of the demo folder's "stg.dat" into the game's template table (so
// that spawns made while surveying use it). False when the file is missing or damaged.
bool LoadDemoStage(int stage);

// One script call of a survey.
struct ScriptCall {
  int record, step;
  int16_t id;
  bool death;
  int difficulty;
  int t;
  const script_test::Recording* recording;
};

struct Survey {
  std::set<int> records;  // every record play reaches
  // The steps of reached records that name a base id as behaviour script.
  std::map<int, std::vector<std::pair<int, int>>> behaviourSteps;  // id -> (record, step)
  std::set<int> deathIds;                                          // ids named as death scripts
};

// Surveys the loaded stage: every behaviour script of a reached step over t = 1..length and
// every death script over t = 0..length, on each difficulty, from slot 20 (`call` sees each
// run); a kind spawned by any of them is reached too, when its record is used.
Survey SurveyLoadedStage(const std::function<void(const ScriptCall&)>& call);

// The motion steps an enemy of record `t` passes through from step 0.
std::vector<int> StepPath(const EnemyTemplate& t);

}  // namespace showcase
