// The demo harness: a demo is a module with a name, its set-up, its frame and its checks. The
// runner (runner.cpp) starts the engine, calls the demo for each frame between the scene's begin
// and end, saves the last frame, runs the demo's checks, and after the engine's shutdown checks
// the log and the device's live resources.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorndemo {

// What a check found wrong, one line per problem; empty when all is well.
using Problems = std::vector<std::string>;

struct Demo {
  const char* name;
  // The colour each frame is cleared to before the demo draws.
  uint32_t clear;
  // Creates the demo's engine objects once the modules are up. False with a reason on failure.
  bool (*setup)(std::string* error);
  // Queues and draws frame `frame` (from 0) between BeginScene/Clear and EndScene.
  void (*frame)(int frame);
  // Checks the last drawn frame (the back buffer, still there after Present).
  void (*check)(Problems* problems);
  // Releases the demo's engine objects.
  void (*teardown)();
};

// Every demo.
const std::vector<Demo>& Demos();

// A pixel of the back buffer as 0x00RRGGBB (0 when it cannot be read).
uint32_t BackBufferPixel(int32_t x, int32_t y);
// Channel tolerance of pixel comparisons: 0 on a 32-bit back buffer, the quantisation step of
// 16-bit ones.
int ChannelTolerance();
// Adds a problem when the pixel differs from the expected colour by more than the tolerance.
void ExpectPixel(Problems* problems, const char* name, int32_t x, int32_t y, uint32_t expected);

// The pixel a world point lands on through the current camera (floored).
void Project(float x, float y, float z, int32_t* px, int32_t* py);

// A file of the demo data ("demo\\sheet.bmp") in the engine's spelling, from the folder given
// with --data (default: the executable's).
std::string DataFile(const char* name);

// A pseudo-random but fixed value in [0, 1) for item i and salt (scattering demo objects).
float Hash(uint32_t i, uint32_t salt);

// The module of each demo.
Demo SpritesDemo();
Demo TextDemo();
Demo ParticlesDemo();
Demo SheetsDemo();
Demo TextFxDemo();
Demo SceneDemo();
Demo MeshesDemo();
Demo ModelsDemo();
Demo TerrainDemo();
Demo SkinDemo();

}  // namespace vorndemo
