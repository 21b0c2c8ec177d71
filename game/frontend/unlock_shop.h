// The unlock shop (ScreenState 9), reached from the title menu: a shopkeeper greets, the list of
// formation parts shows which are owned, buyable or still hidden, and points of the progress
// file buy parts, which may reveal others. Purchases change SystemData in memory; leaving the
// shop writes "system.dat" whether or not anything was bought, and returns to the title menu.
#pragma once

#include <cstdint>

class VornSurface;
class VornTexture;

// How the shop offers a part.
enum ShopPartState : uint8_t {
  kShopNotOffered = 0,  // not listed; the cursor skips it
  kShopOwned = 1,
  kShopBuyable = 2,
  kShopHidden = 3,  // listed as a placeholder; cannot be bought yet
};

// Phases of the screen.
enum : uint8_t { kShopTalking = 0, kShopBrowsing = 1, kShopConfirming = 2, kShopBought = 3 };
// Talk steps (phase 0), and the confirmation's buttons (phase 2).
enum : uint8_t { kShopGreeting = 0, kShopSecondGreeting = 1, kShopFarewell = 10 };
enum : uint8_t { kShopYes = 0, kShopNo = 1 };
// The shopkeeper's lines: cells of "fm_select".
enum : uint8_t {
  kShopMessageGreeting = 0,
  kShopMessageSecondGreeting = 1,
  kShopMessageBrowsing = 2,
  kShopMessageConfirm = 3,
  kShopMessageBought = 6,
  kShopMessageFarewell = 7,
};

constexpr int kShopPartCount = 30;

extern ShopPartState UnlockShopPartStates[kShopPartCount];
extern int16_t UnlockShopPrices[kShopPartCount];  // of buyable and hidden parts; 0 otherwise

extern uint8_t UnlockShopPhase;
extern uint8_t UnlockShopStep;  // the talk step, or the confirmation's button
extern int8_t UnlockShopCursor;
extern uint8_t UnlockShopShownPart;  // the part whose picture is loaded
extern uint8_t UnlockShopLeave;      // 1 once the closing wipe has started
extern uint8_t UnlockShopMessage;
extern int16_t UnlockShopEmblemCountdown;
extern float UnlockShopEmblemAngle;
extern int16_t UnlockShopPictureFade;  // 0-100; the part picture's alpha is twice this

extern VornSurface* UnlockShopBackground;   // "bgp_ur"
extern VornTexture* UnlockShopMenu;         // "usa_menu"
extern VornTexture* UnlockShopDigits;       // "item"
extern VornTexture* UnlockShopPartNames;    // "form"
extern VornTexture* UnlockShopEmblem;       // "mozi_usa"
extern VornTexture* UnlockShopPartPicture;  // of "stg6.dat"
extern VornTexture* UnlockShopMessages;     // "fm_select" of "stg6.dat"
extern VornTexture* UnlockShopKeeper;       // "face_ur" of "stg4.dat"

// The parts' states and prices from SystemData's owned parts.
void ComputeUnlockShopStates();
// The shopkeeper's face (0 or 1) while message `message` shows.
int32_t ShopkeeperFaceFor(uint8_t message);

void InitUnlockShop();
void DrawUnlockShop();
void ReleaseUnlockShop();
// UpdateUnlockShop, the driver, is declared with the others in screens.h.
