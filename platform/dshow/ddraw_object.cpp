// The DirectDraw object: software only, with nothing to draw on; it exists so that programs
// can hand it to the video streams.
#include "platform/ddraw.h"
#include "platform/dshow/movie_controls.h"
#include "platform/testing/media.h"

namespace platform::dshow {

// The instance is built at the first call, so it is ready even when another file's static
// initialiser gets here first.
MovieControls& Controls() {
  static MovieControls controls;
  return controls;
}

namespace {

// Each object counts itself in liveSurfaces from construction to destruction, so
// LiveMovieSurfaceCount includes it and one that is never destroyed keeps the count up.
class DirectDraw final : public ComObject<IDirectDraw> {
 public:
  DirectDraw() { Controls().liveSurfaces.fetch_add(1); }

  HRESULT STDMETHODCALLTYPE Initialize(GUID*) override {
    // A forced failure comes before the state check and leaves initialized_ as it was, so a later
    // call can still succeed.
    if (const HRESULT fail = Controls().ddrawInitialize.load(); FAILED(fail)) return fail;
    if (initialized_) return DDERR_ALREADYINITIALIZED;
    initialized_ = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD flags) override {
    // Here the state comes first: an object that is not initialised says so even while a failure
    // is forced.
    if (!initialized_) return DDERR_NOTINITIALIZED;
    if (const HRESULT fail = Controls().ddrawCooperative.load(); FAILED(fail)) return fail;
    if (flags == 0) return DDERR_INVALIDPARAMS;
    return S_OK;
  }

 protected:
  ~DirectDraw() override { Controls().liveSurfaces.fetch_sub(1); }
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectDraw ? static_cast<IDirectDraw*>(this) : nullptr;
  }

 private:
  bool initialized_ = false;
};

HRESULT CreateDirectDraw(REFIID iid, void** object) {
  // S_OK in the control means that no failure is forced. Otherwise no object is made and the
  // caller's pointer is cleared.
  if (const HRESULT fail = Controls().ddrawCreate.load(); FAILED(fail)) {
    if (object) *object = nullptr;
    return fail;
  }
  return HandOut(static_cast<IDirectDraw*>(new DirectDraw()), iid, object);
}

// The comma expression makes the registration part of a static initialiser, and the value kept is
// just true.
const bool registered = (RegisterComClass(CLSID_DirectDraw, CreateDirectDraw), true);

}  // namespace
}  // namespace platform::dshow

namespace platform::testing {

void SetMovieSurfaceFormat(D3DFORMAT format) { dshow::Controls().surfaceFormat = format; }
void FailMovieOpenFile(HRESULT result) { dshow::Controls().openFile = result; }
void FailMovieCreateSample(HRESULT result) { dshow::Controls().createSample = result; }
void FailMovieSurfaceLock(bool fail) { dshow::Controls().failSurfaceLock = fail; }
void FailDirectDraw(HRESULT create, HRESULT initialize, HRESULT cooperative) {
  dshow::Controls().ddrawCreate = create;
  dshow::Controls().ddrawInitialize = initialize;
  dshow::Controls().ddrawCooperative = cooperative;
}
int LiveMovieSurfaceCount() { return dshow::Controls().liveSurfaces.load(); }
// S_OK does not count as FAILED, so it switches a forced failure off. liveSurfaces is left alone
// because it counts objects that still exist.
void ResetMovieControls() {
  SetMovieSurfaceFormat(D3DFMT_UNKNOWN);
  FailMovieOpenFile(S_OK);
  FailMovieCreateSample(S_OK);
  FailMovieSurfaceLock(false);
  FailDirectDraw(S_OK, S_OK, S_OK);
  BoundMoviePictures(0);
}

}  // namespace platform::testing
