/*
 * Hands the run's current stage number to ReadStageTextTables.
 */
#include "game/stage/stage_templates.h"

#include "game/core/run_state.h"

void LoadStageTextTables() { ReadStageTextTables(RunState.stage); }
