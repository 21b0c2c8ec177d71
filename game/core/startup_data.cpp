#include "game/core/startup_data.h"

#include <cstdio>

#include "engine/core/app.h"
#include "engine/core/app_trace.h"
#include "engine/graphics/graphics.h"
#include "game/data/config.h"
#include "game/core/data_file_check.h"
#include "game/core/fade.h"
#include "game/core/run_state.h"
#include "game/core/music.h"
#include "game/core/sound_effects.h"
#include "game/data/system_data.h"
#include "game/data/ranking.h"
#include "platform/win32.h"

void InitGameData() {
  vorn_trace::Hit("InitGameData");
  LoadConfig();
  if (ConfigData.screenModeToggle) VornApp::ChangeScreenMode();
  // The device exists by now: of these two requests only the texture format still takes effect.
  if (ConfigData.use32Bit) {
    VornGraphics::SetUse32BitScreen();
    VornGraphics::SetUse32BitTexture();
  }

  InitBgm();

  RunState.altBackgrounds = ConfigData.altBackgrounds;
  RunState.hitDetection = ConfigData.playerNotHittable == 0 ? 1 : 0;
  RunState.formation[0] = 0;
  RunState.formation[1] = 1;
  RunState.formation[2] = 2;
  RunState.stageChain = 0;
  RunState.soundOn = ConfigData.soundOff == 0 ? 1 : 0;

  LoadSystemData();

  // An existing folder is fine; one that cannot be made only makes later saves fail.
  char folder[VornApp::kNameSize + 16];
  std::snprintf(folder, sizeof folder, "%s\\replay", VornApp::GetExeDirectory());
  CreateDirectoryA(folder, nullptr);
  std::snprintf(folder, sizeof folder, "%s\\screen", VornApp::GetExeDirectory());
  CreateDirectoryA(folder, nullptr);

  LoadRanking();
  LoadFadeTextures();
  LoadSoundEffects();
  CheckDataFiles();
}
