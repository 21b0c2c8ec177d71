/*
 * Draws a height field's visible cell meshes by walking down the tree, dropping a whole branch as
 * soon as its box fails the camera test.
 */
#include "engine/scene/quadtree.h"

#include "engine/scene/camera.h"
#include "engine/scene/mesh.h"

void VornQuadTree::Render(uint32_t* drawnCount, uint32_t* drawnFlags) {
  if (!VornCamera::IsVisible(boxCorners, boxPlanes)) return;
  if (!leafMesh) {
    for (VornQuadTree* child : children)
      if (child) child->Render(drawnCount, drawnFlags);
    return;
  }
  leafMesh->Rendering();
  if (drawnFlags && leafIndex >= 0) drawnFlags[leafIndex] = 1;
  if (drawnCount) ++*drawnCount;
}
