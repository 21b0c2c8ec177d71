// The per-frame passes of items, score popups and notices.
#pragma once

void UpdateItems();
void UpdateScorePopups();
void UpdateNotices();
