/*
 * Gives the passes over the field empty bodies, which draw nothing.
 */
#include "game/stage/hud_draw.h"

void DrawScore() {}
void DrawGauges() {}
void DrawPausePanel() {}
void DrawContinuePanel() {}
void DrawDialogueWindow() {}
void DrawStageResult() {}
