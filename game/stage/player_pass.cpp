#include "game/stage/player_pass.h"

void UpdatePlayerPass() {}
