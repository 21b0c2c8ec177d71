// The logo screen (ScreenState 3), the program's first: two full-screen logos, each faded in
// from black and held for 100 counted frames; the first fades out to black, the second leaves
// with the tile wipe to the title menu. Decide cuts either short.
#pragma once

#include <cstdint>

class VornSurface;

enum : uint8_t { kLogoFirst = 0, kLogoSecond = 1, kLogoLeaving = 99 };
constexpr int16_t kLogoStandFrames = 100;

extern uint8_t LogoPage;              // kLogoFirst, kLogoSecond or kLogoLeaving
extern int16_t LogoCounter;           // frames the current logo has stood while no fade ran
extern VornSurface* LogoPictures[2];  // "rogo" and "rogo2" of "stg3.dat"

void InitLogo();
// Decodes the two logo pictures ahead (any thread), for InitLogo to find them decoded.
void PrefetchLogoPictures();
void DrawLogo();
void ReleaseLogo();
// UpdateLogo, the driver, is declared with the others in screens.h.
