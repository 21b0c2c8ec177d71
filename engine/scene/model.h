// The model module: the list of every model, the per-kind name counters of the creators, and
// the settings the model class, the meshes and the picking operations share (shadow camera,
// mirror matrix and flag, texture archive). Started, stopped and restored with the graphics
// device.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"

class VornCamera;

class VornModel : public VornObject {
 public:
  // The module state; zero-filled by Initialize.
  struct State {
    uint32_t billboardCounter;
    uint32_t sphereCounter;
    uint32_t planeCounter;  // shared by both plane creators
    uint32_t cubeCounter;
    uint32_t heightFieldCounter;
    VornCamera* shadowCamera;  // one reference, owned by the module
    VornMatrix* mirrorMatrix;  // identity after Initialize
    uint32_t mirrorFlag;
    char textureArchive[256];
  };

  // Module start and stop (with the graphics device). Initialize zero-fills the state, empties
  // the list and loads the mirror matrix with identity; returns 1.
  static uint32_t Initialize();
  // Logs the banner, releases every model, then the shadow camera and the mirror matrix.
  static void Finalize();
  // Device loss and reset: every mesh of every model, models in list order, meshes in order.
  static void OnLostDeviceAll();
  static void OnResetDeviceAll();

  static VornObjectList& List();
  static State& Module();

  VornModel() = default;
  // Releases every mesh.
  ~VornModel() override;

  // Every mesh (VornMesh or derived), in creation order; a mesh's place is its mesh id. The
  // model owns them.
  VornObjectList meshes;
};
