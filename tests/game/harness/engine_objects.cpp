#include "game/harness/engine_objects.h"

#include <initializer_list>

#include "engine/graphics/font.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"
#include "engine/media/media.h"
#include "game/core/fade.h"
#include "game/core/music.h"
#include "game/frontend/ending.h"
#include "game/frontend/form_select.h"
#include "game/frontend/logo.h"
#include "game/frontend/opening_movie.h"
#include "game/frontend/result.h"
#include "game/frontend/start_settings.h"
#include "game/frontend/title.h"
#include "game/frontend/unlock_shop.h"
#include "game/stage/stage_pictures.h"

void ForgetEngineObjects() {
  for (VornTexture*& t : FadeTextures) t = nullptr;
  StagePictures = StagePictureSet{};
  for (VornSurface*& s : LogoPictures) s = nullptr;
  TitleBackground = nullptr;
  TitleMenuPicture = nullptr;
  TitleStagePicture = nullptr;
  TitleGrassPicture = nullptr;
  TitleLogoPicture = nullptr;
  TitleFont = nullptr;
  FormSelectBackground = nullptr;
  for (VornTexture** t :
       {&FormSelectLabels, &FormSelectPartNames, &FormSelectHelpWindow, &FormSelectPartPicture,
        &FormSelectPartWindow, &FormSelectEmblem, &FormSelectSidePicture, &UnlockShopMenu,
        &UnlockShopDigits, &UnlockShopPartNames, &UnlockShopEmblem, &UnlockShopPartPicture,
        &UnlockShopMessages, &UnlockShopKeeper})
    *t = nullptr;
  UnlockShopBackground = nullptr;
  ResultBackground = nullptr;
  for (VornTexture** t : {&ResultPicture, &ResultItemPicture, &ResultNamePicture,
                          &ResultGridPicture, &ResultFormPicture, &ResultEmblemPicture})
    *t = nullptr;
  for (EndingScene* e : {&EndingAScene, &EndingBScene, &BadEndingScene}) {
    e->font = nullptr;
    e->background = nullptr;
    for (VornTexture** t :
         {&e->portraits, &e->flash, &e->boss, &e->faces[0], &e->faces[1], &e->staff})
      *t = nullptr;
  }
  OpeningBackground = nullptr;
  OpeningMovie = nullptr;
  OpeningFrame = nullptr;
  StartSettingsBackground = nullptr;
  StartSettingsFont = nullptr;
  Bgm.audio = nullptr;
}

void ReleaseWithDevice() {
  VornMedia::Finalize();
  VornFont::Finalize();
  VornSurface::Finalize();
  VornTexture::Finalize();
  ForgetEngineObjects();
}
