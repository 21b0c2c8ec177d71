// The three endings (ScreenState 12 ending A, 13 ending B, 14 the bad ending): one scene with
// three sets of parameters. The dialogue runs record by record over "ed_bgp01" with portraits
// (cancel held runs it five times as fast), ending A with the credits rolling along the bottom;
// then the closing picture comes up through a fading flash, and once the flash is gone decide
// or cancel leaves through the tile wipe for the result screen.
#pragma once

#include <cstdint>

class VornFont;
class VornSurface;
class VornTexture;

struct EndingLine {
  char text[3][256];  // Shift-JIS, each NUL-terminated; "" where not used
  uint8_t pose;
  uint8_t bossHalf;
  uint8_t face;
};

struct StaffRollEntry {
  uint8_t id;          // cell of "staff"
  int32_t startFrame;  // textTimer at which it enters at the right edge; kStaffRollFree: never
  int32_t yOffset;
};
constexpr int kStaffRollSlots = 50;
constexpr int32_t kStaffRollFree = 10000;
constexpr int32_t kStaffRollSpan = 1800;  // timer steps from the right edge off the left one

// What one ending keeps from its init to its release.
struct EndingScene {
  uint8_t textDone;    // 0 dialogue, 1 closing picture
  int32_t textTimer;   // the record shown is textTimer / frames per record
  int32_t flashLevel;  // alpha of the flash over the closing picture
  uint8_t leaving;     // the leaving fade has started
  VornFont* font;
  VornSurface* background;  // "ed_bgp01", after the swap the closing picture
  VornTexture* portraits;
  VornTexture* flash;
  // Ending A only.
  VornTexture* boss;
  VornTexture* faces[2];  // "ed_mr01", "ed_mr02"
  VornTexture* staff;
};

extern EndingScene EndingAScene;
extern EndingScene EndingBScene;
extern EndingScene BadEndingScene;
extern EndingLine EndingALines[55];
extern EndingLine EndingBLines[12];
extern EndingLine BadEndingLines[10];
extern StaffRollEntry StaffRoll[kStaffRollSlots];

void InitEndingA();
void DrawEndingA();
void DrawEndingAFade();
void ReleaseEndingA();
void InitEndingB();
void DrawEndingB();
void DrawEndingBFade();
void ReleaseEndingB();
void InitBadEnding();
void DrawBadEnding();
void DrawBadEndingFade();
void ReleaseBadEnding();
// The drivers are declared with the others in screens.h.
