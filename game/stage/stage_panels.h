// The banner wait, the end request, and the pause, continue and result panels.
#pragma once

void TickStageBanner();
void RequestStageEnd();
void UpdatePausePanel();
void UpdateContinuePanel();
void UpdateStageResult();
