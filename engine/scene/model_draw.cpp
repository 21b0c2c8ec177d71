// Drawing a model: every mesh, plain or through the mirror matrix, their boxes, and single
// meshes with a matrix taken from elsewhere.
#include "engine/graphics/graphics.h"
#include "engine/scene/frame.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/quadtree.h"

// A mesh id is a place in the list, and callers take a null result as an id without a mesh.
VornMesh* VornModel::MeshAt(uint32_t meshId) const {
  return static_cast<VornMesh*>(meshes.GetData(meshId));
}

void VornModel::Draw(uint32_t mirror) {
  // Set before any mesh draws and not reset here, so a later single-mesh draw can still find the
  // value of the last Render or RenderMirror.
  Module().mirrorFlag = mirror;
  drawnCount = 0;
  // Count and flags start from zero so that they describe this draw alone; a model without a
  // quadtree keeps a count of 0.
  if (drawnTable)
    for (uint32_t i = 0; i < gridSize * gridSize; ++i) drawnTable[i] = 0;
  for (uint32_t stage = 0; stage < 4; ++stage) VornGraphics::SetTexture(nullptr, stage);
  // A height field draws through its quadtree only: the visible leaves draw their meshes.
  if (quadNodes.GetCount()) {
    // The first node listed is the root, and its traversal fills in both the count and the table.
    static_cast<VornQuadTree*>(quadNodes.GetTop())->Render(&drawnCount, drawnTable);
    return;
  }
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext()) static_cast<VornMesh*>(o)->Rendering();
}

void VornModel::Render() { Draw(0); }
void VornModel::RenderMirror() { Draw(1); }

void VornModel::DrawBoundingBox(uint32_t colour) {
  if (quadNodes.GetCount()) return;
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext())
    static_cast<VornMesh*>(o)->DrawBoundingBox(colour);
}

void VornModel::GetMeshMatrix(uint32_t meshId, VornMatrix* out) {
  if (const VornMesh* mesh = MeshAt(meshId); mesh && out) *out = mesh->world;
}

void VornModel::DrawMeshWithMatrix(uint32_t meshId, const VornMatrix* matrix) {
  VornMesh* mesh = MeshAt(meshId);
  if (!mesh || !matrix) return;
  // The matrix stays in the mesh after the draw, so GetMeshMatrix and picking see it until the
  // world is set again.
  mesh->world = *matrix;
  // The box derives from the world matrix, so it is placed after the assignment and before
  // drawing.
  PlaceMeshBox(mesh);
  mesh->Rendering();
}

void VornModel::DrawMeshLikeMesh(uint32_t meshId, VornModel* other, uint32_t otherMeshId) {
  const VornMesh* source = other ? other->MeshAt(otherMeshId) : nullptr;
  if (source) DrawMeshWithMatrix(meshId, &source->world);
}

void VornModel::DrawMeshAtFrame(uint32_t meshId, VornModel* other, uint32_t frameIndex) {
  const auto* frame =
      other ? static_cast<const VornFrame*>(other->frames.GetData(frameIndex)) : nullptr;
  // The frame's matrix becomes the whole world matrix; no parent or model matrix is multiplied in
  // here.
  if (frame) DrawMeshWithMatrix(meshId, &frame->localMatrix);
}
