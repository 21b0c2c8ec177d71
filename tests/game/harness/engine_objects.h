// The game's globals that point at engine objects (pictures, fonts, the music object) and the
// end of those objects between tests.
#pragma once

// Nulls every such global: the fades', the stage's, each built screen's and the music's, once
// the engine has released the objects (at the program's end, or in ReleaseWithDevice), so that
// no later test sees a stale pointer. A new screen adds its globals here.
void ForgetEngineObjects();

// Releases every font, surface and texture still alive, in the order of the engine's end (fonts
// first: they draw into surfaces and textures), then forgets them.
void ReleaseWithDevice();

class VornSurface;
class VornTexture;

// Whether two pictures hold the same pixels (same size, format and rows).
bool SamePicture(VornTexture* a, VornTexture* b);
bool SamePicture(VornSurface* a, VornSurface* b);
// Whether `picture` holds the pixels of entry `entry` of `archive`, loaded the way the game
// loads it (alpha format for textures, kind 1 for surfaces).
bool SamePicture(VornTexture* picture, const char* archive, const char* entry);
bool SamePicture(VornSurface* picture, const char* archive, const char* entry);
