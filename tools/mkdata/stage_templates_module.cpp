// "stg.dat", the enemy templates of the six stages: per stage a timeline of waves in sections,
// each section closed by a heavy craft and a wait for a clear field, longer, denser, faster and
// tougher from stage to stage, with the showcase's script carriers woven in between the waves.
// The enemy kinds (records 300-499) are the stage's kind table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "game/data/enemy_template.h"
#include "game/data/scrambled_file.h"
#include "tools/mkdata/boss_forms.h"
#include "tools/mkdata/bytes.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/showcase.h"
#include "tools/mkdata/stage_kinds.h"
#include "tools/mkdata/stage_templates.h"
#include "tools/mkdata/stage_waves.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "stg.dat";

// Sprite kinds whose pictures stand apart on the enemy sheets: the small enemies, the tiny
// fast ones, the middle-sized ones and the heavy craft. Each stage takes its own share.
constexpr int16_t kSmallKinds[] = {1,  2,  3,  8,  10, 11, 21, 23, 24, 25,  31,  33,  34, 35,
                                   36, 38, 43, 44, 46, 47, 51, 52, 55, 128, 153, 172, 175};
constexpr int16_t kTinyKinds[] = {9, 87, 162, 173};
constexpr int16_t kMediumKinds[] = {123, 133, 134, 137, 41, 42, 129, 130};
constexpr int16_t kLargeKinds[] = {66, 13, 29, 74, 73, 12, 14, 145};

struct StagePace {
  float speed, toughness;
  int extra, rest, waves;  // enemies added to each wave, frames of rest, waves a section
  bool fromTop;
};
// Stage 4 scrolls fast: its waves come down quicker and from the top.
constexpr StagePace kPaces[kStageCount] = {
    {1.0f, 1.0f, 0, 175, 4, false},  {1.08f, 1.4f, 1, 150, 4, false},
    {1.16f, 1.8f, 1, 150, 3, false}, {1.45f, 2.2f, 2, 140, 3, true},
    {1.3f, 2.6f, 2, 150, 3, false},  {1.4f, 3.0f, 2, 150, 3, false},
};

// The planned length of each stage's timeline, frames from its start to the boss warning (2.8
// minutes for stage 1, growing to 4.2), and what is kept free of it for the last enemies to
// leave and the warning to begin.
constexpr int kPlannedLength[kStageCount] = {10080, 10800, 11520, 12240, 13320, 15120};
constexpr int kLengthMargin = 300;

// The timeline of stage 5 stops at this record for the mid-boss and goes on after it.
constexpr int kMidBossRecord = 79;
constexpr int kLargestWave = 16;

StageStyle Style(int stage) {
  const StagePace& p = kPaces[stage];
  StageStyle style{stage, p.speed, p.toughness, p.extra, p.rest, p.fromTop, {}, {}, {}};
  const int smalls = static_cast<int>(std::size(kSmallKinds));
  for (int j = 0; j < 10; ++j) style.small.push_back(kSmallKinds[(stage * 4 + j) % smalls]);
  style.small.push_back(kTinyKinds[stage % 4]);
  for (int j = 0; j < 2; ++j) {
    style.medium.push_back(kMediumKinds[(2 * stage + j) % 8]);
    style.large.push_back(kLargeKinds[(2 * stage + j) % 8]);
  }
  return style;
}

class StagePlan {
 public:
  StagePlan(int stage, const std::vector<CarrierChain>& carriers)
      : style_(Style(stage)),
        timeline_(style_),
        carriers_(carriers),
        group_(std::max<size_t>(1, (carriers.size() + kCarrierGroups - 1) / kCarrierGroups)),
        gatePending_(stage == 4) {}

  std::vector<EnemyTemplate> Build() {
    const int target = 9000 + 1080 * style_.stage;  // 2.5 minutes, growing to 4
    timeline_.Rest(60);
    // The waves stop at about 220 records, or where one more section as long as the last
    // would end past the stage's planned length (carriers that hold long make sections
    // longer); the stage goes on while carriers are left, as long as one more section with all
    // of them still ends below record 300.
    int lastSection = 0;
    for (int section = 0;; ++section) {
      const int planned = timeline_.PlannedFrames();
      const bool waves = planned < target - 1000 && timeline_.Count() < 220 &&
                         planned + lastSection + kLengthMargin <= kPlannedLength[style_.stage];
      if (!waves && !(next_ < carriers_.size() && RoomForSection())) break;
      Section(section);
      lastSection = timeline_.PlannedFrames() - planned;
    }
    return timeline_.Records();
  }

 private:
  enum Kind { kLine, kVee, kColumn, kPincer, kCurtain, kStreamLeft, kStreamRight, kKinds };
  // The carriers come in groups after the waves, side by side; the groups are sized so that
  // about this many of them carry a stage's carriers.
  static constexpr size_t kCarrierGroups = 12;

  // A section's waves add at most about 45 records, besides its carriers.
  static constexpr int kSectionWaveRecords = 50;

  bool RoomForSection() const {
    int carriersLeft = 0;  // records: a chain flown abreast takes one each
    for (size_t c = next_; c < carriers_.size(); ++c) carriersLeft += carriers_[c].abreast;
    return timeline_.Count() + kSectionWaveRecords + carriersLeft <
           static_cast<int>(kTimelineTemplates);
  }

  int Rest(int salt) const { return std::clamp(style_.rest + (salt * 37 % 5) * 15 - 30, 60, 180); }

  // Stage 5's mid-boss gate: the waves before it are topped up to exactly its record, which
  // then waits for a clear field.
  void Gate() {
    if (!gatePending_ || timeline_.Count() + kLargestWave <= kMidBossRecord) return;
    gatePending_ = false;
    if (timeline_.Count() < kMidBossRecord)
      timeline_.Stream(kMidBossRecord - timeline_.Count(), Side::kLeft);
    timeline_.WaitForClear(90);
  }

  void Wave(int kind, int salt) {
    Gate();
    const int n = 5 + style_.extra;
    switch (kind) {
      case kLine: return timeline_.Line(n);
      case kVee: return timeline_.Vee(n);
      case kColumn: return timeline_.Column(n, salt % 2 == 0 ? 200.0f : 440.0f);
      case kPincer: return timeline_.Pincer(2 + style_.extra / 2);
      case kCurtain: return timeline_.Curtain(std::min(12, 6 + 2 * style_.extra));
      case kStreamLeft: return timeline_.Stream(n + 1, Side::kLeft);
      default: return timeline_.Stream(n + 1, Side::kRight);
    }
  }

  void Section(int section) {
    for (int w = 0; w < kPaces[style_.stage].waves; ++w) {
      const int salt = section * 4 + w;
      Wave((salt + style_.stage) % kKinds, salt);
      // Carriers come in the middle of the rest after a wave.
      const int rest = Rest(salt);
      if (next_ < carriers_.size()) {
        timeline_.Rest(rest / 2);
        Gate();
        Carriers(section);
        timeline_.Rest(rest - rest / 2);
      } else {
        timeline_.Rest(rest);
      }
    }
    // The heavy craft comes onto a clear field, small ones pass over it, and the section
    // ends once the field is clear again.
    timeline_.WaitForClear(style_.rest / 2 + 30);
    Gate();
    timeline_.Heavy(section % 2 == 0 ? 240.0f : 400.0f);
    timeline_.Rest(90);
    Wave(kLine, section);
    timeline_.WaitForClear(style_.rest);
  }

  // The next group of carriers: one alone stands left or right of the centre by section, more
  // spread over the field, a wide group (a chain flown abreast) over most of its width.
  void Carriers(int section) {
    size_t chains = std::min(group_, carriers_.size() - next_);
    // A chain that flies alone ends the group before it, or makes a group of its own.
    for (size_t c = 0; c < chains; ++c) {
      if (carriers_[next_ + c].alone) {
        chains = c == 0 ? 1 : c;
        break;
      }
    }
    int n = 0;
    for (size_t c = 0; c < chains; ++c) n += std::max(1, carriers_[next_ + c].abreast);
    const float span = n > 6 ? 340.0f : 240.0f;
    int i = 0;
    for (size_t c = 0; c < chains; ++c, ++next_) {
      for (int a = 0; a < std::max(1, carriers_[next_].abreast); ++a, ++i) {
        const float x =
            n == 1 ? (section % 2 == 0 ? 260.0f : 380.0f)
                   : 320.0f - span / 2 + span * static_cast<float>(i) / static_cast<float>(n - 1);
        timeline_.Carrier(carriers_[next_], x);
      }
    }
  }

  StageStyle style_;
  Timeline timeline_;
  const std::vector<CarrierChain>& carriers_;
  size_t group_;
  size_t next_ = 0;
  bool gatePending_;
};

std::vector<EnemyTemplate> Tables() {
  std::vector<EnemyTemplate> all;
  all.reserve(kStageCount * kTemplateCount);
  for (uint32_t s = 0; s < kStageCount; ++s) {
    const std::vector<EnemyTemplate> table = StageTable(static_cast<int>(s));
    all.insert(all.end(), table.begin(), table.end());
  }
  return all;
}

bool Generate(std::vector<DataFile>* files, std::string*) {
  const std::vector<EnemyTemplate> tables = Tables();
  const auto* plain = reinterpret_cast<const uint8_t*>(tables.data());
  DataFile file{kFile, {}};
  PutU32(&file.bytes, kStageFileBytes);
  file.bytes.resize(4 + static_cast<size_t>(kStageFileBytes));
  ScrambleRecord(plain, file.bytes.data() + 4, kStageFileBytes);
  files->push_back(std::move(file));
  return true;
}

bool Finite(float v) { return std::isfinite(v); }

// Follows the steps from step 0 as stage play does: a step of length 0 ends the enemy, a
// negative length jumps. A timeline enemy must jump forward only, or it would never end and
// hold every later wait for a clear field; an enemy kind may loop.
std::string StepChainProblem(const EnemyTemplate& t, bool timeline) {
  const int steps = static_cast<int>(kTemplateSteps);
  int s = 0;
  for (int guard = 0; guard < 2 * steps; ++guard) {
    if (t.length[s] == 0) return {};
    int next = s + 1;
    if (next >= steps) return "the step chain runs past step 19";
    if (t.length[next] < 0) {
      const int to = -t.length[next];
      if (to >= steps) return "a step jumps past the 20 steps";
      if (timeline && to <= next) return "a step jumps backwards";
      next = to;
    }
    s = next;
  }
  return {};  // a kind that loops for ever
}

// What a used record must satisfy for stage play to run it: sane header values, known motion
// modes and draw passes, and a step chain that ends (or, for a kind, loops) within the 20
// steps.
std::string RecordProblem(const EnemyTemplate& t, bool timeline) {
  if (t.hp <= 0) return "no hit points";
  if (!(t.alpha >= 0.0f && t.alpha <= 1.0f) || !Finite(t.scale) || !Finite(t.x) || !Finite(t.y))
    return "spawn values out of range";
  // A kind may last one frame only (a beam's sprite, placed anew on every frame).
  if (t.length[0] < 0 || (timeline && t.length[0] == 0)) return "its first step does not last";
  for (uint32_t s = 0; s < kTemplateSteps; ++s) {
    if (t.motionMode[s] < 0 || t.motionMode[s] > 5) return "unknown motion mode";
    if (t.drawPass[s] > 2) return "unknown draw pass";
    if (t.length[s] < 0 && -t.length[s] >= static_cast<int>(kTemplateSteps))
      return "a step jumps past the 20 steps";
    if (t.length[s] > 0 && s + 1 == kTemplateSteps) return "the last step runs on";
    const float values[] = {t.angle[s],    t.turn[s],      t.speed[s],    t.moveAngle[s],
                            t.moveTurn[s], t.alphaRate[s], t.scaleRate[s]};
    for (float v : values)
      if (!Finite(v)) return "a step value is not a number";
  }
  return StepChainProblem(t, timeline);
}

void Check(const std::string& folder, Problems* problems) {
  const std::string path = JoinPath(folder, kFile);
  std::vector<EnemyTemplate> tables(kStageCount * kTemplateCount);
  if (!ReadScrambledFile(path.c_str(), tables.data(), kStageFileBytes)) {
    problems->push_back(std::string(kFile) + ": missing or not " + std::to_string(kStageFileBytes) +
                        " bytes of templates");
    return;
  }
  for (uint32_t s = 0; s < kStageCount; ++s) {
    const EnemyTemplate* table = &tables[s * kTemplateCount];
    const std::string stage = std::string(kFile) + ": stage " + std::to_string(s + 1);
    uint32_t timeline = 0;
    while (timeline < kTimelineTemplates && table[timeline].used != 0) ++timeline;
    if (timeline == 0) problems->push_back(stage + ": empty timeline");
    if (timeline == kTimelineTemplates)
      problems->push_back(stage + ": the timeline fills all 300 records");
    if (s == 4 && (timeline <= kMidBossRecord || table[kMidBossRecord].delay <= 10000))
      problems->push_back(stage + ": record 79 does not wait for a clear field");
    for (uint32_t r = 0; r < kTemplateCount; ++r) {
      if (table[r].used == 0 || (r >= timeline && r < kTimelineTemplates)) continue;
      const std::string problem = RecordProblem(table[r], r < kTimelineTemplates);
      if (!problem.empty())
        problems->push_back(stage + ": record " + std::to_string(r) + ": " + problem);
    }
    for (const std::string& problem : BossFormProblems(static_cast<int>(s), table))
      problems->push_back(stage + ": " + problem);
  }
}

}  // namespace

std::vector<EnemyTemplate> StageTimeline(int stage, const std::vector<CarrierChain>& carriers) {
  return StagePlan(stage, carriers).Build();
}

std::vector<EnemyTemplate> StageTable(int stage) {
  std::vector<EnemyTemplate> table(kTemplateCount);
  std::memset(table.data(), 0, table.size() * sizeof(EnemyTemplate));
  const std::vector<EnemyTemplate> timeline = StageTimeline(stage, ShowcaseCarriers(stage));
  std::copy(timeline.begin(), timeline.end(), table.begin());
  WriteStageKinds(stage, table.data());
  WriteBossForms(stage, table.data());
  return table;
}

Module StageTemplatesModule() { return {"stg.dat", Generate, Check}; }

}  // namespace mkdata
