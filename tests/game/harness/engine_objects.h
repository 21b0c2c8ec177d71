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
