// The opening movie (ScreenState 15), between formation select and a story game's first stage:
// "se\op.avi" played once and stretched over the whole screen above "bgp_fm". Decide, or the
// movie's end, starts stage play in the same frame; there is no fade of its own.
#pragma once

#include <cstdint>

class VornMedia;
class VornSurface;
class VornTexture;

extern VornSurface* OpeningBackground;  // "bgp_fm"
extern VornMedia* OpeningMovie;
extern VornTexture* OpeningFrame;   // the movie's frame texture, a reference of our own
extern uint32_t OpeningMovieEnded;  // what the last UpdateFrame said
extern uint8_t OpeningLeave;

void InitOpeningMovie();
void DrawOpeningMovie();
void ReleaseOpeningMovie();
// UpdateOpeningMovie, the driver, is declared with the others in screens.h.
