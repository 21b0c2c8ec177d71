// Built-in shapes: billboard, vertical and horizontal vertex grids, box and ellipsoid. Each is
// one model with one root frame, one plain mesh of 16-bit indexed triangles and one material.
#include <cstdint>
#include <cstdio>

#include "engine/core/app.h"
#include "engine/scene/frame.h"
#include "engine/scene/grid_indices.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "platform/d3dx8math.h"

namespace {

// 16-bit indices reach this many vertices.
constexpr int64_t kMaxVertices = 65536;

// The two formats each take one unsigned number, drawn from the counter in the module state that
// the member pointer selects.
struct ShapeKind {
  const char* frameFormat;
  const char* meshFormat;
  uint32_t VornModel::State::*counter;
};

constexpr ShapeKind kBillboard{"Frame_Billboard_%02u", "Mesh_Billboard_%02u",
                               &VornModel::State::billboardCounter};
// Vertical and horizontal grids share this kind, so their numbers run in one sequence.
constexpr ShapeKind kPlane{"Frame_Plane_%02u", "Mesh_Plane_%02u", &VornModel::State::planeCounter};
constexpr ShapeKind kCube{"Frame_Cube_%02u", "Mesh_Cube_%02u", &VornModel::State::cubeCounter};
constexpr ShapeKind kSphere{"Frame_Sphere_%02u", "Mesh_Sphere_%02u",
                            &VornModel::State::sphereCounter};

void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// A new listed model and its creation line (completed by the summary or the error line).
VornModel* StartModel(bool faceCamera) {
  auto* model = new VornModel();
  // The model is listed before any argument is checked, so the error paths also return a listed
  // model rather than null.
  VornModel::List().InsertEnd(model);
  if (faceCamera) model->faceCamera = 1;
  VornApp::Log("○ CreateModel   / ID [0x%08X] / ",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(model)));
  return model;
}

// Frame, mesh and material hung on the model, names numbered with the kind's counter, and the
// mesh's system copies ready to be written. Null when the copies cannot be had.
VornMesh* StartMesh(VornModel* model, const ShapeKind& kind, uint32_t vertexCount,
                    uint32_t indexCount, VornProgressCallback callback) {
  auto* frame = new VornFrame();
  auto* mesh = new VornMesh();
  auto* material = new VornMaterial();
  model->rootFrame = frame;
  model->frames.InsertEnd(frame);
  model->meshes.InsertEnd(mesh);
  mesh->materials.InsertEnd(material);
  // A reference, so the increment below reaches the module state. Frame and mesh are both named
  // before it and therefore carry the same number, and a later allocation failure still uses that
  // number up.
  uint32_t& counter = VornModel::Module().*kind.counter;
  char name[VornFrame::kNameSize];
  std::snprintf(name, sizeof name, kind.frameFormat, counter);
  frame->SetName(name);
  std::snprintf(mesh->name, sizeof mesh->name, kind.meshFormat, counter);
  ++counter;
  mesh->vertexKind = VORN_MESH_PLAIN;
  // Position 12, normal 12, colour 4 and texture coordinate 8 bytes: the layout of the static
  // vertex declaration, without the second shape.
  mesh->stride = 36;
  // The range counts triangles, so the single material covers the whole mesh: 6 indices give 2.
  material->SetRange(0, indexCount / 3);
  mesh->frame = frame;
  Progress(callback);
  if (!mesh->AllocateCopies(vertexCount, indexCount)) return nullptr;
  return mesh;
}

// The second shape repeats the first, so a morph between them leaves the vertex unchanged at any
// weight.
VornMeshVertex MakeVertex(float x, float y, float z, float nx, float ny, float nz, float u,
                          float v) {
  VornMeshVertex out{};
  out.position[0] = out.morphPosition[0] = x;
  out.position[1] = out.morphPosition[1] = y;
  out.position[2] = out.morphPosition[2] = z;
  out.normal[0] = out.morphNormal[0] = nx;
  out.normal[1] = out.morphNormal[1] = ny;
  out.normal[2] = out.morphNormal[2] = nz;
  out.diffuse = 0xFFFFFFFFu;
  out.u = u;
  out.v = v;
  return out;
}

// Device buffers and bounds from the copies, and the summary line.
VornModel* FinishMesh(VornModel* model, VornMesh* mesh, VornProgressCallback callback) {
  Progress(callback);
  mesh->CreateBuffer(callback);
  Progress(callback);
  // Logged after CreateBuffer because it prints the bounds obtained there. The factor is 1 / 1024,
  // so 2048 bytes print as 2.000KB.
  VornApp::Log(
      "Vertex %d, Index %d, (%8.3lf,%8.3lf,%8.3lf)-(%8.3lf,%8.3lf,%8.3lf), %.3lfKB / Complete!\n",
      static_cast<int>(mesh->vertexCount), static_cast<int>(mesh->indexCount),
      static_cast<double>(mesh->boxMin[0]), static_cast<double>(mesh->boxMin[1]),
      static_cast<double>(mesh->boxMin[2]), static_cast<double>(mesh->boxMax[0]),
      static_cast<double>(mesh->boxMax[1]), static_cast<double>(mesh->boxMax[2]),
      mesh->GetByteSize() * 0.0009765625);
  return model;
}

VornModel* OutOfMemory(VornModel* model) {
  VornApp::Log("Error メモリが足りません\n");
  return model;
}

// nx and ny count vertices, not cells: 3 by 2 gives 6 vertices and 6 * 2 * 1 = 12 indices.
// Vertices are stored row by row, nx to a row, starting at the negative edge of both axes.
VornModel* CreatePlane(bool horizontal, float width, float extent, int32_t nx, int32_t ny, float s,
                       VornProgressCallback callback) {
  VornModel* model = StartModel(false);
  // Besides leaving no cell to draw, a count of 1 would make cols or rows 0 and the divisions
  // below invalid.
  if (nx < 2 || ny < 2) {
    VornApp::Log("Error 頂点数は最低でも各軸2つ必要です\n");
    return model;
  }
  // Widened to 64 bits so that large counts cannot overflow before the comparison. 256 by 256 just
  // passes, with 65535 as its highest index.
  if (int64_t{nx} * ny > kMaxVertices) {
    VornApp::Log("Error 頂点数が多すぎます\n");
    return model;
  }
  const auto vertexCount = static_cast<uint32_t>(nx * ny);
  const auto indexCount = static_cast<uint32_t>(6 * (nx - 1) * (ny - 1));
  VornMesh* mesh = StartMesh(model, kPlane, vertexCount, indexCount, callback);
  if (!mesh) return OutOfMemory(model);
  const float cols = static_cast<float>(nx - 1), rows = static_cast<float>(ny - 1);
  for (int32_t i = 0; i < ny; ++i)
    for (int32_t j = 0; j < nx; ++j) {
      const float x = static_cast<float>(j) * width / cols - width / 2.0f;
      const float t = static_cast<float>(i) * extent / rows - extent / 2.0f;
      // Texture coordinates scale about the centre: s = 1 spans 0..1 and s = 2 spans -0.5..1.5. v
      // is reversed because row 0 lies at the bottom of a vertical grid, while v grows downwards.
      const float u = (static_cast<float>(j) / cols - 0.5f) * s + 0.5f;
      const float v = ((1.0f - static_cast<float>(i) / rows) - 0.5f) * s + 0.5f;
      mesh->vertices[i * nx + j] = horizontal ? MakeVertex(x, 0.0f, t, 0.0f, 1.0f, 0.0f, u, v)
                                              : MakeVertex(x, t, 0.0f, 0.0f, 0.0f, -1.0f, u, v);
    }
  Progress(callback);
  WriteGridIndices(mesh->indices, nx, ny);
  return FinishMesh(model, mesh, callback);
}

}  // namespace

// The one shape marked to face the camera. Its quad lies in the xy plane with the normal towards
// -z.
VornModel* CreateModel(float width, float height, VornProgressCallback callback) {
  VornModel* model = StartModel(true);
  VornMesh* mesh = StartMesh(model, kBillboard, 4, 6, callback);
  if (!mesh) return OutOfMemory(model);
  const float hx = width / 2.0f, hy = height / 2.0f;
  mesh->vertices[0] = MakeVertex(-hx, hy, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
  mesh->vertices[1] = MakeVertex(hx, hy, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 0.0f);
  mesh->vertices[2] = MakeVertex(-hx, -hy, 0.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f);
  mesh->vertices[3] = MakeVertex(hx, -hy, 0.0f, 0.0f, 0.0f, -1.0f, 1.0f, 1.0f);
  Progress(callback);
  // Corners are top left, top right, bottom left, bottom right; both triangles run clockwise seen
  // from -z, the side the normal points to.
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
  for (int k = 0; k < 6; ++k) mesh->indices[k] = indices[k];
  return FinishMesh(model, mesh, callback);
}

// As in CreatePlane, columns and rows are vertex counts, so 2 by 2 makes a single quad.
VornModel* CreateModel(float width, float height, int32_t columns, int32_t rows, float textureScale,
                       VornProgressCallback callback) {
  return CreatePlane(false, width, height, columns, rows, textureScale, callback);
}

VornModel* CreateModelPlaneXZ(float width, float depth, int32_t columns, int32_t rows,
                              float textureScale, VornProgressCallback callback) {
  return CreatePlane(true, width, depth, columns, rows, textureScale, callback);
}

// Uses 24 vertices instead of 8 because each corner needs a different normal and texture
// coordinate on each of its three faces.
VornModel* CreateModel(float width, float height, float depth, VornProgressCallback callback) {
  VornModel* model = StartModel(false);
  VornMesh* mesh = StartMesh(model, kCube, 24, 36, callback);
  if (!mesh) return OutOfMemory(model);
  const float x = width / 2.0f, y = height / 2.0f, z = depth / 2.0f;
  struct Face {
    float n[3];
    float c[4][3];
  };
  // Each face lists its corners as top left, top right, bottom left, bottom right seen from
  // outside. The shared uv table and index pattern rely on that order; swapping two corners would
  // mirror the texture and turn the winding.
  const Face faces[6] = {
      {{0, 1, 0}, {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}}},
      {{0, -1, 0}, {{x, -y, z}, {-x, -y, z}, {x, -y, -z}, {-x, -y, -z}}},
      {{0, 0, -1}, {{-x, y, -z}, {x, y, -z}, {-x, -y, -z}, {x, -y, -z}}},
      {{0, 0, 1}, {{x, y, z}, {-x, y, z}, {x, -y, z}, {-x, -y, z}}},
      {{1, 0, 0}, {{x, y, -z}, {x, y, z}, {x, -y, -z}, {x, -y, z}}},
      {{-1, 0, 0}, {{-x, y, z}, {-x, y, -z}, {-x, -y, z}, {-x, -y, -z}}},
  };
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) {
      const Face& face = faces[f];
      mesh->vertices[4 * f + k] = MakeVertex(face.c[k][0], face.c[k][1], face.c[k][2], face.n[0],
                                             face.n[1], face.n[2], uv[k][0], uv[k][1]);
    }
  Progress(callback);
  for (uint16_t f = 0; f < 6; ++f) {
    // Face 2 starts at vertex 8 and gets the triangles 8, 9, 10 and 11, 10, 9.
    const auto b = static_cast<uint16_t>(4 * f);
    const uint16_t tri[6] = {b,
                             static_cast<uint16_t>(b + 1),
                             static_cast<uint16_t>(b + 2),
                             static_cast<uint16_t>(b + 3),
                             static_cast<uint16_t>(b + 2),
                             static_cast<uint16_t>(b + 1)};
    for (int k = 0; k < 6; ++k) mesh->indices[6 * f + k] = tri[k];
  }
  return FinishMesh(model, mesh, callback);
}

// stacks counts the rings of vertices including both poles, so there are stacks - 1 bands. Each
// ring holds slices + 1 vertices, the last at the position of the first, because the seam needs
// both u = 1 and u = 0.
VornModel* CreateModel(float radiusX, float radiusY, float radiusZ, int32_t stacks, int32_t slices,
                       VornProgressCallback callback) {
  VornModel* model = StartModel(false);
  if (stacks < 3 || slices < 3) {
    VornApp::Log("Error スライスとスタックが少なすぎます\n");
    return model;
  }
  if (int64_t{stacks} * (int64_t{slices} + 1) > kMaxVertices) {
    VornApp::Log("Error 頂点数が多すぎます\n");
    return model;
  }
  const int32_t ring = slices + 1;
  const auto vertexCount = static_cast<uint32_t>(stacks * ring);
  const auto indexCount = static_cast<uint32_t>(6 * (stacks - 1) * slices);
  VornMesh* mesh = StartMesh(model, kSphere, vertexCount, indexCount, callback);
  if (!mesh) return OutOfMemory(model);
  const float pi = 3.14159265f;
  for (int32_t i = 0; i < stacks; ++i)
    for (int32_t j = 0; j <= slices; ++j) {
      // Runs from 0 at the top pole to pi at the bottom one; three stacks give 0, pi / 2 and pi.
      // The minimum checked above keeps both divisors nonzero.
      const float theta = static_cast<float>(i) * pi / static_cast<float>(stacks - 1);
      const float phi = 2.0f * pi - static_cast<float>(j) * 2.0f * pi / static_cast<float>(slices);
      D3DXMATRIX rx, ry;
      // The top pole is tilted by theta and then turned by phi, in that order; turning it about y
      // first would leave it in place.
      D3DXMatrixRotationX(&rx, theta);
      D3DXMatrixRotationY(&ry, phi);
      const D3DXVECTOR3 top(0.0f, 1.0f, 0.0f);
      D3DXVECTOR3 tilted, q;
      D3DXVec3TransformCoord(&tilted, &top, &rx);
      D3DXVec3TransformCoord(&q, &tilted, &ry);
      // Radii are applied to the unit-sphere point q only here, so the v coordinate below, taken
      // from q.y, does not depend on them. It follows height, not angle: 0 at the top, 0.5 at the
      // equator, 1 at the bottom.
      D3DXVECTOR3 p(radiusX * q.x, radiusY * q.y, radiusZ * q.z), n;
      D3DXVec3Normalize(&n, &p);
      mesh->vertices[i * ring + j] = MakeVertex(
          p.x, p.y, p.z, n.x, n.y, n.z, 1.0f - static_cast<float>(j) / static_cast<float>(slices),
          (1.0f - q.y) * 0.5f);
    }
  Progress(callback);
  uint16_t* out = mesh->indices;
  // Joins ring i to ring i + 1. With 4 slices a ring has 5 vertices, so i = 1, j = 2 gives a = 7
  // and the triangles 7, 8, 12 and 8, 13, 12. In the first and last bands one triangle of each
  // quad has no area, since a whole ring sits on the pole; these are part of indexCount.
  for (int32_t i = 0; i + 1 < stacks; ++i)
    for (int32_t j = 0; j < slices; ++j) {
      const auto a = static_cast<uint16_t>(i * ring + j);
      const auto n = static_cast<uint16_t>(ring);
      const uint16_t tri[6] = {a,
                               static_cast<uint16_t>(a + 1),
                               static_cast<uint16_t>(a + n),
                               static_cast<uint16_t>(a + 1),
                               static_cast<uint16_t>(a + n + 1),
                               static_cast<uint16_t>(a + n)};
      for (uint16_t k : tri) *out++ = k;
    }
  return FinishMesh(model, mesh, callback);
}
