// One 640 x 480 frame that shows an object of every sprite, text and 3D module of the engine,
// each in its own cell of a 4 x 4 grid of 160 x 120 cells, with one pixel per cell whose colour
// follows by hand from what was drawn there. Shared by the whole-program test and the frame
// benchmark; it runs inside a started engine (graphics option, 32-bit back buffer and textures).
#pragma once

#include <string>
#include <vector>

namespace together {

// What a check found wrong, one line per problem; empty when all is well.
using Problems = std::vector<std::string>;

// Creates every object; the demo data is read from `dataFolder` (a disk path). False with a
// reason when something could not be made.
bool Setup(const std::string& dataFolder, std::string* error);

// BeginScene, Clear, every module's drawing, EndScene, then the writes through the lock
// target. Present is the caller's.
void DrawFrame();

// The checked pixels of the last frame (the back buffer before Present) and the value the
// lock target wrote into its texture, read back.
Problems Check();

// Releases every object Setup made (also after a failed Setup).
void Teardown();

// The engine's banners of the modules shown, in the order the start and the stop write them.
const std::vector<std::string>& ExpectedBanners();

}  // namespace together
