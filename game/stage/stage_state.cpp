/*
 * Defines the stage's switches, zeroed: no end requested, both panels closed.
 */
#include "game/stage/stage_state.h"

uint8_t StageEndRequest = 0;
StageBannerState StageBanner{};
PanelState PausePanel{};
PanelState ContinuePanel{};
uint8_t ReplayPanelCloses = 0;
StageResultPanelState StageResultPanel{};
