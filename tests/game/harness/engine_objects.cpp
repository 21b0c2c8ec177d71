/*
 * Drops the game's pointers to engine objects and compares pictures by content. ReleaseWithDevice
 * ends the objects before their pointers are nulled, while the comparisons lock both pictures and
 * match them row by row. A comparison with an archive entry loads a fresh copy, compares it and
 * releases it again.
 */
#include "game/harness/engine_objects.h"

#include <cstdint>
#include <cstring>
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
  // Nothing here releases an object; the loops go by reference or address so that the globals
  // themselves are written, not copies.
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
  // Each ending keeps its own set of pointers, so all three scenes are cleared.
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
  // Just the object pointer goes; the other fields of Bgm keep their values.
  Bgm.audio = nullptr;
}

void ReleaseWithDevice() {
  VornMedia::Finalize();
  VornFont::Finalize();
  VornSurface::Finalize();
  VornTexture::Finalize();
  ForgetEngineObjects();
}

namespace {

template <typename Picture>
bool SamePixels(Picture* a, Picture* b) {
  // Missing pictures count as different, even two nulls, and size and format must agree before the
  // bytes can be compared.
  if (!a || !b || a->GetWidth() != b->GetWidth() || a->GetHeight() != b->GetHeight() ||
      a->GetFormat() != b->GetFormat())
    return false;
  void* pa = nullptr;
  void* pb = nullptr;
  int32_t pitchA = 0, pitchB = 0;
  if (!a->Lock(&pa, &pitchA)) return false;
  if (!b->Lock(&pb, &pitchB)) {
    // The first lock succeeded, so it has to be undone before leaving.
    a->Unlock();
    return false;
  }
  bool same = pitchA == pitchB;
  // Row y starts y times the pitch into the data: with a pitch of 512, row 3 starts at byte 1536.
  // The loop ends at the first differing row.
  for (int32_t y = 0; same && y < a->GetHeight(); ++y)
    same =
        std::memcmp(static_cast<const uint8_t*>(pa) + y * pitchA,
                    static_cast<const uint8_t*>(pb) + y * pitchB, static_cast<size_t>(pitchA)) == 0;
  a->Unlock();
  b->Unlock();
  return same;
}

template <typename Picture>
bool SameAsLoaded(Picture* picture, Picture* reference) {
  const bool same = picture && SamePixels(picture, reference);
  // The reference was loaded for this comparison alone, so it is released even when picture is
  // null.
  if (reference) reference->Release();
  return same;
}

}  // namespace

bool SamePicture(VornTexture* a, VornTexture* b) { return SamePixels(a, b); }
bool SamePicture(VornSurface* a, VornSurface* b) { return SamePixels(a, b); }

bool SamePicture(VornTexture* picture, const char* archive, const char* entry) {
  return SameAsLoaded(picture, CreateTexture(archive, entry, 1, nullptr));
}

bool SamePicture(VornSurface* picture, const char* archive, const char* entry) {
  return SameAsLoaded(picture, CreateSurface(archive, entry, 1, nullptr));
}
