// The model module: the list of every model, the per-kind name counters of the creators, and
// the settings the model class, the meshes and the picking operations share (shadow camera,
// mirror matrix and flag, texture archive). Started, stopped and restored with the graphics
// device.
#pragma once

#include <cstdint>

#include "engine/core/matrix.h"
#include "engine/core/object.h"
#include "engine/core/system.h"
#include "engine/core/vector.h"

class VornCamera;
class VornFrame;
class VornMesh;
struct IDirectXFileData;
struct IDirectXFileEnumObject;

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

  // Identity world, the initial pose, empty lists; not linked into the module's list.
  VornModel();
  // Releases frames, meshes, animations and quadtree nodes, the attached model and the drawn
  // table, and logs the release line.
  ~VornModel() override;

  // X-file loading (model_xfile*.cpp). Each appends to the model's lists; the data objects are
  // neither kept nor released. Nested loads get no callback.
  virtual void LoadXFile(IDirectXFileEnumObject* objects, VornProgressCallback callback);
  virtual void LoadFrameTransform(IDirectXFileData* data, VornFrame* frame,
                                  VornProgressCallback callback);
  virtual void LoadFrame(IDirectXFileData* data, VornFrame* parent, VornProgressCallback callback);
  virtual void LoadMesh(IDirectXFileData* data, VornFrame* frame, VornProgressCallback callback);
  virtual void LoadAnimationSet(IDirectXFileData* data, VornProgressCallback callback);
  virtual void LoadAnimation(IDirectXFileData* data, VornProgressCallback callback);

  // Animated and combined matrices of every frame at the time.
  virtual void UpdateFrames(float time);
  virtual void GetPosition(VornVector* out);
  // The position through the current view (no division by w).
  virtual void GetViewPosition(VornVector* out);
  // Screen x, y and depth of the position; 0 (nothing written) unless 0 <= depth < 1.
  virtual int32_t GetScreenPosition(float out[3], float* outW);
  virtual void ResetPose();
  // The transform update with a ready world matrix (animation time 0).
  virtual void SetMatrix(const VornMatrix* matrix);
  // The transform update from the pose.
  virtual void UpdateMatrix(float time);
  virtual void Yaw(int32_t angle);
  virtual void Pitch(int32_t angle);
  virtual void Roll(int32_t angle);
  // Turn the axes about the model's own right, up or front axis (65,536 a turn).
  virtual void RotateX(int32_t angle);
  virtual void RotateY(int32_t angle);
  virtual void RotateZ(int32_t angle);
  virtual void SetPosition(float x, float y, float z);
  virtual void SetScale(float x, float y, float z);
  // Axes toward the target (up may be null: (0, 1, 0)), then the position. A target on the
  // position keeps the axes.
  virtual void LookAt(const VornVector* position, const VornVector* target, const VornVector* up);
  virtual void SetAxes(const VornVector* front, const VornVector* up, const VornVector* right);
  virtual void SetFront(const VornVector* direction);
  virtual void SetRight(const VornVector* direction);
  virtual void SetUp(const VornVector* direction);
  // Rows 1 to 3 become right, up and front, row 4 the position.
  virtual void SetRotationMatrix(const VornMatrix* matrix);
  virtual void SetRotationQuaternion(float x, float y, float z, float w);
  virtual int32_t GetPitch();
  virtual int32_t GetYaw();
  virtual int32_t GetRoll();
  virtual void GetFront(VornVector* out);
  virtual void GetRight(VornVector* out);
  virtual void GetUp(VornVector* out);
  virtual int32_t GetMeshCount();
  virtual void Render();
  // Render with every mesh's world multiplied by the module's mirror matrix.
  virtual void RenderMirror();
  virtual void DrawBoundingBox(uint32_t colour);
  // 1 the first time: every mesh drops its materials and device buffers and is hidden; then 0.
  virtual int32_t ReleaseRenderData();
  // 1 when other (whose render data is released, and not this model) now follows this model.
  virtual int32_t AttachModel(VornModel* other);
  // The operations below ignore an id or index outside the lists (outputs untouched).
  virtual void GetMeshMatrix(uint32_t meshId, VornMatrix* out);
  virtual void DrawMeshWithMatrix(uint32_t meshId, const VornMatrix* matrix);
  virtual void DrawMeshLikeMesh(uint32_t meshId, VornModel* other, uint32_t otherMeshId);
  virtual void DrawMeshAtFrame(uint32_t meshId, VornModel* other, uint32_t frameIndex);
  // Index of the first frame or mesh of that name (case-sensitive), or -1.
  virtual int32_t FindFrame(const char* name);
  virtual int32_t FindMesh(const char* name);
  // The animated local matrix of one frame at the time; nothing is stored in the frame.
  virtual void GetFrameMatrix(VornMatrix* out, uint32_t frameIndex, float time);

  VornFrame* rootFrame = nullptr;
  VornMatrix world;
  VornVector front{0.0f, 0.0f, 1.0f};
  VornVector up{0.0f, 1.0f, 0.0f};
  VornVector right{1.0f, 0.0f, 0.0f};
  VornVector position{0.0f, 0.0f, 0.0f};
  VornVector scale{1.0f, 1.0f, 1.0f};
  // Every frame, in creation order (parents before children); the model owns them.
  VornObjectList frames;
  // Every mesh (VornMesh or derived), in creation order; a mesh's place is its mesh id. The
  // model owns them.
  VornObjectList meshes;
  VornObjectList animations;
  VornObjectList quadNodes;
  uint32_t faceCamera = 0;
  uint32_t gridSize = 0;
  uint32_t drawnCount = 0;
  uint32_t gridRowVertices = 0;
  float blockWidth = 0.0f, blockDepth = 0.0f;
  float fieldWidth = 0.0f, fieldDepth = 0.0f;
  float sampleSpacingX = 0.0f, sampleSpacingZ = 0.0f;
  float heightScale = 0.0f;
  uint32_t* drawnTable = nullptr;  // gridSize x gridSize flags, allocated with VirtualAlloc
  uint32_t renderDataReleased = 0;
  VornModel* attached = nullptr;  // one reference

 private:
  // Steps shared by UpdateMatrix and SetMatrix after world is set.
  void FinishTransform(float time);
  // With faceCamera set: turn the front axis toward the current camera position.
  void FaceCamera();
  void Draw(uint32_t mirror);
  // The mesh's world-space box corners and planes from its world matrix.
  static void PlaceMeshBox(VornMesh* mesh);
  VornMesh* MeshAt(uint32_t meshId) const;
};

// Built-in shapes. Each creator lists a new model with one root frame, one plain mesh and one
// material, logs its creation and summary (or error) line and returns the model. The callback
// (may be null) is called with 0 between the steps.
// Camera-facing quad of w x h in the plane z = 0.
VornModel* CreateModel(float width, float height, VornProgressCallback callback);
// Vertex grids of columns x rows vertices in the plane z = 0 (facing -z) or y = 0 (facing +y);
// the texture coordinates are scaled by textureScale about the centre.
VornModel* CreateModel(float width, float height, int32_t columns, int32_t rows, float textureScale,
                       VornProgressCallback callback);
VornModel* CreateModelPlaneXZ(float width, float depth, int32_t columns, int32_t rows,
                              float textureScale, VornProgressCallback callback);
// Box centred on the origin, four vertices a face.
VornModel* CreateModel(float width, float height, float depth, VornProgressCallback callback);
// Ellipsoid of stacks rings (poles included) and slices segments.
VornModel* CreateModel(float radiusX, float radiusY, float radiusZ, int32_t stacks, int32_t slices,
                       VornProgressCallback callback);

// A model from an X file, or else from a resource of type "XFILE" of that name: root frame
// "MASTER_FRAME", the file's frames, meshes and animation tracks. Always a listed model; when
// the file cannot be read it holds the root frame only (the log says why).
VornModel* CreateModel(const char* fileName, VornProgressCallback callback);

// The skinning templates registered before a model file is read (an X file of templates in the
// text encoding) and its length without the terminator.
extern const char kVornSkinTemplates[];
extern const uint32_t kVornSkinTemplateBytes;
