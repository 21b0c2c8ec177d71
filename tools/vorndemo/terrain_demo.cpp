// "terrain": the height field of "demo\\models\\height.bmp" (32 x 32 units, four meshes a side,
// heights red x 6 / 255) under a camera that flies along x, the cell under a moving screen point
// picked and lit in a highlight colour, and a box with its image in a mirror standing behind
// the field (the plane z = 24, clipped to the mirror's quad). At the last frame the check takes
// the nearest pick: its cell and its height are worked out again from the map's red bytes; the
// box and its image are checked at one pixel each.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/graphics/graphics.h"
#include "engine/graphics/surface.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/scene/material.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"
#include "tools/vorndemo/demo.h"

namespace vorndemo {
namespace {

constexpr uint32_t kClear = 0xFF304060u;
constexpr int kSide = 65;
constexpr int32_t kMeshNum = 4;
constexpr float kSize = 32.0f, kHeightScale = 6.0f;
constexpr float kGround[3] = {0.35f, 0.65f, 0.3f};
constexpr float kHighlight[3] = {1.0f, 0.85f, 0.2f};
constexpr float kBoxColour[3] = {1.0f, 0.5f, 0.1f};
constexpr float kBox[3] = {-8.0f, 9.0f, 0.0f};  // centre of the 2 x 2 x 2 box
constexpr float kMirrorZ = 24.0f;

VornCamera* camera = nullptr;
VornSurface* map = nullptr;
VornSurface* depth = nullptr;
VornModel* field = nullptr;
VornModel* box = nullptr;
std::vector<uint8_t> heights;  // the map's red bytes, row by row
int32_t picked = -1;
VornVector pickPoint;

float CameraX(int frame) { return -3.0f + 0.5f * static_cast<float>(frame); }
VornVector PointerAt(int frame) {
  return VornVector(250.0f + 30.0f * static_cast<float>(frame), 300.0f, 0.0f);
}

void Colour(VornMesh* mesh, const float rgb[3]) {
  D3DMATERIAL8 m{};
  m.Diffuse = {rgb[0], rgb[1], rgb[2], 1.0f};
  m.Ambient = m.Diffuse;
  static_cast<VornMaterial*>(mesh->materials.GetTop())->SetMaterial(&m);
}

VornMesh* FieldMesh(int32_t id) { return static_cast<VornMesh*>(field->meshes.GetData(id)); }

bool ReadHeights(std::string* error) {
  void* bits = nullptr;
  int32_t pitch = 0;
  if (map->GetWidth() != kSide || map->GetHeight() != kSide || !map->Lock(&bits, &pitch)) {
    *error = "demo\\models\\height.bmp: not a 65 x 65 picture that can be read";
    return false;
  }
  heights.resize(size_t{kSide} * kSide);
  for (int i = 0; i < kSide; ++i)
    for (int j = 0; j < kSide; ++j)
      heights[static_cast<size_t>(i) * kSide + j] =
          static_cast<uint8_t*>(bits)[i * pitch + j * 4 + 2];
  map->Unlock();
  return true;
}

bool Setup(std::string* error) {
  camera = CreateCamera();
  map =
      CreateSurface(DataFile("demo\\models\\height.bmp").c_str(), kVornSurfaceA8R8G8B8, 0, nullptr);
  depth = CreateDepthBuffer(640, 480, nullptr);
  if (!camera || !map || !map->IsValid() || !depth || !depth->SetDepthBuffer()) {
    *error = "no camera, height map or depth buffer (see the log)";
    return false;
  }
  if (!ReadHeights(error)) return false;
  field = CreateModel(map, kMeshNum, kSize, kSize, kHeightScale, 4, nullptr);
  box = CreateModel(2.0f, 2.0f, 2.0f, nullptr);
  if (!field || field->GetMeshCount() != kMeshNum * kMeshNum || !box) {
    *error = "the height field or the box could not be made (see the log)";
    return false;
  }
  for (int32_t i = 0; i < field->GetMeshCount(); ++i) Colour(FieldMesh(i), kGround);
  VornMesh* boxMesh = static_cast<VornMesh*>(box->meshes.GetTop());
  boxMesh->shaderDesc.color = VS_COLOR_DIFFUSE;
  Colour(boxMesh, kBoxColour);
  boxMesh->CreateBuffer(nullptr);
  box->SetPosition(kBox[0], kBox[1], kBox[2]);
  camera->SetPerspective(60.0f, 1.0f, 200.0f, 0.0f);
  VornVector light(0.3f, -0.8f, 0.5f);
  light.NormalizeSelf();
  VornLight::SetDirection(0, &light);
  VornLight::SetDiffuse(0, 1.0f, 1.0f, 1.0f);
  VornLight::SetAmbient(0.25f);
  return true;
}

// The nearest of the last pick's hits: its mesh and world point; -1 when nothing was hit.
int32_t NearestHit(const VornVector& eye, VornVector* point) {
  std::vector<uint32_t> meshes(VornModel::GetHitMeshes(nullptr));
  VornModel::GetHitMeshes(meshes.data());
  int32_t best = -1;
  float bestDistance = 0.0f;
  for (uint32_t k = 0; k < meshes.size(); ++k)
    for (uint32_t h = 0; h < VornModel::GetHitFaces(k, nullptr); ++h) {
      VornVector local, world;
      VornModel::GetHitPoint(k, h, &local, &world);
      const VornVector d = world - eye;
      if (best < 0 || d.Length() < bestDistance) {
        best = static_cast<int32_t>(meshes[k]);
        bestDistance = d.Length();
        *point = world;
      }
    }
  return best;
}

void Frame(int frame) {
  const float cx = CameraX(frame);
  const VornVector eye(cx, 16.0f, -34.0f), target(cx, 2.0f, 0.0f);
  camera->LookAt(&eye, &target, nullptr);
  camera->UpdateView();
  camera->Apply();
  field->UpdateMatrix(0.0f);
  box->UpdateMatrix(0.0f);

  // The cell under the pointer takes the highlight.
  if (picked >= 0) Colour(FieldMesh(picked), kGround);
  const VornVector pointer = PointerAt(frame);
  picked = -1;
  if (VornModel::HitCheckSegment(field, -1, &pointer, 0, 0)) picked = NearestHit(eye, &pickPoint);
  if (picked >= 0) Colour(FieldMesh(picked), kHighlight);

  VornGraphics::ClearDepth(1.0f);
  VornGraphics::SetRenderState(D3DRS_ZENABLE, TRUE);
  VornGraphics::SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  VornGraphics::SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  field->Render();
  box->Render();
  // The image behind the mirror, inside its quad only; the mirror turns the winding round.
  const VornVector p1(-14, 16, kMirrorZ), p2(2, 16, kMirrorZ), p3(-14, 4, kMirrorZ),
      p4(2, 4, kMirrorZ);
  VornModel::SetMirror(&p1, &p2, &p3, &p4);
  VornGraphics::GetDevice()->SetRenderState(D3DRS_CLIPPLANEENABLE, 0xF);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  box->RenderMirror();
  VornGraphics::GetDevice()->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
  VornGraphics::SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  VornGraphics::SetRenderState(D3DRS_ZENABLE, FALSE);
}

uint32_t Pack(const float rgb[3]) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(rgb[c] * 255.0f + 0.5f) << (16 - 8 * c);
  return out;
}

// The map's height at (x, z): the grid's two triangles per sample square, split along the
// diagonal from (j + 1, i) to (j, i + 1), interpolated linearly.
float MapHeight(float x, float z) {
  const float spacing = kSize / static_cast<float>(kSide - 1);
  const float fx = (x + kSize / 2.0f) / spacing, fz = (z + kSize / 2.0f) / spacing;
  const int j = std::min(static_cast<int>(fx), kSide - 2),
            i = std::min(static_cast<int>(fz), kSide - 2);
  const float s = fx - static_cast<float>(j), t = fz - static_cast<float>(i);
  auto h = [](int col, int row) {
    return static_cast<float>(heights[static_cast<size_t>(row) * kSide + col]) * kHeightScale /
           255.0f;
  };
  if (s + t < 1.0f) return h(j, i) + s * (h(j + 1, i) - h(j, i)) + t * (h(j, i + 1) - h(j, i));
  return h(j + 1, i + 1) + (1.0f - s) * (h(j, i + 1) - h(j + 1, i + 1)) +
         (1.0f - t) * (h(j + 1, i) - h(j + 1, i + 1));
}

void Check(Problems* problems) {
  char line[200];
  if (picked < 0) {
    problems->push_back("the pointer picked no cell of the field");
  } else {
    const int cx = static_cast<int>(std::floor((pickPoint.x + kSize / 2.0f) / (kSize / 4.0f)));
    const int cz = static_cast<int>(std::floor((pickPoint.z + kSize / 2.0f) / (kSize / 4.0f)));
    if (picked != cz * kMeshNum + cx) {
      std::snprintf(line, sizeof line,
                    "picked mesh %d, the point (%.3f, %.3f) lies in cell (%d, %d)", picked,
                    static_cast<double>(pickPoint.x), static_cast<double>(pickPoint.z), cx, cz);
      problems->push_back(line);
    }
    const float want = MapHeight(pickPoint.x, pickPoint.z);
    const float got = field->GetHeight(pickPoint.x, pickPoint.z, nullptr);
    if (std::fabs(got - want) > 1e-3f || std::fabs(pickPoint.y - want) > 1e-3f) {
      std::snprintf(line, sizeof line, "height at the pick: %.4f (pick %.4f), map %.4f",
                    static_cast<double>(got), static_cast<double>(pickPoint.y),
                    static_cast<double>(want));
      problems->push_back(line);
    }
    if (!field->IsCellDrawn(static_cast<uint32_t>(cx), static_cast<uint32_t>(cz)))
      problems->push_back("the picked cell was not drawn");
  }
  int32_t x = 0, y = 0;
  Project(kBox[0], kBox[1], kBox[2] - 1.0f, &x, &y);  // the box's face toward the camera
  ExpectPixel(problems, "box, near face", x, y, Pack(kBoxColour));
  Project(kBox[0], kBox[1], 2.0f * kMirrorZ - kBox[2] - 1.0f, &x, &y);  // its image's near face
  ExpectPixel(problems, "box in the mirror", x, y, Pack(kBoxColour));
}

void Teardown() {
  for (VornModel** m : {&field, &box}) {
    if (*m) (*m)->Release();
    *m = nullptr;
  }
  if (IDirect3DDevice8* device = VornGraphics::GetDevice())
    device->SetRenderTarget(nullptr, nullptr);
  for (VornSurface** s : {&map, &depth}) {
    if (*s) (*s)->Release();
    *s = nullptr;
  }
  if (camera) camera->Release();
  camera = nullptr;
  picked = -1;
}

}  // namespace

Demo TerrainDemo() { return Demo{"terrain", kClear, &Setup, &Frame, &Check, &Teardown}; }

}  // namespace vorndemo
