/*
 * Owns the pools of items, score popups and notices and fills their records. Each spawn function
 * gets its slot from FreeRecord, which falls back to a live record when the pool is full, so
 * spawning never fails but may replace something. DropItems splits a value into fans of SpawnItem
 * calls.
 */
#include "game/pools/items.h"

#include <cmath>
#include <cstring>

#include "game/core/game_math.h"
#include "game/core/run_state.h"
#include "game/pools/player.h"
#include "game/pools/table_rows.h"

Item Items[kItemCount]{};
ScorePopup ScorePopups[kScorePopupCount]{};
Notice Notices[kNoticeCount]{};
NoticeKind NoticeKinds[kNoticeKindCount]{};
SlotSearch ItemSlots;
SlotSearch ScorePopupSlots;
SlotSearch NoticeSlots;

const NoticeKind& NoticeKindRow(int kind) { return TableRowOrZero(NoticeKinds, kind); }

void ClearItems() {
  for (Item& i : Items) i.active = 0;
  ItemSlots.Freed(0);
}

void ClearScorePopups() {
  for (ScorePopup& p : ScorePopups) p.active = 0;
  ScorePopupSlots.Freed(0);
}

void InitNoticeKinds() {
  for (int i = 0; i < kNoticeKindCount; ++i) NoticeKinds[i] = NoticeKindTableRow(i);
}

namespace {

// The first record whose active byte is 0, or `whenFull` when every record is live.
template <typename Record, int N>
Record& FreeRecord(Record (&pool)[N], SlotSearch& search, int whenFull = 0) {
  // The search must be the one belonging to this pool, since each SlotSearch is told only of its
  // own pool's freed slots.
  const int i = search.Find(pool, 0, N);
  if (i >= 0) return pool[i];
  // A fallback index outside the pool becomes slot 0, so the reference always lies inside the
  // array.
  return pool[whenFull >= 0 && whenFull < N ? whenFull : 0];
}

}  // namespace

void SpawnItem(int16_t kind, int32_t i, int32_t n, float x, float y, uint8_t state) {
  Item& it = FreeRecord(Items, ItemSlots);
  it.active = 1;
  it.kind = static_cast<uint8_t>(kind);
  it.x = x;
  it.y = y;
  it.angle = 0;
  it.state = state;
  it.frame = static_cast<int16_t>(GetRandomRange(0, 50));
  // The 89 centres the fan on 270 degrees: with n = 3 the items leave at 276, 270 and 264.
  const float d = DegToRad((n - 2 * i + 89) * 3);
  const float speed = kind == 1 ? 8.0f : 4.0f;
  it.vx = std::cos(d) * speed;
  it.vy = std::sin(d) * speed;
  it.gravity = 0.2f;
}

int32_t SpawnPoppingItem(uint8_t kind, float x, float y, float gravity, int32_t whenFull) {
  Item& it = FreeRecord(Items, ItemSlots, whenFull);
  it.active = 1;
  it.kind = kind;
  it.x = x;
  it.y = y;
  it.vx = 0.0f;
  it.vy = -2.0f;
  it.gravity = gravity;
  it.angle = 0;
  it.state = kItemPopping;
  it.frame = static_cast<int16_t>(GetRandomRange(0, 50));
  // The index tells the caller which slot was taken, so it can be passed back as the next
  // whenFull.
  return static_cast<int32_t>(&it - Items);
}

void DropItems(int16_t value, float x, float y) {
  // A value of 250 gives 2 large and 50 small items. During the bomb it becomes 500, which gives 5
  // large and no small ones, so doubling can lower the number of items.
  const int32_t v = PlayerState.gaugeState == kGaugeBomb ? 2 * value : value;
  const int32_t large = v / 100, small = v % 100;
  for (int32_t i = 0; i < large; ++i) SpawnItem(3, i, large, x, y, kItemPopping);
  for (int32_t i = 0; i < small; ++i) SpawnItem(1, i, small, x, y, kItemPopping);
}

void SpawnScorePopup(uint8_t kind, int16_t value, float x, float y) {
  ScorePopup& p = FreeRecord(ScorePopups, ScorePopupSlots);
  // Cleared, then field by field: a copy from a temporary would bring the temporary's padding
  // bytes (whatever its stack held) into the pool, and the per-frame state hash reads them.
  std::memset(&p, 0, sizeof p);
  p.active = 1;
  p.kind = kind;
  p.x = x;
  p.y = y;
  p.value = value;
}

void SpawnNotice(uint8_t kind, float x, float y, float vx, float vy) {
  // Returns before a slot is looked up, so the pool and its search stay unchanged.
  if (RunState.gameMode == 1) return;
  Notice& n = FreeRecord(Notices, NoticeSlots);
  std::memset(&n, 0, sizeof n);  // as for the popups
  n.active = 1;
  n.kind = kind;
  n.x = x;
  n.y = y;
  n.vx = vx;
  n.vy = vy;
}
