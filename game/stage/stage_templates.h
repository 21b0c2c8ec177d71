// The enemy-template table of the stage being played.
#pragma once

#include "game/data/enemy_template.h"

// Fills the table from the text form of the current RunState stage (see ReadStageTextTables).
void LoadStageTextTables();
