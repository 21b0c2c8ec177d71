// The demo scene of the demo data ("demo\\scenes\\"): a ground, a box turning as it slides to
// and fro, a smaller box riding on it, and a camera flying a loop around them, with every key
// shape and the repeat and oscillate behaviours. One time unit a frame; the loop lasts 120.
// At times 0 and 60 every item sits on a key with no pitch or heading, so pixels can be worked
// out by hand (see the scene demo of vorndemo).
#pragma once

#include <cstdint>
#include <string>

#include "tools/zag/zag_writer.h"
#include "tools/zsf/zsf_writer.h"

namespace zsfwriter {

constexpr char kDemoSceneFile[] = "demo\\scenes\\scene.zsf";
constexpr char kDemoSceneArchive[] = "demo\\scenes\\textures.dat";
// Texture colours (0xAARRGGBB), each picture one colour; vertices are white.
constexpr uint32_t kDemoGroundColour = 0xFF3C7840u;
constexpr uint32_t kDemoBoxColour = 0xFFC06020u;
constexpr uint32_t kDemoRiderColour = 0xFF2060C0u;
// Camera positions at the checked times.
constexpr float kDemoCameraAt0[3] = {0, 8, -20};
constexpr float kDemoCameraAt60[3] = {4, 4, -12};
// Vertical field of view (radians) and aspect.
constexpr float kDemoFov = 1.0471976f;
constexpr float kDemoAspect = 4.0f / 3.0f;

Scene DemoScene();
// The archive of the scene's textures: "ground", "box", "rider".
zagwriter::Archive DemoSceneTextures();

}  // namespace zsfwriter
