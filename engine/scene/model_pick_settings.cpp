// The model module's settings beside picking that the mesh drawing reads: the mirror matrix and
// its clip planes, the shadow camera and the texture archive.
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/scene/camera.h"
#include "engine/scene/model.h"
#include "platform/d3dx8math.h"

namespace {

D3DXVECTOR3 Point(const VornVector* v) { return D3DXVECTOR3(v->x, v->y, v->z); }

}  // namespace

void VornModel::SetMirror(const VornVector* p1, const VornVector* p2, const VornVector* p3,
                          const VornVector* p4) {
  if (!p1 || !p2 || !p3 || !p4) return;
  const D3DXVECTOR3 q1 = Point(p1), q2 = Point(p2), q3 = Point(p3);
  D3DXPLANE plane;
  D3DXPlaneFromPoints(&plane, &q1, &q2, &q3);
  if (Module().mirrorMatrix) {
    D3DXMATRIX reflect;
    D3DXMatrixReflect(&reflect, &plane);
    Module().mirrorMatrix->FromD3DMatrix(reflect);
  }
  VornMatrix viewProjection;
  VornCamera::GetViewProjection(&viewProjection);
  const VornVector* corners[4] = {p1, p2, p3, p4};
  D3DXVECTOR3 s[4];
  for (int k = 0; k < 4; ++k) {
    VornVector projected;
    projected.TransformProjected(*corners[k], viewProjection);
    s[k] = Point(&projected);
  }
  // Planes through the clip-space origin and the projected edges s1-s2, s2-s4, s4-s3, s3-s1.
  const D3DXVECTOR3 o(0.0f, 0.0f, 0.0f);
  const int edges[4][2] = {{1, 0}, {3, 1}, {2, 3}, {0, 2}};
  IDirect3DDevice8* device = VornGraphics::GetDevice();
  for (DWORD k = 0; k < 4; ++k) {
    D3DXPLANE clip;
    D3DXPlaneFromPoints(&clip, &s[edges[k][0]], &s[edges[k][1]], &o);
    const float values[4] = {clip.a, clip.b, clip.c, clip.d};
    if (device) device->SetClipPlane(k, values);
  }
}

void VornModel::SetShadowCamera(VornCamera* camera) {
  if (camera) camera->AddRef();
  if (Module().shadowCamera) Module().shadowCamera->Release();
  Module().shadowCamera = camera;
}

void VornModel::SetTextureArchive(const char* path) {
  char* archive = Module().textureArchive;
  std::memset(archive, 0, sizeof Module().textureArchive);
  if (path) std::strncpy(archive, path, sizeof Module().textureArchive - 1);
}
