#include "game/pools/items.h"

#include "game/pools/table_rows.h"

Item Items[kItemCount]{};
ScorePopup ScorePopups[kScorePopupCount]{};
Notice Notices[kNoticeCount]{};
NoticeKind NoticeKinds[kNoticeKindCount]{};

const NoticeKind& NoticeKindRow(int kind) { return TableRowOrZero(NoticeKinds, kind); }

void ClearItems() {
  for (Item& i : Items) i.active = 0;
}

void ClearScorePopups() {
  for (ScorePopup& p : ScorePopups) p.active = 0;
}

void InitNoticeKinds() {
  for (int i = 0; i < kNoticeKindCount; ++i) NoticeKinds[i] = NoticeKindTableRow(i);
}

void SpawnItem(int16_t, int32_t, int32_t, float, float, uint8_t) {}
void DropItems(int16_t, float, float) {}
void SpawnScorePopup(uint8_t, int16_t, float, float) {}
void SpawnNotice(uint8_t, float, float, float, float) {}
