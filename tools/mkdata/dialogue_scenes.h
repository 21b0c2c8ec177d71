// The demo dialogue: the scenes of "stg2.dat", one per block that the stages play.
#pragma once

#include <cstdint>
#include <vector>

namespace mkdata {

// A text row twice: as the game holds it (Shift-JIS, the build's narrow literals) and as
// written in the source (UTF-8), to check the conversion against.
struct DialogueRow {
  const char* text;
  const char8_t* utf8;
};

struct DialogueLine {
  int8_t speaker;               // 0-5 the stage's boss (left), 10-15 the pilot (right)
  int16_t leftPose, rightPose;  // 0-7
  uint8_t leftShown, rightShown;
  std::vector<DialogueRow> rows;  // 1-4
};

struct DialogueScene {
  int block;
  int stage;  // 1-6
  std::vector<DialogueLine> lines;
};

const std::vector<DialogueScene>& DialogueScenes();

}  // namespace mkdata
