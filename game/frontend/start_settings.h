// The start-settings screen (ScreenState 5): six plain text pages that set up a run field by
// field (difficulty, control type, formation parts, sound, stage, hit detection) and then start
// stage play at once. Decide moves on, cancel goes back a page; no fades, no sounds, and its
// text is drawn after the scene has ended.
#pragma once

#include <cstdint>

class VornFont;
class VornSurface;

enum : int8_t {
  kStartDifficulty = 0,
  kStartControls = 1,
  kStartFormation = 2,
  kStartSound = 3,
  kStartStage = 4,
  kStartHits = 5,
};
constexpr int kStartPartNames = 30;
constexpr uint8_t kStartHighestPart = 20;

extern int8_t StartSettingsPage;
extern int8_t StartSettingsCursor;
extern VornSurface* StartSettingsBackground;  // "gf\_bgp_mode.bmp"
extern VornFont* StartSettingsFont;
extern const char StartSettingsPartNames[kStartPartNames][256];

void InitStartSettings();
void DrawStartSettings();
void ReleaseStartSettings();
// UpdateStartSettings, the driver, is declared with the others in screens.h.
