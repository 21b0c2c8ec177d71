// Height-field models: a square A8R8G8B8 surface read as a grid of heights (red byte), normals
// computed once over the whole grid, the grid cut into meshNum x meshNum meshes that share their
// edge vertices, and a quadtree over the meshes that the model draws through.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/core/app.h"
#include "engine/graphics/surface.h"
#include "engine/scene/frame.h"
#include "engine/scene/grid_indices.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "engine/scene/quadtree.h"
#include "platform/win32.h"

namespace {

// 16-bit indices reach this many vertices.
constexpr uint32_t kMaxVertices = 65536;
constexpr uint32_t kMax16 = 65535;

void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

// One 32-bit entry per cell, rounded up to whole 4096-byte pages: 33 x 33 = 1089 cells need 4356
// bytes and get 8192. VirtualAlloc hands the pages out zeroed, so each cell first reads as not
// drawn.
uint32_t* AllocateDrawnTable(uint32_t cells) {
  const size_t bytes = (size_t{cells} * 4 + 4095) / 4096 * 4096;
  return static_cast<uint32_t*>(
      VirtualAlloc(nullptr, bytes == 0 ? 4096 : bytes, MEM_COMMIT, PAGE_READWRITE));
}

// The subtree of node over width x depth meshes from mesh (x, z). Each side splits into its
// lower half and the rest, so every mesh becomes a leaf whatever the mesh count; halves of
// width or depth 0 get no node.
void BuildRect(VornModel* model, VornQuadTree* node, uint32_t x, uint32_t z, uint32_t width,
               uint32_t depth) {
  node->x = x, node->z = z, node->width = width, node->depth = depth;
  if (width == 1 && depth == 1) {
    // Row by row, the order in which CreateModel appends the meshes: with gridSize 4, mesh (1, 2)
    // is number 4 * 2 + 1 = 9. gridSize must therefore be set before the tree is built.
    node->leafIndex = static_cast<int32_t>(model->gridSize * z + x);
    node->leafMesh = static_cast<VornMesh*>(model->meshes.GetData(model->gridSize * z + x));
    if (node->leafMesh)
      for (int a = 0; a < 3; ++a) {
        node->boxMin[a] = node->leafMesh->boxMin[a];
        node->boxMax[a] = node->leafMesh->boxMax[a];
      }
    return;
  }
  // A 3 x 3 node splits at 1 into 1 x 1, 2 x 1, 1 x 2 and 2 x 2. The 2 x 1 node then has d0 = 0,
  // so its first two parts are empty and two leaves remain.
  const uint32_t w0 = width / 2, d0 = depth / 2;
  const uint32_t parts[4][4] = {{x, z, w0, d0},
                                {x + w0, z, width - w0, d0},
                                {x, z + d0, w0, depth - d0},
                                {x + w0, z + d0, width - w0, depth - d0}};
  for (int k = 0; k < 4; ++k) {
    if (parts[k][2] == 0 || parts[k][3] == 0) continue;
    auto* child = new VornQuadTree();
    node->children[k] = child;
    model->quadNodes.InsertEnd(child);
  }
  bool first = true;
  for (int k = 0; k < 4; ++k) {
    VornQuadTree* child = node->children[k];
    if (!child) continue;
    BuildRect(model, child, parts[k][0], parts[k][1], parts[k][2], parts[k][3]);
    for (int a = 0; a < 3; ++a) {
      // The recursion has completed the child's box by now. The first one is copied, which keeps
      // the node's own starting values out of the union.
      node->boxMin[a] = first ? child->boxMin[a] : std::min(node->boxMin[a], child->boxMin[a]);
      node->boxMax[a] = first ? child->boxMax[a] : std::max(node->boxMax[a], child->boxMax[a]);
    }
    first = false;
  }
}

// The whole grid with its angle-weighted normals (32-bit indices); null when memory runs out.
VornMesh* BuildWholeGrid(VornFrame* frame, const uint8_t* bits, int32_t pitch, uint32_t side,
                         float sizeX, float sizeZ, float heightScale, int32_t uvRepeat,
                         VornProgressCallback callback) {
  auto* grid = new VornMesh();
  grid->frame = frame;
  Progress(callback);
  // Indices take 4 bytes since the whole grid may hold more than 65536 vertices. This mesh must
  // not go through CreateBuffer, which copies 2 bytes per index.
  if (!grid->AllocateCopies(side * side, 6 * (side - 1) * (side - 1), 4)) {
    grid->Release();
    return nullptr;
  }
  const float last = static_cast<float>(side - 1);
  const float repeat = static_cast<float>(uvRepeat);
  const size_t rowBytes = static_cast<size_t>(pitch) / 4 * 4;
  for (uint32_t i = 0; i < side; ++i) {
    const uint8_t* row = bits + rowBytes * i;
    for (uint32_t j = 0; j < side; ++j) {
      VornMeshVertex& v = grid->vertices[i * side + j];
      const float fj = static_cast<float>(j), fi = static_cast<float>(i);
      // The field is centred on the model's origin: with sizeX 100 and side 5, columns 0 to 4 lie
      // at -50, -25, 0, 25 and 50. GetCell relies on this.
      v.position[0] = fj * sizeX / last - sizeX / 2.0f;
      // A8R8G8B8 lies in memory as blue, green, red, alpha, so offset 2 is red; 0 gives height 0
      // and 255 gives heightScale.
      v.position[1] = static_cast<float>(row[4 * j + 2]) * heightScale * (1.0f / 255.0f);
      v.position[2] = fi * sizeZ / last - sizeZ / 2.0f;
      for (int a = 0; a < 3; ++a) v.morphPosition[a] = v.position[a];
      // Texture coordinates run from 0 to uvRepeat over the whole field and not per mesh, so the
      // pattern carries on across mesh edges.
      v.u = fj / last * repeat;
      v.v = fi / last * repeat;
    }
  }
  Progress(callback);
  return grid;
}

// Cell mesh (x, z) of the grid: the cell's vertices with the grid's normals, its 16-bit
// triangles, device buffers and the mesh line. Returns the mesh's kilobytes.
float FillCellMesh(VornMesh* mesh, const VornMesh* grid, uint32_t side, uint32_t cell, uint32_t x,
                   uint32_t z, uint32_t number, VornProgressCallback callback) {
  const uint32_t n = cell + 1;
  for (uint32_t r = 0; r < n; ++r)
    for (uint32_t k = 0; k < n; ++k) {
      // Neighbours read the same edge vertices: with cell 4, column 4 of mesh 0 and column 0 of
      // mesh 1 are both grid column 4. Position and normal therefore agree along the edge.
      const VornMeshVertex& g = grid->vertices[(z * cell + r) * side + x * cell + k];
      VornMeshVertex& v = mesh->vertices[r * n + k];
      for (int a = 0; a < 3; ++a) {
        // The morph copies matter even without morphing, because ComputeBounds includes
        // morphPosition and zeros there would stretch the box to the origin.
        v.position[a] = v.morphPosition[a] = g.position[a];
        v.normal[a] = v.morphNormal[a] = g.normal[a];
      }
      v.diffuse = 0xFFFFFFFFu;
      v.u = g.u;
      v.v = g.v;
    }
  Progress(callback);
  WriteGridIndices(mesh->indices, static_cast<int32_t>(n), static_cast<int32_t>(n));
  Progress(callback);
  // Needs the vertices and indices filled in; it also computes the box that the log line and the
  // quadtree leaves use.
  mesh->CreateBuffer(callback);
  Progress(callback);
  const double kilobytes = mesh->GetByteSize() / 1024.0;
  VornApp::Log(
      "\tMesh { No.%02d, Vertex %d, Index %d, (%8.3lf,%8.3lf,%8.3lf)-(%8.3lf,%8.3lf,%8.3lf), "
      "%.3lfKB}\n",
      static_cast<int>(number), static_cast<int>(mesh->vertexCount),
      static_cast<int>(mesh->indexCount), static_cast<double>(mesh->boxMin[0]),
      static_cast<double>(mesh->boxMin[1]), static_cast<double>(mesh->boxMin[2]),
      static_cast<double>(mesh->boxMax[0]), static_cast<double>(mesh->boxMax[1]),
      static_cast<double>(mesh->boxMax[2]), kilobytes);
  return static_cast<float>(kilobytes);
}

// A new cell mesh and material listed on the model, named and sized; false (and the overflow
// line) when its vertices cannot all be reached by 16-bit indices, or memory runs out.
bool StartCellMesh(VornModel* model, VornFrame* frame, uint32_t cell, uint32_t x, uint32_t z,
                   VornMesh** out, VornProgressCallback callback) {
  auto* mesh = new VornMesh();
  auto* material = new VornMaterial();
  char name[VornFrame::kNameSize + 32];
  std::snprintf(name, sizeof name, "%s_%d_%d", frame->name, static_cast<int>(x),
                static_cast<int>(z));
  std::snprintf(mesh->name, sizeof mesh->name, "%.63s", name);
  model->meshes.InsertEnd(mesh);
  mesh->materials.InsertEnd(material);
  *out = mesh;
  mesh->vertexKind = VORN_MESH_PLAIN;
  // Position and normal take 24 bytes, colour 4 and texture coordinates 8, the plain layout of
  // WriteVertex.
  mesh->stride = 36;
  const uint32_t vertexCount = (cell + 1) * (cell + 1), indexCount = 6 * cell * cell;
  // These two lines only report. A cell of 105 has 6 * 105 * 105 = 66150 indices and is still
  // built; more than 65536 vertices, reached from a cell of 256, stops it.
  if (vertexCount > kMax16) VornApp::Log("ERROR : Vertex Overflow!!! [%u]\n", vertexCount);
  if (indexCount > kMax16) VornApp::Log("ERROR : Index Overflow!!! [%u]\n", indexCount);
  if (vertexCount > kMaxVertices) return false;
  material->SetRange(0, indexCount / 3);
  mesh->frame = frame;
  Progress(callback);
  if (mesh->AllocateCopies(vertexCount, indexCount)) return true;
  VornApp::Log("Error メモリが足りません\n");
  return false;
}

// A failed build still hands back its model, which stays in the model list and gets a drawn table,
// so the result is not null even then.
VornModel* ErrorEnd(VornModel* model, uint32_t cells) {
  model->drawnTable = AllocateDrawnTable(cells);
  return model;
}

}  // namespace

// Checks the image size, reads the heights into one temporary grid, computes the normals there,
// copies the grid out into cell meshes and builds the quadtree over them. Meshes finished before a
// failure stay in the returned model.
VornModel* CreateModel(VornSurface* surface, int32_t meshNum, float sizeX, float sizeZ,
                       float heightScale, int32_t uvRepeat, VornProgressCallback callback) {
  auto* model = new VornModel();
  VornModel::List().InsertEnd(model);
  // Without a surface both sides are 0: they pass the square test and fail the size test, before
  // the surface is used.
  const int32_t side = surface ? surface->GetWidth() : 0;
  const int32_t height = surface ? surface->GetHeight() : 0;
  const int32_t m = meshNum;
  const int32_t cell = m > 0 ? side / m : 0;
  VornApp::Log("○ CreateModel   / ID [0x%08X] / ",
               static_cast<uint32_t>(reinterpret_cast<uintptr_t>(model)));
  VornApp::Log("MeshNum [%d x %d = %d] / CellSize [%d x %d] {\n", m, m, m * m, cell, cell);
  // Only a size that makes the cell meshes cover the image exactly is taken.
  const uint32_t cells = cell > 0 ? static_cast<uint32_t>(m * m) : 0;
  if (side != height) {
    VornApp::Log("ERROR : 画像サイズが正方形では有りません\n");
    return ErrorEnd(model, cells);
  }
  // With 4 meshes a side, 65 pixels give cell 16, and 4 * 16 + 1 = 65 fits; 64 pixels also give
  // cell 16 and are refused.
  if (m <= 0 || cell <= 0 || side != m * cell + 1) {
    VornApp::Log(
        "ERROR : 画像サイズが不正です\n    << 画像サイズ = (mesh_num * "
        "１メッシュの１列の頂点数) + 1 >>\n");
    return ErrorEnd(model, cells);
  }
  const auto S = static_cast<uint32_t>(side), M = static_cast<uint32_t>(m),
             C = static_cast<uint32_t>(cell);

  auto* frame = new VornFrame();
  model->rootFrame = frame;
  model->frames.InsertEnd(frame);
  char name[VornFrame::kNameSize];
  std::snprintf(name, sizeof name, "HightField_%02u", VornModel::Module().heightFieldCounter++);
  frame->SetName(name);

  if (surface->GetFormat() != D3DFMT_A8R8G8B8) {
    VornApp::Log("ERROR : FORMAT_WIDEUSE を指定して作成されたサーフェイスではありません\n");
    return ErrorEnd(model, cells);
  }
  void* bits = nullptr;
  int32_t pitch = 0;
  if (!surface->Lock(&bits, &pitch) || !bits || pitch < side * 4) {
    if (bits) surface->Unlock();
    VornApp::Log("ERROR : サーフェイスロックに失敗\n");
    return ErrorEnd(model, cells);
  }
  VornMesh* grid = BuildWholeGrid(frame, static_cast<const uint8_t*>(bits), pitch, S, sizeX, sizeZ,
                                  heightScale, uvRepeat, callback);
  // The grid now holds the heights, so the surface can be unlocked before the longer work, whether
  // or not the grid was made.
  surface->Unlock();
  if (!grid) {
    VornApp::Log("Error メモリが足りません\n");
    return ErrorEnd(model, cells);
  }
  WriteGridIndices(reinterpret_cast<uint32_t*>(grid->indices), side, side);
  Progress(callback);
  // Reads the 32-bit indices just written. It runs before the grid is cut, so an edge vertex
  // averages triangles from the meshes on both sides.
  grid->ComputeNormals();
  Progress(callback);

  float kilobytes = 0.0f;
  for (uint32_t z = 0; z < M; ++z)
    for (uint32_t x = 0; x < M; ++x) {
      VornMesh* mesh = nullptr;
      if (!StartCellMesh(model, frame, C, x, z, &mesh, callback)) {
        grid->Release();
        return ErrorEnd(model, cells);
      }
      kilobytes += FillCellMesh(mesh, grid, S, C, x, z, model->meshes.GetCount() - 1, callback);
    }
  const float own = static_cast<float>(sizeof(VornModel) + 4 * M * M) / 1024.0f;
  VornApp::Log("} %.3lfM ByteUse / Complete!\n", static_cast<double>((kilobytes + own) / 1024.0f));
  grid->Release();

  // The quadtree has tested a leaf's box before the leaf draws its mesh.
  for (VornObject* o = model->meshes.GetTop(); o; o = o->GetNext())
    static_cast<VornMesh*>(o)->frustumCull = 0;
  model->gridSize = M;
  model->gridRowVertices = C + 1;
  model->blockWidth = sizeX / static_cast<float>(m);
  model->blockDepth = sizeZ / static_cast<float>(m);
  model->fieldWidth = sizeX;
  model->fieldDepth = sizeZ;
  // With sizeX 100, 4 meshes a side and cell 16, a block is 25 wide and samples lie 1.5625 apart;
  // GetHeight divides by this spacing.
  model->sampleSpacingX = model->blockWidth / static_cast<float>(cell);
  model->sampleSpacingZ = model->blockDepth / static_cast<float>(cell);
  model->heightScale = heightScale;

  auto* root = new VornQuadTree();
  model->quadNodes.InsertTop(root);
  model->BuildQuadTree(root, 0, 0, m, nullptr);
  model->ResetPose();
  model->UpdateMatrix(0.0f);
  Progress(callback);
  model->drawnTable = AllocateDrawnTable(cells);
  return model;
}

// The size counts meshes along one side. The node itself is not added to quadNodes here, only its
// descendants are.
void VornModel::BuildQuadTree(VornQuadTree* node, uint32_t x, uint32_t z, int32_t size,
                              VornProgressCallback callback) {
  if (!node || size <= 0) return;
  const auto s = static_cast<uint32_t>(size);
  BuildRect(this, node, x, z, s, s);
  Progress(callback);
}
