// Scenes read from ZSF files: mesh layers of the file's models, their textures, a camera item
// and items that place the models, each animated by nine key channels. Once a frame the owner
// calls Update with a time (the item matrices, the view from the camera item, the current view
// and projection, culling) and then DrawLayer, which sends every visible item's layer through
// the module's one vertex shader. Layers keep system-memory copies of their geometry and refill
// their buffers from them after a device loss.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "engine/scene/scene_item.h"
#include "platform/d3d8.h"

class VornTexture;
class VornScene;

// Reads a ZSF file (relative to the executable's folder) into a new scene on the scene list;
// textures come from the ZAG archive textureArchive (null or empty: none). Never fails as a
// call: problems go to the log and the scene is returned as far as it was built; null only
// when the scene object itself cannot be allocated.
VornScene* LoadScene(const char* fileName, const char* textureArchive);

class VornSceneSurface : public VornObject {
 public:
  uint32_t twoSided = 0;
  uint32_t zWrite = 1;
  uint32_t zTest = 1;
  VornTexture* texture = nullptr;  // not owned
  int32_t firstIndex = 0;
  int32_t indexCount = 0;
};

class VornSceneTexture : public VornObject {
 public:
  ~VornSceneTexture() override;
  VornTexture* texture = nullptr;  // one reference
  char name[64] = {};
};

class VornSceneLayer : public VornObject {
 public:
  ~VornSceneLayer() override;
  // (Re)creates both buffers and fills them from the copies; a failed creation or lock leaves
  // that buffer null or unfilled.
  void RestoreBuffers();
  void ReleaseBuffers();

  char modelName[64] = {};
  VornObjectList surfaces;
  IDirect3DVertexBuffer8* vertexBuffer = nullptr;
  IDirect3DIndexBuffer8* indexBuffer = nullptr;
  void* vertexCopy = nullptr;  // whole committed pages
  void* indexCopy = nullptr;
  float boxMin[3] = {};
  float boxMax[3] = {};
  uint32_t stride = 24;
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
};

class VornScene : public VornObject {
 public:
  static constexpr uint32_t kNoShader = 0xFFFFFFFFu;

  // Module start and stop (with the graphics device).
  static uint32_t Initialize();
  static void Finalize();
  // Device loss: every layer drops its buffers (before the reset).
  static void OnLostDeviceAll();
  // After a successful device reset: every layer rebuilds its buffers from its copies.
  static void OnResetDeviceAll();
  static VornObjectList& List();
  // The module's vertex shader handle (kNoShader when it did not assemble) and its source.
  static uint32_t GetShaderHandle();
  static const char* GetShaderSource();

  VornScene();
  ~VornScene() override;

  // Evaluates the items at the time, builds the view from the camera item, makes view and
  // projection the current ones and culls every item. A scene without a camera item (its file
  // stopped before the scene part) does nothing.
  void Update(float time);
  // Draws every visible item as the last Update left it. Nothing without a camera item or a
  // shader; layers without buffers (between a loss and a reset) are skipped.
  void DrawLayer();
  void SetNearFar(float nearZ, float farZ);
  void SetColor(float alpha, float red, float green, float blue);
  int32_t GetFirstFrame() const { return firstFrame; }
  int32_t GetLastFrame() const { return lastFrame; }
  int32_t GetFrameParam() const { return frameValueB; }
  // Kind 3: the camera item; otherwise the item at that position (null when negative or past
  // the end).
  VornSceneItem* GetItem(int32_t parentKind, int32_t parentNumber);
  // The scene's texture of that archive entry, loaded on first request.
  VornTexture* GetTexture(const char* name);
  VornSceneLayer* FindLayer(const char* modelName);
  void ReleaseLayerBuffers();
  void RestoreLayerBuffers();
  // Resolves every parent from its kind and number and breaks parent cycles.
  void LinkParents();

  VornObjectList layers;
  VornObjectList textures;
  VornSceneItem* cameraItem = nullptr;
  VornMatrix projection;
  VornMatrix view;
  VornObjectList items;
  int32_t firstFrame = 0, lastFrame = 0;
  int32_t frameValueB = 0, frameValueA = 0;
  float fovA = 0.0f, fovB = 0.0f;
  float aspect = 0.0f;
  char textureArchive[64] = {};
  char name[64] = {};
  float nearZ = 1.0f, farZ = 10000.0f;
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // red, green, blue, alpha: constant c4

 private:
  void BuildProjection();
  // Walks up from the item: at most the scene's item count plus the camera item.
  int32_t ChainLimit() const { return static_cast<int32_t>(items.GetCount()) + 1; }
};
