// Test controls of the movie streams and the DirectDraw object. Production code never calls
// these.
#pragma once

#include "platform/d3d8types.h"
#include "platform/win32_types.h"

namespace platform::testing {

// The pixel format of the surfaces that video samples create: D3DFMT_X8R8G8B8, D3DFMT_R5G6B5
// or D3DFMT_X1R5G5B5; D3DFMT_UNKNOWN (the default) follows the display (the full-screen
// device's mode while there is one, else the desktop's).
void SetMovieSurfaceFormat(D3DFORMAT format);

// Makes the next OpenFile / CreateSample calls fail with `result` until called again with S_OK.
void FailMovieOpenFile(HRESULT result);
void FailMovieCreateSample(HRESULT result);

// While set, locks of video sample surfaces fail (DDERR_SURFACEBUSY).
void FailMovieSurfaceLock(bool fail);

// The DirectDraw object: CoCreateInstance(CLSID_DirectDraw), IDirectDraw::Initialize and
// SetCooperativeLevel fail with these results (S_OK: not at all) until called again.
void FailDirectDraw(HRESULT create, HRESULT initialize, HRESULT cooperative);

// Holds the sides of movie pictures to `side` pixels, below the movie reader's own bound
// (MovieTrack::kMaxSide), with the same checks; 0 (or a side not below it) restores that bound.
void BoundMoviePictures(int side);

// Surfaces of video samples and DirectDraw objects alive now.
int LiveMovieSurfaceCount();

// Forgets every setting above.
void ResetMovieControls();

}  // namespace platform::testing
