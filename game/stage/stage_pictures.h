// The pictures of the stage being played: created at stage start, released when it finishes.
// A picture that failed to load stays as its creator returned it; one that was never created
// (a stage number outside 1-6) is null, and the draws skip it.
#pragma once

class VornFont;
class VornSurface;
class VornTexture;

struct StagePictureSet {
  VornSurface* background;
  VornSurface* side;
  VornTexture* enemy;
  VornTexture* bossFace[2];
  VornTexture* cutIn;
  VornTexture* player;   // "pcha"
  VornTexture* message;  // "msg"
  VornTexture* shot;     // "missile"
  VornTexture* effect;
  VornTexture* window;
  VornTexture* heroFace[2];
  VornTexture* item;
  VornTexture* misc;       // "etc"
  VornTexture* formation;  // "form"
  VornTexture* speech;
  VornTexture* result;
  VornTexture* dialogueText;
  VornFont* font;
};
extern StagePictureSet StagePictures;

// Creates the stage's own pictures (stages 1-6 only), then the common ones.
void CreateStagePictures(int stage, bool altBackgrounds);
// Releases every picture that exists and nulls its pointer.
void ReleaseStagePictures();
