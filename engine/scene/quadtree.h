// A node of a height field's quadtree: a rectangle of the mesh grid with its box. Inner nodes
// hold up to four children (an empty half of a narrow rectangle is left out); a leaf holds one
// cell mesh. The model's quadNodes list owns every node, root first.
#pragma once

#include <cstdint>

#include "engine/core/object.h"

class VornMesh;

class VornQuadTree : public VornObject {
 public:
  VornQuadTree() = default;
  // Unlinks the node; its children belong to the same list and are left alone.
  ~VornQuadTree() override = default;

  // Draws the visible meshes of the subtree: a leaf draws its mesh, sets flags[leafIndex] and
  // counts it. A node whose box is outside the frustum draws nothing below it.
  virtual void Render(uint32_t* drawnCount, uint32_t* drawnFlags);

  // Order: (x, z), (x + half width, z), (x, z + half depth), (x + half width, z + half depth);
  // null where that part is empty, and everywhere in a leaf.
  VornQuadTree* children[4] = {};
  float boxMin[3] = {};
  float boxMax[3] = {};
  float boxCorners[8][3] = {};  // the box through the model's world matrix
  float boxPlanes[6][4] = {};
  int32_t leafIndex = -1;        // gridSize x z + x of the leaf's mesh
  VornMesh* leafMesh = nullptr;  // not owned
  // The meshes the node covers: width x depth of them from mesh (x, z).
  uint32_t x = 0, z = 0, width = 0, depth = 0;
};
