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
class VornTexture;
class VornQuadTree;
class VornSurface;
struct IDirectXFileData;
struct IDirectXFileEnumObject;

// The triangle hits of one mesh in the last pick, in triangle order.
struct VornHitRecord {
  static constexpr uint32_t kMaxHits = 256;
  uint32_t count;
  uint32_t face[kMaxHits];  // first index position of the triangle / 3
  float localPoint[kMaxHits][3];
  float worldPoint[kMaxHits][3];
  float localNormal[kMaxHits][3];  // unit face normal of the stored winding, on request
  float worldNormal[kMaxHits][3];  // that normal through the world matrix without translation
};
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
  // Height fields: the subtree of node over the size x size meshes whose corner is mesh (x, z).
  virtual void BuildQuadTree(VornQuadTree* node, uint32_t x, uint32_t z, int32_t size,
                             VornProgressCallback callback);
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

  // Per-mesh settings. A signed mesh id selects that mesh when it is in the list and every mesh
  // otherwise (-1 by convention); a signed material number does the same within each selected
  // mesh. The colour, texture and fog modes take effect when the shader is next generated
  // (RebuildShader, or the mesh's next CreateBuffer).
  // Null when mesh meshId now morphs toward target's mesh targetMeshId; otherwise the reason, in
  // a text that stays valid until the next failing call (both ids must be in their lists).
  virtual const char* SetMorphTarget(uint32_t meshId, VornModel* target, uint32_t targetMeshId);
  virtual void SetMorphWeight(float value, int32_t meshId);
  virtual void SetTexture(uint32_t stage, VornTexture* texture, int32_t meshId, int32_t materialNo);
  virtual void SetCulling(uint32_t flag, int32_t meshId);
  virtual void SetStealthScale(float value, int32_t meshId);
  virtual void SetExtrusion(float value, int32_t meshId);
  virtual void SetTextureOffsetU(float value, int32_t meshId);
  virtual void SetTextureOffsetV(float value, int32_t meshId);
  virtual void SetColorMode(uint32_t mode, int32_t meshId);
  virtual void SetTextureMode(uint32_t mode, int32_t meshId);
  virtual void SetFogMode(uint32_t mode, int32_t meshId);
  virtual void RebuildShader(int32_t meshId);
  // Vertex colours lit by the light table through the model's world matrix.
  virtual void BakeLighting(int32_t meshId);
  // The diffuse colour of every material of the selected meshes; the other colours stay.
  virtual void SetDiffuse(float a, float r, float g, float b, int32_t meshId);
  virtual void SetVisible(uint32_t flag, int32_t meshId);
  virtual void SetMaterialValue(uint32_t entry, uint32_t value, int32_t meshId, int32_t materialNo);
  // Height-field grid queries. Cells drawn through the quadtree by the last Render or RenderMirror.
  virtual uint32_t GetDrawnCount();
  // 1 when the last draw drew cell (x, z); 0 outside the grid or without a drawn table.
  virtual uint32_t IsCellDrawn(uint32_t x, uint32_t z);
  // 1 and the cell under the model-space point (lower edges in, upper edges out), else 0.
  virtual int32_t GetCell(float x, float z, uint32_t* cellX, uint32_t* cellZ);
  // The terrain height under the model-space point and its normal (may be null); 0 outside.
  virtual float GetHeight(float x, float z, VornVector* normal);
  virtual void SetVertexShaderConstant(uint32_t reg, uint32_t flag, const float* values,
                                       int32_t meshId);
  virtual void SetPixelShaderConstant(uint32_t reg, uint32_t flag, const float* values,
                                      int32_t meshId);
  // Picking against the screen: the first mesh whose box a probe from screen point (x, y) at depth
  // z to the same point at depth 1 hits, or -1.
  virtual int32_t ProbeScreenPoint(float x, float y, float z);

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

  // ---- Picking and the module settings the mesh drawing reads. The hit list holds the last
  // query's results until the next HitCheckRay or HitCheckSegment clears it.
  static constexpr uint32_t kMaxHitMeshes = 256;
  // The segment p0-p1 (world) against mesh meshNo, or every mesh when meshNo is outside the
  // list (the attached model's meshes when one is attached). 1 when a mesh was hit.
  static uint32_t HitCheckRay(VornModel* model, int32_t meshNo, const VornVector* p0,
                              const VornVector* p1, uint32_t twoSided, uint32_t wantNormal);
  // The same with the segment under a screen point: from the point at its own depth (z) to the
  // same x and y at depth 1.
  static uint32_t HitCheckSegment(VornModel* model, int32_t meshNo, const VornVector* screenPoint,
                                  uint32_t twoSided, uint32_t wantNormal);
  // One mesh into the record at the current hit count (not advanced); 1 when it holds a hit.
  static uint32_t HitCheckMesh(VornMesh* mesh, const VornVector* p0, const VornVector* p1,
                               uint32_t twoSided, uint32_t wantNormal);
  // Front faces only; t, u and v of a hit (t is left alone on a miss).
  static uint32_t IntersectTriangle(const VornVector* orig, const VornVector* dir,
                                    const VornVector* v0, const VornVector* v1,
                                    const VornVector* v2, float* t, float* u, float* v);
  // Mode 0 spheres, 1 boxes moved by the world centres, 2 oriented boxes; 0 for anything else.
  static uint32_t HitCheckModel(uint32_t mode, VornModel* modelA, int32_t meshA, VornModel* modelB,
                                int32_t meshB);
  static uint32_t GetHitMeshes(uint32_t* out);
  // The accessors ignore a record or hit past the counts.
  static uint32_t GetHitFaces(uint32_t record, uint32_t* out);
  static void GetHitPoint(uint32_t record, uint32_t hit, VornVector* local, VornVector* world);
  static void GetHitNormal(uint32_t record, uint32_t hit, VornVector* local, VornVector* world);
  // Mirror matrix from the quad's plane and clip planes 0 to 3 along its projected edges (not
  // enabled here); p1-p2, p2-p4, p4-p3 and p3-p1 are the quad's edges.
  static void SetMirror(const VornVector* p1, const VornVector* p2, const VornVector* p3,
                        const VornVector* p4);
  static void SetShadowCamera(VornCamera* camera);
  // At most 255 bytes are kept.
  static void SetTextureArchive(const char* path);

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

// Height field from the red bytes of a square A8R8G8B8 surface of side meshNum x cell + 1: a
// field of sizeX x sizeZ centred on the origin, heights red x heightScale / 255, cut into
// meshNum x meshNum meshes under a quadtree. Returns the model, also after a logged error.
VornModel* CreateModel(VornSurface* surface, int32_t meshNum, float sizeX, float sizeZ,
                       float heightScale, int32_t uvRepeat, VornProgressCallback callback);
// A model from an X file, or else from a resource of type "XFILE" of that name: root frame
// "MASTER_FRAME", the file's frames, meshes and animation tracks. Always a listed model; when
// the file cannot be read it holds the root frame only (the log says why).
VornModel* CreateModel(const char* fileName, VornProgressCallback callback);

// The skinning templates registered before a model file is read (an X file of templates in the
// text encoding) and its length without the terminator.
extern const char kVornSkinTemplates[];
extern const uint32_t kVornSkinTemplateBytes;
