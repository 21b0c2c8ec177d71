#include "game/stage/dialogue.h"

DialogueStateData DialogueState{};

void LoadDialogue(int32_t) {}
void UpdateDialogue() {}
