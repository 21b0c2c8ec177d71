// Items, score popups and notices.
#pragma once

#include <cstdint>

#include "game/data/notice_kind_table.h"

struct Item {
  uint8_t active;
  uint8_t kind;   // 1 small, 2 medium, 3 large
  uint8_t state;  // 0 falls, 1 homes in on the ship, 3 pops up first
  int16_t frame;
  float x, y;
  float vx, vy;
  float gravity;
  int16_t angle;  // degrees
};
constexpr int kItemCount = 600;
extern Item Items[kItemCount];

struct ScorePopup {
  uint8_t active;
  uint8_t kind;
  int16_t t;
  float x, y;
  int16_t value;
};
constexpr int kScorePopupCount = 600;
extern ScorePopup ScorePopups[kScorePopupCount];

struct Notice {
  uint8_t active;
  uint8_t kind;
  int32_t t;
  float x, y;
  float vx, vy;
};
constexpr int kNoticeCount = 20;
extern Notice Notices[kNoticeCount];
extern NoticeKind NoticeKinds[kNoticeKindCount];

const NoticeKind& NoticeKindRow(int kind);

void ClearItems();
void ClearScorePopups();
void InitNoticeKinds();

void SpawnItem(int16_t kind, int32_t i, int32_t n, float x, float y, uint8_t state);
void DropItems(int16_t value, float x, float y);
void SpawnScorePopup(uint8_t kind, int16_t value, float x, float y);
void SpawnNotice(uint8_t kind, float x, float y, float vx, float vy);
