/*
 * Loads the pictures of a stage from three archives into one global set and releases them again.
 * CreateStagePictures finds the stage's own entries in a table of six rows, then creates the
 * pictures common to all stages. It overwrites the pointers without releasing what they held, so
 * ReleaseStagePictures has to run between two calls.
 */
#include "game/stage/stage_pictures.h"

#include "engine/graphics/font.h"
#include "engine/graphics/surface.h"
#include "engine/graphics/texture.h"

StagePictureSet StagePictures{};

namespace {

constexpr const char* kPictures = "stg3.dat";
constexpr const char* kFaces = "stg4.dat";
constexpr const char* kCutIns = "stg5.dat";

// The archive entries of one stage. Where both face names are equal, as in stage 1, the entry is
// still created once for each slot, which matches the one release each slot gets.
struct StageEntries {
  const char* background;
  const char* altBackground;
  const char* side;
  const char* enemy;
  const char* face1;
  const char* face2;
  const char* cutIn;
};
// clang-format off
constexpr StageEntries kStageEntries[6] = {
    {"bgp_01", "bgp_01d", "side01", "enemy01", "face_mi01", "face_mi01", "cutin_01"},
    {"bgp_02", "bgp_02d", "side02", "enemy02", "face_yu01", "face_yu02", "cutin_06"},
    {"bgp_03", "bgp_03d", "side03", "enemy03", "face_mm01", "face_mm01", "cutin_04"},
    {"bgp_04", "bgp_04d", "side04", "enemy04", "face_tt01", "face_tt02", "cutin_03"},
    {"bgp_05", "bgp_05d", "side05", "enemy05", "face_cr01", "face_cr01", "cutin_05"},
    {"bgp_06b", "bgp_06bd", "side06", "enemy06", "face_yk01", "face_yk01", "cutin_07"},
};
// clang-format on

VornTexture* Texture(const char* archive, const char* entry) {
  return CreateTexture(archive, entry, 1, nullptr);
}

// Takes the pointer by reference to null it, so a second release of the same slot does nothing.
template <typename T>
void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace

void CreateStagePictures(int stage, bool altBackgrounds) {
  StagePictureSet& p = StagePictures;
  // For any other stage number these slots keep what they held, which is null after a release.
  if (stage >= 1 && stage <= 6) {
    // Stages count from 1 and rows from 0: stage 3 reads row 2, "bgp_03".
    const StageEntries& e = kStageEntries[stage - 1];
    p.background =
        CreateSurface(kPictures, altBackgrounds ? e.altBackground : e.background, 1, nullptr);
    p.side = CreateSurface(kPictures, e.side, 1, nullptr);
    p.enemy = Texture(kPictures, e.enemy);
    p.bossFace[0] = Texture(kFaces, e.face1);
    p.bossFace[1] = Texture(kFaces, e.face2);
    p.cutIn = Texture(kCutIns, e.cutIn);
  }
  p.player = Texture(kPictures, "pcha");
  p.message = Texture(kPictures, "msg");
  p.shot = Texture(kPictures, "missile");
  p.effect = Texture(kPictures, "effect");
  p.window = Texture(kPictures, "window");
  p.heroFace[0] = Texture(kFaces, "face_kv01");
  p.heroFace[1] = Texture(kFaces, "face_kv02");
  p.item = Texture(kPictures, "item");
  p.misc = Texture(kPictures, "etc");
  p.formation = Texture(kPictures, "form");
  p.speech = Texture(kPictures, "speech");
  p.result = Texture(kPictures, "result");
  // Made by size, 256 by 128, and not from an archive entry.
  p.dialogueText = CreateTexture(256, 128, 1, nullptr);
  // The Japanese name of the font is a narrow string, so its bytes depend on the encoding the
  // source is compiled with.
  p.font = CreateFont("ＭＳ ゴシック", 14, 0, 1, nullptr);
}

// A picture added to the set needs its own line here, since the raw pointers free nothing by
// themselves.
void ReleaseStagePictures() {
  StagePictureSet& p = StagePictures;
  Release(p.background);
  Release(p.side);
  Release(p.enemy);
  Release(p.bossFace[0]);
  Release(p.bossFace[1]);
  Release(p.cutIn);
  Release(p.player);
  Release(p.message);
  Release(p.shot);
  Release(p.effect);
  Release(p.window);
  Release(p.heroFace[0]);
  Release(p.heroFace[1]);
  Release(p.item);
  Release(p.misc);
  Release(p.formation);
  Release(p.speech);
  Release(p.result);
  Release(p.dialogueText);
  Release(p.font);
}
