#include "game/stage/stage_state.h"

uint8_t StageEndRequest = 0;
StageBannerState StageBanner{};
PanelState PausePanel{};
PanelState ContinuePanel{};
StageResultPanelState StageResultPanel{};
