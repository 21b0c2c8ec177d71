// Items, score popups and notices.
#pragma once

#include <cstdint>

#include "game/data/notice_kind_table.h"
#include "game/pools/slot_search.h"

enum : uint8_t { kItemFalling = 0, kItemHoming = 1, kItemPopping = 3 };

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

// Items are freed by their update pass, by the collisions' pickups and by ClearItems; popups
// and notices by their update passes and clears. A take-only sweep may span any other stretch.
extern SlotSearch ItemSlots;
extern SlotSearch ScorePopupSlots;
extern SlotSearch NoticeSlots;

const NoticeKind& NoticeKindRow(int kind);

void ClearItems();
void ClearScorePopups();
void InitNoticeKinds();

// Item i of a fan of n, launched up the screen and spread 6 degrees apart around straight up
// (speed 8 for kind 1, 4 for the others). Takes one random number (its frame).
void SpawnItem(int16_t kind, int32_t i, int32_t n, float x, float y, uint8_t state);
// An item that pops up from (x, y) at 2 pixels a frame and homes once it falls: what a bullet
// becomes. Taken from the first free slot, or slot `whenFull` when every item is live; returns
// the slot. Takes one random number (its frame).
int32_t SpawnPoppingItem(uint8_t kind, float x, float y, float gravity, int32_t whenFull = 0);
// A drop worth `value` (doubled during the bomb): value / 100 large items, then value % 100
// small ones, each group one fan, all popping.
void DropItems(int16_t value, float x, float y);
void SpawnScorePopup(uint8_t kind, int16_t value, float x, float y);
// Nothing in stage practice.
void SpawnNotice(uint8_t kind, float x, float y, float vx, float vy);
