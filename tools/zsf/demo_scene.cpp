#include "tools/zsf/demo_scene.h"

#include <initializer_list>

namespace zsfwriter {
namespace {

// Keys of one shape.
Channel Keys(int32_t shape, std::initializer_list<std::pair<float, float>> keys, int32_t pre,
             int32_t post) {
  Channel c = Linear(keys, pre, post);
  for (Key& k : c.keys) k.shape = shape;
  return c;
}

Channel Fixed(float value) { return Linear({{0, value}}); }

zagwriter::Picture Plain(uint32_t argb) {
  zagwriter::Picture p{8, 8, {}};
  for (int i = 0; i < 64; ++i)
    p.bgra.insert(p.bgra.end(),
                  {static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 8),
                   static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 24)});
  return p;
}

constexpr int32_t kRepeat = 2, kOscillate = 3;

}  // namespace

Scene DemoScene() {
  Scene s;
  s.name = "demo";
  s.firstFrame = 0;
  s.lastFrame = 120;
  s.fovA = kDemoFov;
  s.fovB = kDemoFov;
  s.aspect = kDemoAspect;
  const float boxMin[3] = {-1, 0, -1}, boxMax[3] = {1, 2, 1};
  const float riderMin[3] = {-0.5f, 0, -0.5f}, riderMax[3] = {0.5f, 1, 0.5f};
  s.models = {{"ground", {Ground(-50, -50, 50, 50, 0, 0xFFFFFFFF, "ground")}, {}},
              {"box", {Box(boxMin, boxMax, 0xFFFFFFFF, "box")}, {}},
              {"rider", {Box(riderMin, riderMax, 0xFFFFFFFF, "rider")}, {}}};

  // The camera: tension / continuity / bias in x, explicit tangents in y and z, linear heading,
  // a Bezier pitch; the loop repeats after 120.
  Item& camera = s.camera;
  camera.name = "camera";
  camera.channels[0] = Keys(0,
                            {{0, kDemoCameraAt0[0]},
                             {30, -6},
                             {60, kDemoCameraAt60[0]},
                             {90, 8},
                             {120, kDemoCameraAt0[0]}},
                            kRepeat, kRepeat);
  camera.channels[0].keys[1].p[0] = 0.3f;   // tension
  camera.channels[0].keys[3].p[2] = -0.4f;  // bias
  camera.channels[1] =
      Keys(1, {{0, kDemoCameraAt0[1]}, {60, kDemoCameraAt60[1]}, {120, kDemoCameraAt0[1]}}, kRepeat,
           kRepeat);
  camera.channels[1].keys[1].p[3] = -1;  // incoming tangent
  camera.channels[1].keys[1].p[4] = 1;   // outgoing
  camera.channels[2] = Keys(
      2, {{0, kDemoCameraAt0[2]}, {30, -25}, {60, kDemoCameraAt60[2]}, {120, kDemoCameraAt0[2]}},
      kRepeat, kRepeat);
  camera.channels[3] =
      Keys(3, {{0, 0}, {30, 4096}, {60, 0}, {90, -4096}, {120, 0}}, kRepeat, kRepeat);
  camera.channels[4] = Keys(5, {{0, 0}, {30, 1500}, {60, 0}, {120, 0}}, kRepeat, kRepeat);

  Item ground;
  ground.name = "ground";

  // The box slides in x and turns a whole turn every 120 (half a turn at 60 leaves it as it was).
  Item box;
  box.name = "box";
  box.channels[0] = Keys(0, {{0, 0}, {30, 3}, {60, 0}, {90, -3}, {120, 0}}, kRepeat, kRepeat);
  box.channels[3] = Keys(3, {{0, 0}, {120, 65536}}, kRepeat, kRepeat);

  // The rider sits on the box (its child), bobs on a Bezier curve and turns in steps, both
  // oscillating.
  Item rider;
  rider.name = "rider";
  rider.parentKind = 1;
  rider.parentNumber = 1;
  rider.channels[1] = Keys(5, {{0, 2}, {30, 2.5f}, {60, 2}}, kOscillate, kOscillate);
  rider.channels[3] =
      Keys(4, {{0, 0}, {20, 8192}, {40, 16384}, {60, 32768}}, kOscillate, kOscillate);
  for (int c = 6; c < 9; ++c) rider.channels[c] = Fixed(1);
  s.items = {ground, box, rider};
  return s;
}

zagwriter::Archive DemoSceneTextures() {
  zagwriter::Archive archive;
  archive.AddPicture("ground", Plain(kDemoGroundColour), 1);
  archive.AddPicture("box", Plain(kDemoBoxColour), 1);
  archive.AddPicture("rider", Plain(kDemoRiderColour), 1);
  return archive;
}

}  // namespace zsfwriter
