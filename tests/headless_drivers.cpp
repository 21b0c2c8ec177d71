// Linked into the platform's and the engine's test programs: before main, the display and
// audio drivers default to the dummy ones (a driver already chosen in the environment stays),
// so a program run by hand behaves as under CTest.
#include <cstdlib>

namespace {

const bool kChosen = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();

}  // namespace
