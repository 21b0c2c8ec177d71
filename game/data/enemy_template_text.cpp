// The text form of the enemy templates: one file per stage timeline and one of enemy kinds.
// Each record is a label (one word, thrown away), a header line and 20 step lines:
//   label
//   delay used hp itemValue x y alpha scale score
//   length spriteKind hittable scriptId motionMode speed angle turn moveAngle moveTurn
//     alphaRate scaleRate stepEffect deathScriptId drawPass           (x 20, one line each)
// with both angles in whole degrees.
#include <cctype>
#include <cstdio>

#include "game/data/angle.h"
#include "game/data/enemy_template.h"
#include "platform/win32.h"

namespace {

// A label holds at most 127 characters; a longer word is consumed whole and cut.
constexpr int kLabelLimit = 127;

bool ReadLabel(FILE* f) {
  char label[kLabelLimit + 1];
  if (std::fscanf(f, "%127s", label) != 1) return false;
  int c;
  while ((c = std::fgetc(f)) != EOF && !std::isspace(c)) {
  }
  if (c != EOF) std::ungetc(c, f);
  return true;
}

// Reads one whole record into *out. False, with *out partly written, when the file ends or a
// line does not parse.
bool ReadRecord(FILE* f, EnemyTemplate* out) {
  if (!ReadLabel(f)) return false;
  int delay, used, hp, itemValue, score;
  float x, y, alpha, scale;
  if (std::fscanf(f, "%d %d %d %d %f %f %f %f %d\n", &delay, &used, &hp, &itemValue, &x, &y, &alpha,
                  &scale, &score) != 9)
    return false;
  out->delay = static_cast<int16_t>(delay);
  out->used = static_cast<int16_t>(used);
  out->hp = hp;
  out->itemValue = static_cast<int16_t>(itemValue);
  out->x = x;
  out->y = y;
  out->alpha = alpha;
  out->scale = scale;
  out->score = static_cast<int16_t>(score);
  for (uint32_t s = 0; s < kTemplateSteps; ++s) {
    int length, spriteKind, hittable, scriptId, motionMode, angle, moveAngle, stepEffect,
        deathScriptId, drawPass;
    float speed, turn, moveTurn, alphaRate, scaleRate;
    if (std::fscanf(f, "%d %d %d %d %d %f %d %f %d %f %f %f %d %d %d\n", &length, &spriteKind,
                    &hittable, &scriptId, &motionMode, &speed, &angle, &turn, &moveAngle, &moveTurn,
                    &alphaRate, &scaleRate, &stepEffect, &deathScriptId, &drawPass) != 15)
      return false;
    out->length[s] = static_cast<int16_t>(length);
    out->spriteKind[s] = static_cast<int16_t>(spriteKind);
    out->hittable[s] = static_cast<uint8_t>(hittable);
    out->scriptId[s] = static_cast<int16_t>(scriptId);
    out->motionMode[s] = static_cast<int16_t>(motionMode);
    out->speed[s] = speed;
    out->angle[s] = DegToRad(angle);
    out->turn[s] = turn;
    out->moveAngle[s] = DegToRad(moveAngle);
    out->moveTurn[s] = moveTurn;
    out->alphaRate[s] = alphaRate;
    out->scaleRate[s] = scaleRate;
    out->stepEffect[s] = static_cast<int16_t>(stepEffect);
    out->deathScriptId[s] = static_cast<int16_t>(deathScriptId);
    out->drawPass[s] = static_cast<uint8_t>(drawPass);
  }
  return true;
}

// Reads the records of one file into table records first, first + 1, ... up to first + limit
// and returns how many were read whole. A record is taken only when it parses whole: one cut
// short leaves its table record as it was (with `used` 0).
uint32_t ReadTextTable(const char* path, uint32_t first, uint32_t limit) {
  FILE* f = PlatformFopen(path, "r");
  if (!f) return 0;
  std::rewind(f);
  uint32_t count = 0;
  while (count < limit && !std::feof(f)) {
    EnemyTemplate record = EnemyTemplates[first + count];
    if (!ReadRecord(f, &record)) break;
    EnemyTemplates[first + count] = record;
    ++count;
  }
  std::fclose(f);
  return count;
}

const char* TimelineFile(int stage) {
  switch (stage) {
    case 1: return "dat\\st_00.txt";
    case 2: return "dat\\st_02.txt";
    case 3: return "dat\\st_03.txt";
    case 4: return "dat\\st_04.txt";
    case 5: return "dat\\st_05.txt";
    default: return "dat\\st_06.txt";
  }
}

}  // namespace

void ReadStageTextTables(int32_t stage) {
  for (EnemyTemplate& t : EnemyTemplates) t.used = 0;
  TemplateUsedCount =
      static_cast<int16_t>(ReadTextTable(TimelineFile(stage), 0, kTimelineTemplates));
  ReadTextTable("dat\\em.txt", kTimelineTemplates, kKindTemplates);
}
