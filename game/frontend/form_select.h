// Formation select (ScreenState 4), between the title menu and a run: on three levels the
// player picks the control layout, one of the three saved formations of the progress file and
// the three owned parts of that formation. Leaving with a choice starts the run, saves the
// choice and goes on to the opening movie (story game) or stage play (practice); cancel on the
// first level returns to the title menu without saving.
#pragma once

#include <cstdint>

class VornSurface;
class VornTexture;

// Levels (the cursor's page), and kMenuLeaving while the closing wipe runs.
enum : int8_t { kFormSelectLayout = 0, kFormSelectFormation = 1, kFormSelectSlots = 2 };
// The choice the release acts on.
enum : uint8_t { kFormSelectChosen = 0, kFormSelectCancelled = 9 };

extern int8_t FormSelectLevel;
extern uint8_t FormSelectChoice;
extern uint8_t FormSelectFormation;    // the saved formation taken at level 1
extern int8_t FormSelectCursor;        // the lit row of the current level
extern uint8_t FormSelectShownPart;    // the part whose picture and window are loaded
extern int16_t FormSelectPictureFade;  // 0-100; the part picture's alpha is twice this
extern int16_t FormSelectEmblemCountdown;
extern float FormSelectEmblemAngle;
extern int32_t FormSelectScroll;  // background offset, 0-640

extern VornSurface* FormSelectBackground;   // "bgp_fm"
extern VornTexture* FormSelectLabels;       // "formselect"
extern VornTexture* FormSelectPartNames;    // "form"
extern VornTexture* FormSelectHelpWindow;   // "fsel_win"
extern VornTexture* FormSelectPartPicture;  // of "stg6.dat"
extern VornTexture* FormSelectPartWindow;   // of "stg6.dat"
extern VornTexture* FormSelectEmblem;       // "mozi_form"
extern VornTexture* FormSelectSidePicture;  // "fsel_kv"

void InitFormSelect();
void DrawFormSelect();
void ReleaseFormSelect();
// The part a level-2 slot holding `part` turns to, one step on (`step` 1) or back (-1): the
// nearest owned part with a formation row (0-23), counting round once; `part` itself when no
// other is owned.
uint8_t NextOwnedPart(uint8_t part, int step);
// UpdateFormSelect, the driver, is declared with the others in screens.h.
