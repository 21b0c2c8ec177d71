// The draw passes over the field: score, gauges, panels, dialogue window, stage result.
#pragma once

void DrawScore();
void DrawGauges();
void DrawPausePanel();
void DrawContinuePanel();
void DrawDialogueWindow();
void DrawStageResult();
