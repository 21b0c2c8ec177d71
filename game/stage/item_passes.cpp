#include "game/stage/item_passes.h"

void UpdateItems() {}
void UpdateScorePopups() {}
void UpdateNotices() {}
