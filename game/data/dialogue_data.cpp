/*
 * Moves the whole dialogue file between disk and memory as one fixed-size record, and answers
 * bounded questions about single lines of a block.
 */
#include "game/data/dialogue_data.h"

#include <cstring>

#include "game/data/scrambled_file.h"

uint32_t ReadDialogueFile(const char* path, DialogueFile& file) {
  return ReadScrambledFile(path, &file, sizeof(DialogueFile));
}

uint32_t WriteDialogueFile(const char* path, const DialogueFile& file) {
  return WriteScrambledFile(path, &file, sizeof(DialogueFile));
}

bool IsLastDialogueLine(const DialogueData& block, int line) {
  if (line < 0) return false;
  return line + 1 >= kDialogueLines || block.speaker[line + 1] == kDialogueEnd;
}

std::string_view DialogueRowText(const DialogueData& block, int line, int row) {
  if (line < 0 || line >= kDialogueLines || row < 0 || row >= kDialogueRows) return {};
  const char* text = block.text[row][line];
  // The view points into the block, so it must not outlive it; a row without a NUL gives all 256
  // bytes.
  return {text, strnlen(text, kDialogueRowBytes)};
}
