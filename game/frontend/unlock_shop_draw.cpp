// The shop's frame: background, emblem, heading, shopkeeper, points, the panel of the part under
// the cursor, the list of parts, the shopkeeper's line and the confirmation's buttons.
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/data/frontend_sheet_layout.h"
#include "game/data/part_picture_names.h"
#include "game/data/system_data.h"
#include "game/frontend/part_panel.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screen_kit.h"
#include "game/frontend/unlock_shop.h"

namespace {

constexpr uint32_t kOpaque = 0xFFFFFFFF;
constexpr uint32_t kDimmed = WhiteAt(128);

// `value` in digit cells of `width` x `height` at `top`, the units ending at x `unitsRight`.
void DrawNumber(int32_t value, int32_t unitsRight, int32_t top, int32_t width, int32_t height) {
  if (!UnlockShopDigits) return;
  struct DigitCell cells[kMaxDigits];
  const int count = LayoutDigits(value, unitsRight, width, cells);
  for (int i = 0; i < count; ++i) {
    const RECT source = DigitSource(cells[i].digit);
    const RECT place{cells[i].left, top, cells[i].left + width, top + height};
    UnlockShopDigits->Draw(&place, 0.0f, &source, kOpaque, kVornBlendNormal);
  }
}

void DrawPartName(int32_t part, const RECT& destination, uint32_t colour) {
  DrawPartNameCell(UnlockShopPartNames, part, destination, colour);
}

// The part under the cursor: its picture (reloaded when the cursor has moved to another part),
// its state's label, and for a part that is not hidden its name, for a buyable one its price.
void DrawPartPanel() {
  const int part = UnlockShopCursor;
  const ShopPartState state = UnlockShopPartStates[part];
  if (part != UnlockShopShownPart) {
    ReloadPartPicture(&UnlockShopPartPicture,
                      state == kShopHidden ? "fm_unknown" : PartPictureNames[part]);
    UnlockShopShownPart = static_cast<uint8_t>(part);
  }
  DrawSheetQuad(UnlockShopPartPicture, kPartPicture, {220, 120, 420, 320},
                WhiteAt(2 * UnlockShopPictureFade));
  switch (state) {
    case kShopBuyable:
      DrawSheetQuad(UnlockShopMenu, kShopBuyableLabel, {192, 295, 448, 345}, kOpaque);
      DrawNumber(UnlockShopPrices[part], 345, 330, 15, 25);
      break;
    case kShopOwned:
      DrawSheetQuad(UnlockShopMenu, kShopOwnedLabel, {250, 295, 390, 345}, kOpaque);
      break;
    case kShopHidden:
      DrawSheetQuad(UnlockShopMenu, kShopHiddenLabel, {250, 295, 390, 345}, kOpaque);
      break;
    default: break;
  }
  if (state != kShopHidden) DrawPartName(part, {220, 100, 420, 140}, kOpaque);
}

// One row per offered part from y 60, 18 pixels apart; the cursor bar only while browsing.
void DrawPartList() {
  int32_t y = 60;
  for (int i = 0; i < kShopPartCount; ++i) {
    const ShopPartState state = UnlockShopPartStates[i];
    if (state == kShopNotOffered) continue;
    if (UnlockShopPhase == kShopBrowsing && i == UnlockShopCursor)
      DrawSheetQuad(UnlockShopMenu, kShopCursorBar, {20, y, 140, y + 20}, kOpaque, kVornBlendAdd);
    const RECT row{30, y, 130, y + 20};
    if (state == kShopOwned)
      DrawPartName(i, row, kOpaque);
    else if (state == kShopBuyable)
      DrawPartName(i, row, kDimmed);
    else
      DrawSheetQuad(UnlockShopMenu, kShopHiddenRow, row, kDimmed);
    y += 18;
  }
}

// The chosen button is drawn 80 x 48, the other 70 x 40, about the same centres.
void DrawButtons() {
  const bool yes = UnlockShopStep == kShopYes;
  DrawSheetQuad(UnlockShopMenu, kShopYesButton,
                yes ? RECT{190, 396, 270, 444} : RECT{195, 400, 265, 440}, kOpaque);
  DrawSheetQuad(UnlockShopMenu, kShopNoButton,
                yes ? RECT{315, 400, 385, 440} : RECT{310, 396, 390, 444}, kOpaque);
}

}  // namespace

void DrawUnlockShop() {
  if (!BeginScreenDraw(false)) return;
  if (UnlockShopBackground) UnlockShopBackground->Blit(0, 0, 0, 0, 640, 480);
  DrawEmblem(UnlockShopEmblem, UnlockShopEmblemCountdown, UnlockShopEmblemAngle);
  DrawSheetQuad(UnlockShopMenu, kShopHeading, {122, 10, 378, 60}, kOpaque);
  DrawSheetQuad(UnlockShopKeeper, ShopkeeperFace(ShopkeeperFaceFor(UnlockShopMessage)),
                {375, 160, 625, 480}, kOpaque);
  DrawSheetQuad(UnlockShopMenu, kShopPointsLabel, {352, 5, 608, 55}, kOpaque);
  DrawNumber(static_cast<int32_t>(SystemData.points), 540, 45, 20, 50);
  if (UnlockShopPhase != kShopTalking) DrawPartPanel();
  DrawPartList();
  DrawSheetQuad(UnlockShopMessages, ShopMessageCell(UnlockShopMessage), {162, 351, 418, 479},
                kOpaque);
  if (UnlockShopPhase == kShopConfirming) DrawButtons();
  EndScreenDraw();
}
