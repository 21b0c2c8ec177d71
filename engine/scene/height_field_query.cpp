// Height-field queries in the model's own space: the cells the last draw showed, the cell under
// a point, and the terrain height and normal under a point.
#include <algorithm>

#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "platform/d3dx8math.h"

namespace {

// Work values of GetHeight (drawing thread only).
D3DXPLANE plane;
D3DXVECTOR3 lineTop, lineBottom, crossing;

uint32_t Truncate(float value, uint32_t last) {
  if (!(value > 0.0f)) return 0;
  const float f = std::min(value, static_cast<float>(last));
  return std::min(static_cast<uint32_t>(f), last);
}

}  // namespace

uint32_t VornModel::GetDrawnCount() { return drawnCount; }

uint32_t VornModel::IsCellDrawn(uint32_t x, uint32_t z) {
  if (!drawnTable || x >= gridSize || z >= gridSize) return 0;
  return drawnTable[gridSize * z + x];
}

int32_t VornModel::GetCell(float x, float z, uint32_t* cellX, uint32_t* cellZ) {
  const float hw = fieldWidth * 0.5f, hd = fieldDepth * 0.5f;
  if (gridSize == 0 || !(x >= -hw && x < hw && z >= -hd && z < hd)) return 0;
  // A point just below the upper edge may round up to gridSize: it belongs to the last cell.
  const uint32_t cx = Truncate((hw + x) / blockWidth, gridSize - 1);
  const uint32_t cz = Truncate((hd + z) / blockDepth, gridSize - 1);
  if (cellX) *cellX = cx;
  if (cellZ) *cellZ = cz;
  return 1;
}

float VornModel::GetHeight(float x, float z, VornVector* normal) {
  uint32_t cx = 0, cz = 0;
  if (!GetCell(x, z, &cx, &cz) || gridRowVertices < 2) return 0.0f;
  const auto* mesh = static_cast<const VornMesh*>(meshes.GetData(gridSize * cz + cx));
  const uint32_t row = gridRowVertices, cell = row - 1;
  if (!mesh || !mesh->vertices || mesh->vertexCount < row * row) return 0.0f;
  const VornMeshVertex* v = mesh->vertices;
  // On the mesh's far edge the sample square is the last one of its row or column.
  const uint32_t ix = Truncate((x - v[0].position[0]) / sampleSpacingX, cell - 1);
  const uint32_t iz = Truncate((z - v[0].position[2]) / sampleSpacingZ, cell - 1);
  const float* p0 = v[iz * row + ix].position;
  const float* p1 = v[iz * row + ix + 1].position;
  const float* p2 = v[(iz + 1) * row + ix].position;
  const float* p3 = v[(iz + 1) * row + ix + 1].position;
  const float c = (x - p2[0]) * (z - p1[2]) - (z - p2[2]) * (x - p1[0]);
  const float* t[3] = {p0, p1, p2};
  if (!(c < 0.0f)) t[0] = p1, t[1] = p3, t[2] = p2;
  const D3DXVECTOR3 a(t[0][0], t[0][1], t[0][2]), b(t[1][0], t[1][1], t[1][2]),
      d(t[2][0], t[2][1], t[2][2]);
  D3DXPlaneFromPoints(&plane, &a, &b, &d);
  lineTop = D3DXVECTOR3(x, 1.1f * heightScale, z);
  lineBottom = D3DXVECTOR3(x, -1.1f * heightScale, z);
  if (!D3DXPlaneIntersectLine(&crossing, &plane, &lineTop, &lineBottom)) return 0.0f;
  if (normal) {
    D3DXPlaneNormalize(&plane, &plane);
    normal->Set(-plane.a, -plane.b, -plane.c);
  }
  return crossing.y;
}
