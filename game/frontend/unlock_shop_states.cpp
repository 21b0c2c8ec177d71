// Which parts the shop offers, at what price, and what reveals the hidden ones.
#include "game/data/system_data.h"
#include "game/frontend/unlock_shop.h"

ShopPartState UnlockShopPartStates[kShopPartCount] = {};
int16_t UnlockShopPrices[kShopPartCount] = {};

namespace {

// A part that is sold: its price and what makes it buyable while it is not owned (`after`
// owned, or none when -1, and at least `ownedAtLeast` parts owned).
struct ShopRule {
  uint8_t part;
  int16_t price;
  int8_t after;
  uint8_t ownedAtLeast;
};

// clang-format off
constexpr ShopRule kShopRules[] = {
    {2, 500, -1, 0},    {4, 500, -1, 0},    {6, 500, -1, 0},    {7, 800, -1, 0},
    {9, 800, 4, 0},     {10, 800, -1, 8},   {11, 800, 6, 0},    {12, 1000, 9, 0},
    {13, 1000, -1, 0},  {14, 1000, -1, 0},  {15, 2000, 13, 10}, {16, 1500, 14, 0},
    {17, 2000, 2, 12},  {19, 1000, 7, 0},   {20, 1500, 14, 0},  {23, 100, -1, 20},
};
// clang-format on

// Owned from the start, whatever the progress file holds for them.
constexpr uint8_t kFirstParts[] = {0, 1, 3, 5, 8};

}  // namespace

int32_t ShopkeeperFaceFor(uint8_t message) {
  return message == kShopMessageGreeting || message == kShopMessageBought ||
                 message == kShopMessageFarewell
             ? 1
             : 0;
}

void ComputeUnlockShopStates() {
  // Every byte equal to 1 counts, also of parts the shop never offers.
  int owned = 0;
  for (int p = 0; p < kShopPartCount; ++p) {
    UnlockShopPartStates[p] = kShopNotOffered;
    UnlockShopPrices[p] = 0;
    owned += SystemData.ownedParts[p] == 1;
  }
  for (uint8_t p : kFirstParts) UnlockShopPartStates[p] = kShopOwned;
  for (const ShopRule& r : kShopRules) {
    if (SystemData.ownedParts[r.part] != 0) {
      UnlockShopPartStates[r.part] = kShopOwned;
      continue;
    }
    const bool revealed =
        (r.after < 0 || SystemData.ownedParts[r.after] != 0) && owned >= r.ownedAtLeast;
    UnlockShopPartStates[r.part] = revealed ? kShopBuyable : kShopHidden;
    UnlockShopPrices[r.part] = r.price;
  }
}
