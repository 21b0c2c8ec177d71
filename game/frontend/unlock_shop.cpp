/*
 * Runs the shop one frame at a time: the picture is drawn from the state the previous frame left,
 * then the keys go to the handler of the current phase, which sets up what the next frame shows.
 * Control runs from talking to browsing, on to confirming and perhaps bought, then back to
 * browsing; cancelling there returns to talking for the farewell. UnlockShopStep is shared by the
 * talk and the confirmation, so its value means something only together with UnlockShopPhase.
 * Leaving is split in two: the farewell starts the closing wipe, and a later frame releases the
 * screen once the wipe has ended.
 */
#include "game/frontend/unlock_shop.h"

#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "game/core/fade.h"
#include "game/core/input.h"
#include "game/core/music.h"
#include "game/core/run_state.h"
#include "game/core/screen_driver.h"
#include "game/data/part_picture_names.h"
#include "game/data/scrambled_file.h"
#include "game/data/system_data.h"
#include "game/frontend/part_panel.h"
#include "game/frontend/screen_frame.h"
#include "game/frontend/screen_kit.h"
#include "game/frontend/screens.h"

uint8_t UnlockShopPhase = kShopTalking;
uint8_t UnlockShopStep = kShopGreeting;
int8_t UnlockShopCursor = 0;
uint8_t UnlockShopShownPart = 0;
uint8_t UnlockShopLeave = 0;
uint8_t UnlockShopMessage = kShopMessageGreeting;
int16_t UnlockShopEmblemCountdown = 0;
float UnlockShopEmblemAngle = 0.0f;
int16_t UnlockShopPictureFade = 0;

VornSurface* UnlockShopBackground = nullptr;
VornTexture* UnlockShopMenu = nullptr;
VornTexture* UnlockShopDigits = nullptr;
VornTexture* UnlockShopPartNames = nullptr;
VornTexture* UnlockShopEmblem = nullptr;
VornTexture* UnlockShopPartPicture = nullptr;
VornTexture* UnlockShopMessages = nullptr;
VornTexture* UnlockShopKeeper = nullptr;

namespace {

// Leaves UnlockShopStep alone, so a caller entering the talk or the confirmation has to set it as
// well.
void Say(uint8_t phase, uint8_t message) {
  UnlockShopPhase = phase;
  UnlockShopMessage = message;
}

// Moves the cursor one part on (`step` 1) or back (-1), then on past the parts not offered,
// counting round from 29 to 0. Part 0 is always offered.
void MoveCursor(int step) {
  PlayMenuSe(kMenuSeCursor);
  int p = UnlockShopCursor;
  do {
    // Adding the count keeps the remainder from going negative: one back from 0 gives (0 - 1 + 30)
    // % 30 = 29.
    p = (p + step + kShopPartCount) % kShopPartCount;
  } while (UnlockShopPartStates[p] == kShopNotOffered);
  UnlockShopCursor = static_cast<int8_t>(p);
}

// Keys act only while no transition runs: not during the opening wipe, and not once the
// closing one has started (a press in the frame the wipe ends would start it again).
void UpdateTalking() {
  if (!MenuPressed(kButtonDecide) && !MenuPressed(kButtonCancel)) return;
  if (FadeMode != 0 || UnlockShopLeave) return;
  switch (UnlockShopStep) {
    case kShopGreeting:
      UnlockShopMessage = kShopMessageSecondGreeting;
      UnlockShopStep = kShopSecondGreeting;
      break;
    case kShopSecondGreeting:
      // The fade has been counting up during the greetings, so it restarts here to let the first
      // part's picture fade in.
      UnlockShopPictureFade = 0;
      Say(kShopBrowsing, kShopMessageBrowsing);
      break;
    case kShopFarewell:
      StartLeavingFade(FadeArea::kFullScreen);
      UnlockShopLeave = 1;
      break;
    default: break;
  }
}

void UpdateBrowsing() {
  if (MenuPressed(kButtonDecide) && UnlockShopPartStates[UnlockShopCursor] == kShopBuyable) {
    // The confirmation opens on No, so pressing decide twice in a row buys nothing.
    UnlockShopStep = kShopNo;
    Say(kShopConfirming, kShopMessageConfirm);
    PlayMenuSe(kMenuSeDecide);
  }
  if (MenuPressed(kButtonCancel)) {
    Say(kShopTalking, kShopMessageFarewell);
    // Without this the step left from the greeting or the confirmation, 0 or 1, would replay the
    // greetings instead of closing the shop.
    UnlockShopStep = kShopFarewell;
    PlayMenuSe(kMenuSeCancel);
  }
  if (MenuPressed(kButtonRight) || MenuPressed(kButtonDown)) MoveCursor(1);
  if (MenuPressed(kButtonLeft) || MenuPressed(kButtonUp)) MoveCursor(-1);
}

// The caller must have checked the points, because the unsigned subtraction would wrap below zero.
// The price has to be taken before the states are recomputed, which zeroes it for an owned part.
// With 700 points, buying part 4 for 500 leaves 200 and turns part 9 from hidden to buyable.
void Buy(int part) {
  SystemData.ownedParts[part] = 1;
  SystemData.points -= static_cast<uint32_t>(UnlockShopPrices[part]);
  ComputeUnlockShopStates();
  Say(kShopBought, kShopMessageBought);
  PlayMenuSe(kMenuSePurchase);
}

void BackToBrowsing() {
  Say(kShopBrowsing, kShopMessageBrowsing);
  PlayMenuSe(kMenuSeCancel);
}

void UpdateConfirming() {
  if (MenuPressed(kButtonDecide)) {
    const int part = UnlockShopCursor;
    // Points equal to the price are enough. Too few points end the same way as No, with the cancel
    // sound and no message of their own.
    if (static_cast<int32_t>(SystemData.points) >= UnlockShopPrices[part] &&
        UnlockShopStep == kShopYes)
      Buy(part);
    else
      BackToBrowsing();
  }
  if (MenuPressed(kButtonCancel)) BackToBrowsing();
  if (MenuPressed(kButtonRight)) {
    UnlockShopStep = kShopNo;
    PlayMenuSe(kMenuSeCursor);
  }
  if (MenuPressed(kButtonLeft)) {
    UnlockShopStep = kShopYes;
    PlayMenuSe(kMenuSeCursor);
  }
}

void UpdateBought() {
  if (MenuPressed(kButtonDecide) || MenuPressed(kButtonCancel))
    Say(kShopBrowsing, kShopMessageBrowsing);
}

void AdvanceAnimations() {
  UnlockShopEmblemAngle = TurnEmblem(UnlockShopEmblemAngle);
  if (UnlockShopEmblemCountdown > 0) --UnlockShopEmblemCountdown;
  // 20 frames take the fade from 0 to 100, where it stays.
  UnlockShopPictureFade = static_cast<int16_t>(UnlockShopPictureFade + 5);
  if (UnlockShopPictureFade > 100) UnlockShopPictureFade = 100;
}

}  // namespace

void InitUnlockShop() {
  UnlockShopBackground = CreateSurface("stg3.dat", "bgp_ur", 1, nullptr);
  UnlockShopMenu = CreateTexture("stg3.dat", "usa_menu", 1, nullptr);
  UnlockShopDigits = CreateTexture("stg3.dat", "item", 1, nullptr);
  UnlockShopPartNames = CreateTexture("stg3.dat", "form", 1, nullptr);
  UnlockShopEmblem = CreateTexture("stg3.dat", "mozi_usa", 1, nullptr);
  // Part 0's picture matches the cursor and UnlockShopShownPart set below; DrawPartPanel reloads
  // only when those two differ.
  UnlockShopPartPicture = CreateTexture("stg6.dat", PartPictureNames[0], 1, nullptr);
  UnlockShopMessages = CreateTexture("stg6.dat", "fm_select", 1, nullptr);
  UnlockShopKeeper = CreateTexture("stg4.dat", "face_ur", 1, nullptr);
  UnlockShopEmblemAngle = 0.0f;
  UnlockShopCursor = 0;
  UnlockShopStep = kShopGreeting;
  UnlockShopShownPart = 0;
  UnlockShopLeave = 0;
  UnlockShopEmblemCountdown = 100;
  UnlockShopMessage = kShopMessageGreeting;
  UnlockShopPhase = kShopTalking;
  ComputeUnlockShopStates();
  StartScreenFade(kFadeWipeIn, FadeArea::kPlayField);
  PlayMenuSe(kMenuSeShopBell);
}

void ReleaseUnlockShop() {
  if (UnlockShopBackground) UnlockShopBackground->Release();
  UnlockShopBackground = nullptr;
  ReleasePictures({&UnlockShopMenu, &UnlockShopDigits, &UnlockShopPartNames, &UnlockShopEmblem,
                   &UnlockShopPartPicture, &UnlockShopMessages, &UnlockShopKeeper});
  // Purchases were made in memory; a failed write keeps them there for the next save.
  WriteScrambledFile("system.dat", &SystemData, kProgressSize);
  LeaveScreen(kScreenTitle);
}

void UpdateUnlockShop() {
  if (ScreenInitPending == 1) {
    InitUnlockShop();
    // Cleared so that the pictures load once per visit, not every frame.
    ScreenInitPending = 0;
  }
  DrawUnlockShop();
  UpdateMenuInput();
  switch (UnlockShopPhase) {
    case kShopTalking: UpdateTalking(); break;
    case kShopBrowsing: UpdateBrowsing(); break;
    case kShopConfirming: UpdateConfirming(); break;
    case kShopBought: UpdateBought(); break;
    default: break;
  }
  // Comes after the drawing, so the frame that releases the pictures has already finished using
  // them.
  if (UnlockShopLeave == 1 && FadeMode == 0) ReleaseUnlockShop();
  AdvanceAnimations();
  UpdateBgm();
}
