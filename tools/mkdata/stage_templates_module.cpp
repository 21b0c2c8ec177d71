// "stg.dat", the enemy templates of the six stages: per stage a short timeline of placeholder
// waves (small enemies drifting in from the top, divers that fly to a point and leave, a
// heavier enemy followed by a wait for a clear field) and a handful of enemy kinds.
#include <cmath>
#include <cstring>
#include <string>

#include "game/data/angle.h"
#include "game/data/scrambled_file.h"
#include "game/data/enemy_template.h"
#include "tools/mkdata/bytes.h"
#include "tools/mkdata/modules.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "stg.dat";

// The play field lies between x 120 and 520; enemies enter above it.
constexpr float kFieldLeft = 120.0f;
constexpr float kFieldRight = 520.0f;
constexpr float kEntryY = -30.0f;

// Sprite kinds of the small and the larger placeholder enemies (rows of the enemy kind table).
constexpr int16_t kSmallKinds[] = {1, 2, 3, 8};
constexpr int16_t kLargeKind = 10;

EnemyTemplate Blank(float x, float y, int32_t hp, int16_t spriteKind) {
  EnemyTemplate t;
  std::memset(&t, 0, sizeof(t));
  t.alpha = 1.0f;
  t.scale = 1.0f;
  t.x = x;
  t.y = y;
  t.used = 1;
  t.hp = hp;
  for (uint32_t s = 0; s < kTemplateSteps; ++s) {
    t.spriteKind[s] = spriteKind;
    t.hittable[s] = 1;
  }
  return t;
}

// A plain step: straight motion at `speed` towards `degrees` (facing the same way), turning
// the motion by `turnDegrees` a frame.
void Straight(EnemyTemplate* t, uint32_t step, int16_t length, float speed, int32_t degrees,
              float turnDegrees = 0.0f) {
  t->length[step] = length;
  t->motionMode[step] = 0;
  t->speed[step] = speed;
  t->angle[step] = DegToRad(degrees);
  t->moveAngle[step] = DegToRad(degrees);
  t->moveTurn[step] = turnDegrees * 0.017453292f;
  t->turn[step] = turnDegrees * 0.017453292f;
}

// A step that flies to (x, y) in `length` frames (motion mode 4).
void FlyTo(EnemyTemplate* t, uint32_t step, int16_t length, float x, float y) {
  t->length[step] = length;
  t->motionMode[step] = 4;
  t->turn[step] = x;
  t->moveTurn[step] = y;
}

// Drifts down, swerves towards the nearer edge and leaves.
EnemyTemplate Drifter(int stage, float x, int16_t delay, int16_t kind) {
  EnemyTemplate t = Blank(x, kEntryY, 8 + 4 * stage, kind);
  t.delay = delay;
  t.itemValue = 1;
  t.score = 100;
  const float speed = 1.5f + 0.25f * static_cast<float>(stage);
  Straight(&t, 0, 70, speed, 90);
  Straight(&t, 1, 60, speed, 90, x < 320.0f ? 1.0f : -1.0f);
  Straight(&t, 2, 300, speed + 1.0f, x < 320.0f ? 150 : 30);
  t.length[3] = 0;
  return t;
}

// Flies to a point, hovers, then dives off the bottom of the screen.
EnemyTemplate Diver(int stage, float x, float targetX, float targetY, int16_t delay) {
  EnemyTemplate t = Blank(x, kEntryY, 20 + 6 * stage, kSmallKinds[(stage + 1) % 4]);
  t.delay = delay;
  t.itemValue = 3;
  t.score = 300;
  FlyTo(&t, 0, 50, targetX, targetY);
  Straight(&t, 1, 40, 0.0f, 90);
  Straight(&t, 2, 240, 3.0f + 0.25f * static_cast<float>(stage), 90);
  t.length[3] = 0;
  return t;
}

// A slow, tougher enemy drawn under the others: it comes down, sways left and right and leaves
// upwards.
EnemyTemplate Heavy(int stage, float x, int16_t delay) {
  EnemyTemplate t = Blank(x, kEntryY - 20.0f, 300 + 100 * stage, kLargeKind);
  t.delay = delay;
  t.itemValue = 105;
  t.score = 2000;
  t.drawPass[0] = t.drawPass[1] = t.drawPass[2] = t.drawPass[3] = 2;
  Straight(&t, 0, 80, 1.5f, 90);
  Straight(&t, 1, 60, 0.5f, 0);
  Straight(&t, 2, 60, 0.5f, 180);
  Straight(&t, 3, 60, 0.5f, 0);
  Straight(&t, 4, 60, 0.5f, 180);
  Straight(&t, 5, 300, 1.0f, 270);
  t.length[6] = 0;
  return t;
}

// The timeline of one stage: waves of drifters and divers, each third wave closed by a heavy
// enemy and a wait until the field is clear. Later stages have more waves.
void Timeline(int stage, EnemyTemplate* table) {
  int n = 0;
  const int waves = 6 + stage;
  for (int w = 0; w < waves; ++w) {
    const bool left = (w + stage) % 2 == 0;
    if (w % 3 == 2) {
      table[n++] = Heavy(stage, left ? 220.0f : 420.0f, 90);
      table[n++] = Diver(stage, 320.0f, 320.0f, 140.0f, 10000 + 60);  // once the field is clear
      continue;
    }
    const int16_t kind = kSmallKinds[(w + stage) % 4];
    for (int e = 0; e < 5; ++e) {
      const float x = left ? 160.0f + 40.0f * e : 480.0f - 40.0f * e;
      table[n++] = Drifter(stage, x, static_cast<int16_t>(e == 0 ? 120 : 12), kind);
    }
    table[n++] = Diver(stage, left ? 480.0f : 160.0f, left ? 260.0f : 380.0f, 160.0f, 40);
  }
}

// Enemy kinds that scripts spawn (kind k is record 300 + k): placeholders of each shape.
void Kinds(int stage, EnemyTemplate* kinds) {
  kinds[0] = Drifter(stage, 320.0f, 0, kSmallKinds[0]);
  kinds[1] = Diver(stage, 320.0f, 320.0f, 200.0f, 0);
  kinds[2] = Heavy(stage, 320.0f, 0);
  for (int k = 0; k < 3; ++k) kinds[k].delay = 0;
}

std::vector<EnemyTemplate> Tables() {
  std::vector<EnemyTemplate> all(kStageCount * kTemplateCount);
  std::memset(all.data(), 0, all.size() * sizeof(EnemyTemplate));
  for (uint32_t s = 0; s < kStageCount; ++s) {
    EnemyTemplate* table = &all[s * kTemplateCount];
    Timeline(static_cast<int>(s), table);
    Kinds(static_cast<int>(s), table + kTimelineTemplates);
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

// What a used record must satisfy for stage play to run it: sane header values, known motion
// modes and draw passes, and a step chain that ends or loops without leaving the 20 steps.
std::string RecordProblem(const EnemyTemplate& t) {
  if (t.hp <= 0) return "no hit points";
  if (!(t.alpha >= 0.0f && t.alpha <= 1.0f) || !Finite(t.scale) || !Finite(t.x) || !Finite(t.y))
    return "spawn values out of range";
  if (t.length[0] <= 0) return "its first step does not last";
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
  return {};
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
    uint32_t kinds = 0;
    for (uint32_t r = 0; r < kTemplateCount; ++r) {
      if (table[r].used == 0 || (r >= timeline && r < kTimelineTemplates)) continue;
      if (r >= kTimelineTemplates) ++kinds;
      const std::string problem = RecordProblem(table[r]);
      if (!problem.empty())
        problems->push_back(stage + ": record " + std::to_string(r) + ": " + problem);
    }
    if (kinds == 0) problems->push_back(stage + ": no enemy kinds");
  }
}

}  // namespace

Module StageTemplatesModule() { return {"stg.dat", Generate, Check}; }

}  // namespace mkdata
