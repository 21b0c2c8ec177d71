// Vertex normals weighted by the angle each face makes at the vertex.
#include <cmath>
#include <vector>

#include "platform/d3dx8/mesh.h"

namespace {

// Recomputes the normals of a mesh from its triangles. D3DXComputeNormals unpacks the vertices,
// adds each face's unit normal to its three corners scaled by the corner angle, then normalises
// the sums and writes them back. Unit turns a zero vector into zero, so degenerate faces add
// nothing and unused vertices end with a zero normal.
struct V3 {
  float x, y, z;
};
V3 Sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Unit(const V3& a) {
  const float length = std::sqrt(Dot(a, a));
  return length > 0 ? V3{a.x / length, a.y / length, a.z / length} : V3{0, 0, 0};
}

}  // namespace

HRESULT WINAPI D3DXComputeNormals(ID3DXMesh* base, const DWORD*) {
  // The cast is unchecked: base must be this library's own Mesh.
  auto* mesh = static_cast<platform::d3dx8::Mesh*>(base);
  if (!mesh || !mesh->Layout().normal) return D3DERR_INVALIDCALL;
  const platform::d3dx8::VertexLayout& layout = mesh->Layout();
  const DWORD count = mesh->GetNumVertices();
  std::vector<platform::d3dx8::Vertex> v(count);
  for (DWORD i = 0; i < count; ++i) v[i] = platform::d3dx8::ReadVertex(layout, mesh->VertexAt(i));
  std::vector<V3> sum(count, V3{0, 0, 0});
  for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
    const uint16_t* corner = &mesh->indices[3 * f];
    // Refuses a bad index before it is used; nothing has been written back yet, so the mesh is
    // unchanged.
    if (corner[0] >= count || corner[1] >= count || corner[2] >= count) return D3DERR_INVALIDCALL;
    const float* p[3] = {v[corner[0]].position, v[corner[1]].position, v[corner[2]].position};
    const V3 e1 = Sub(p[1], p[0]), e2 = Sub(p[2], p[0]);
    const V3 n =
        Unit({e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
    for (int k = 0; k < 3; ++k) {
      const V3 a = Unit(Sub(p[(k + 1) % 3], p[k])), b = Unit(Sub(p[(k + 2) % 3], p[k]));
      // Rounding can push the dot product of unit vectors just past 1, where acos gives NaN. A
      // right-angled corner weighs about 1.571, a 45-degree one half of that.
      const float angle = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(a, b))));
      V3& s = sum[corner[k]];
      s = {s.x + n.x * angle, s.y + n.y * angle, s.z + n.z * angle};
    }
  }
  for (DWORD i = 0; i < count; ++i) {
    const V3 n = Unit(sum[i]);
    v[i].normal[0] = n.x;
    v[i].normal[1] = n.y;
    v[i].normal[2] = n.z;
    platform::d3dx8::WriteVertex(layout, v[i], mesh->VertexAt(i));
  }
  return D3D_OK;
}
