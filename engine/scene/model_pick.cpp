// Picking against models: segments and screen points against the triangles of the mesh system
// copies (object space, bind pose), mesh against mesh by spheres or boxes, the screen-point box
// probe, and the module-wide hit list the queries fill.
#include <algorithm>
#include <cstring>

#include "engine/graphics/graphics.h"
#include "engine/scene/mesh.h"
#include "engine/scene/model.h"

namespace {

// The hit list of the last query (drawing thread only; queries allocate nothing).
uint32_t hitCount;
uint32_t hitMeshes[VornModel::kMaxHitMeshes];
// Parallel to hitMeshes: record k holds the triangle hits of mesh hitMeshes[k]. At about 3.4 MB in
// total, the array belongs in static storage and not on the stack.
VornHitRecord records[VornModel::kMaxHitMeshes];

// Work values of a mesh test.
VornMatrix inverseWorld;

// Zeroing the records also resets their counts, which matters because HitCheckMesh appends at the
// count it finds.
void ClearHits() {
  hitCount = 0;
  std::memset(hitMeshes, 0, sizeof hitMeshes);
  std::memset(records, 0, sizeof records);
}

VornVector At(const float p[3]) { return VornVector(p[0], p[1], p[2]); }

void Store(float out[3], const VornVector& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

// All three coordinates strictly below lo or strictly above hi on one axis.
bool OutsideSpan(const float* v0, const float* v1, const float* v2, const VornVector& lo,
                 const VornVector& hi) {
  const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
  for (int a = 0; a < 3; ++a) {
    // The comparisons are strict so that a segment along an axis, whose span has no width on the
    // other two, keeps the triangles it crosses or touches. Passing this test does not prove a
    // hit.
    if (v0[a] < l[a] && v1[a] < l[a] && v2[a] < l[a]) return true;
    if (v0[a] > h[a] && v1[a] > h[a] && v2[a] > h[a]) return true;
  }
  return false;
}

VornMesh* MeshOf(VornModel* model, int32_t meshNo) {
  // Negative numbers are refused before the cast, which would turn -1 into 4294967295. Unlike
  // HitCheckRay, there is no fallback to every mesh.
  if (!model || meshNo < 0) return nullptr;
  return static_cast<VornMesh*>(model->meshes.GetData(static_cast<uint32_t>(meshNo)));
}

}  // namespace

uint32_t VornModel::IntersectTriangle(const VornVector* orig, const VornVector* dir,
                                      const VornVector* v0, const VornVector* v1,
                                      const VornVector* v2, float* t, float* u, float* v) {
  const VornVector e1 = *v1 - *v0, e2 = *v2 - *v0;
  VornVector p;
  p.Cross(*dir, e2);
  // The determinant is positive when dir runs against e1 x e2, so this one test rejects back
  // faces, edge-on triangles and near-zero areas, and keeps the later division away from zero.
  const float det = e1.Dot(p);
  if (det < 0.0001f) return 0;
  const VornVector s = *orig - *v0;
  // The barycentric values are compared with det instead of 1, which delays the division until a
  // hit is certain. With det 4, uu 1 and vv 2 the sum 3 passes, giving u 0.25 and v 0.5. After a
  // miss, u and v may hold undivided values.
  const float uu = s.Dot(p);
  if (u) *u = uu;
  if (uu < 0.0f || uu > det) return 0;
  VornVector q;
  q.Cross(s, e1);
  const float vv = dir->Dot(q);
  if (v) *v = vv;
  if (vv < 0.0f || uu + vv > det) return 0;
  const float inverse = 1.0f / det;
  // t counts in lengths of dir and may be negative, so the caller has to check its range.
  if (t) *t = e2.Dot(q) * inverse;
  if (u) *u = uu * inverse;
  if (v) *v = vv * inverse;
  return 1;
}

uint32_t VornModel::HitCheckMesh(VornMesh* mesh, const VornVector* p0, const VornVector* p1,
                                 uint32_t twoSided, uint32_t wantNormal) {
  // The capacity test must come before the record is taken, since hitCount may equal the array
  // size.
  if (!mesh || !p0 || !p1 || hitCount >= kMaxHitMeshes) return 0;
  VornHitRecord& r = records[hitCount];
  if (!mesh->vertices || !mesh->indices) return r.count > 0;
  // Moving the two end points into object space costs one inverse and leaves the vertices
  // untransformed.
  inverseWorld.InverseOf(mesh->world);
  VornVector a, b;
  a.TransformCoord(*p0, inverseWorld);
  b.TransformCoord(*p1, inverseWorld);
  const VornVector lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  const VornVector hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  const VornVector ab = b - a;
  const float len = ab.Length();
  // A segment of no length has no direction: it hits nothing.
  if (!(len > 0.0f)) return r.count > 0;
  VornVector dir;
  // With a unit direction, t is a distance in object space and can be compared with len: from z =
  // 0 to z = 10, a crossing at z = 4 gives t = 4.
  dir.Normalize(ab);
  // An incomplete last triangle is ignored, and the scan ends when the record is full. Hits keep
  // triangle order, so the first need not be the nearest.
  for (uint32_t i = 0; i + 2 < mesh->indexCount && r.count < VornHitRecord::kMaxHits; i += 3) {
    const uint32_t i0 = mesh->indices[i], i1 = mesh->indices[i + 1], i2 = mesh->indices[i + 2];
    if (i0 >= mesh->vertexCount || i1 >= mesh->vertexCount || i2 >= mesh->vertexCount) continue;
    const float* f0 = mesh->vertices[i0].position;
    const float* f1 = mesh->vertices[i1].position;
    const float* f2 = mesh->vertices[i2].position;
    if (OutsideSpan(f0, f1, f2, lo, hi)) continue;
    const VornVector v0 = At(f0), v1 = At(f1), v2 = At(f2);
    float t = 0.0f, u = 0.0f, v = 0.0f;
    // Swapping v1 and v2 reverses the winding, so the second call finds the back face that the
    // first one rejects.
    if (!IntersectTriangle(&a, &dir, &v0, &v1, &v2, &t, &u, &v) &&
        !(twoSided && IntersectTriangle(&a, &dir, &v0, &v2, &v1, &t, &u, &v)))
      continue;
    if (!(t >= 0.0f && t <= len)) continue;
    const VornVector point(a.x + dir.x * t, a.y + dir.y * t, a.z + dir.z * t);
    VornVector world;
    world.TransformCoord(point, mesh->world);
    Store(r.localPoint[r.count], point);
    Store(r.worldPoint[r.count], world);
    r.face[r.count] = i / 3;
    if (wantNormal) {
      VornVector n;
      // The normal follows the stored winding even when the back was hit. The world normal is not
      // normalised again: under a uniform scale of 2 its length is 2.
      n.Cross(v1 - v0, v2 - v0);
      n.NormalizeSelf();
      VornVector wn;
      wn.TransformNormal(n, mesh->world);
      Store(r.localNormal[r.count], n);
      Store(r.worldNormal[r.count], wn);
    }
    ++r.count;
  }
  return r.count > 0;
}

uint32_t VornModel::HitCheckRay(VornModel* model, int32_t meshNo, const VornVector* p0,
                                const VornVector* p1, uint32_t twoSided, uint32_t wantNormal) {
  ClearHits();
  if (!model || !p0 || !p1) return 0;
  // With a model attached, the mesh numbers, both given and reported, refer to the attached
  // model's list.
  VornModel* target = model->attached ? model->attached : model;
  const auto n = static_cast<int32_t>(target->meshes.GetCount());
  // With three meshes, 0 to 2 select one mesh, while -1 or 3 tests them all.
  const bool one = meshNo >= 0 && meshNo < n;
  int32_t i = 0;
  for (VornObject* o = target->meshes.GetTop(); o && hitCount < kMaxHitMeshes;
       o = o->GetNext(), ++i) {
    if (one && i != meshNo) continue;
    // The count advances only on a hit, so a mesh that was missed leaves its empty record to the
    // next one. If meshes 0 and 2 hit, they occupy records 0 and 1.
    if (HitCheckMesh(static_cast<VornMesh*>(o), p0, p1, twoSided, wantNormal))
      hitMeshes[hitCount++] = static_cast<uint32_t>(i);
  }
  return hitCount > 0;
}

uint32_t VornModel::HitCheckSegment(VornModel* model, int32_t meshNo, const VornVector* screenPoint,
                                    uint32_t twoSided, uint32_t wantNormal) {
  if (!screenPoint) {
    // HitCheckRay is not reached on this path, so the previous query's hits are cleared here.
    ClearHits();
    return 0;
  }
  VornVector nearPoint, farPoint;
  VornGraphics::UnprojectScreenPointW(&nearPoint, *screenPoint);
  VornGraphics::UnprojectScreenPointW(&farPoint, VornVector(screenPoint->x, screenPoint->y, 1));
  return HitCheckRay(model, meshNo, &nearPoint, &farPoint, twoSided, wantNormal);
}

uint32_t VornModel::HitCheckModel(uint32_t mode, VornModel* modelA, int32_t meshA,
                                  VornModel* modelB, int32_t meshB) {
  const VornMesh* a = MeshOf(modelA, meshA);
  const VornMesh* b = MeshOf(modelB, meshB);
  if (!a || !b) return 0;
  VornVector ca, cb;
  ca.TransformCoord(At(a->centre), a->world);
  cb.TransformCoord(At(b->centre), b->world);
  switch (mode) {
    case 0: {
      const float reach = a->radius + b->radius;
      const VornVector d = ca - cb;
      // Comparing squares avoids a root. The test is strict: radii 2 and 3 with centres exactly 5
      // apart do not hit.
      return reach * reach > d.Dot(d) ? 1 : 0;
    }
    case 1: {
      const float offsetA[3] = {ca.x, ca.y, ca.z}, offsetB[3] = {cb.x, cb.y, cb.z};
      // A gap on one axis is enough to separate the boxes; faces that just touch count as a hit.
      for (int k = 0; k < 3; ++k)
        if (!(a->boxMax[k] + offsetA[k] >= b->boxMin[k] + offsetB[k] &&
              a->boxMin[k] + offsetA[k] <= b->boxMax[k] + offsetB[k]))
          return 0;
      return 1;
    }
    case 2: {
      // This mode reads the corners and planes stored in the meshes, so they must have been placed
      // for the current world matrices.
      const uint32_t r =
          VornGraphics::CheckBoxInFrustum(a->boxCorners, a->boxPlanes, b->boxCorners, b->boxPlanes);
      return r == 0 || r == 2 ? 1 : 0;
    }
    default: return 0;
  }
}

uint32_t VornModel::GetHitMeshes(uint32_t* out) {
  // The buffer needs room for every hit mesh, at most kMaxHitMeshes entries; a null pointer just
  // asks for the count.
  if (out) std::memcpy(out, hitMeshes, hitCount * sizeof(uint32_t));
  return hitCount;
}

uint32_t VornModel::GetHitFaces(uint32_t record, uint32_t* out) {
  // The limit is the array size and not hitCount; unused records have a zero count after clearing
  // and so yield 0.
  if (record >= kMaxHitMeshes) return 0;
  const VornHitRecord& r = records[record];
  if (out) std::memcpy(out, r.face, r.count * sizeof(uint32_t));
  return r.count;
}

void VornModel::GetHitPoint(uint32_t record, uint32_t hit, VornVector* local, VornVector* world) {
  if (record >= kMaxHitMeshes || hit >= records[record].count) return;
  if (local) *local = At(records[record].localPoint[hit]);
  if (world) *world = At(records[record].worldPoint[hit]);
}

void VornModel::GetHitNormal(uint32_t record, uint32_t hit, VornVector* local, VornVector* world) {
  // Hits recorded without wantNormal give zero vectors here, because clearing left the normals at
  // zero.
  if (record >= kMaxHitMeshes || hit >= records[record].count) return;
  if (local) *local = At(records[record].localNormal[hit]);
  if (world) *world = At(records[record].worldNormal[hit]);
}

// Returns the first match in list order, not the nearest. It tests this model's own meshes even
// when another is attached, and leaves the hit list alone.
int32_t VornModel::ProbeScreenPoint(float x, float y, float z) {
  VornVector from, to;
  VornGraphics::UnprojectScreenPointW(&from, VornVector(x, y, z));
  VornGraphics::UnprojectScreenPointW(&to, VornVector(x, y, 1.0f));
  int32_t id = 0;
  for (VornObject* o = meshes.GetTop(); o; o = o->GetNext(), ++id) {
    const auto* mesh = static_cast<const VornMesh*>(o);
    // The probe in the mesh's own space, against its box.
    inverseWorld.InverseOf(mesh->world);
    VornVector a, b;
    a.TransformCoord(from, inverseWorld);
    b.TransformCoord(to, inverseWorld);
    // The direction is not normalised, since only hit or miss matters.
    const D3DXVECTOR3 lo(mesh->boxMin), hi(mesh->boxMax), position(a.x, a.y, a.z),
        direction(b.x - a.x, b.y - a.y, b.z - a.z);
    if (D3DXBoxBoundProbe(&lo, &hi, &position, &direction)) return id;
  }
  return -1;
}
