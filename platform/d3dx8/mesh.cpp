// The mesh object: creation, locks, layout conversion, the attribute sort and its table.
#include "platform/d3dx8/mesh.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace platform::d3dx8 {

// Keeps a mesh in ordinary vectors and implements its creation, locks, cloning, attribute sort and
// table. Meshes are made through Mesh::Create, which relies on LayoutOf to accept the vertex
// format and fix the stride. CloneMeshFVF converts vertices by way of the full Vertex struct,
// while Optimize builds a reordered mesh and its table and leaves the source alone. Some calls
// first ask TakeMeshFailure for a failure that a test has armed; those slots are shared
// process-wide behind a mutex.
bool LayoutOf(DWORD fvf, VertexLayout* layout) {
  constexpr DWORD kKnown = D3DFVF_POSITION_MASK | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL |
                           D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK;
  if (fvf & ~kKnown) return false;
  VertexLayout l;
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZB1 && position != D3DFVF_XYZB2 &&
      position != D3DFVF_XYZB3)
    return false;
  // The blended position codes go up in steps of 2 after D3DFVF_XYZRHW (4): XYZB1 is 6 and gives
  // 1, XYZB3 is 10 and gives 3.
  const int betas = position == D3DFVF_XYZ ? 0 : static_cast<int>((position - D3DFVF_XYZRHW) / 2);
  l.ubyte4 = (fvf & D3DFVF_LASTBETA_UBYTE4) != 0;
  if (l.ubyte4 && betas == 0) return false;
  // The four index bytes take the place of the last beta, so XYZB3 with LASTBETA_UBYTE4 has two
  // float weights. That is why the flag is refused when there are no betas.
  l.weights = betas - (l.ubyte4 ? 1 : 0);
  l.normal = (fvf & D3DFVF_NORMAL) != 0;
  l.diffuse = (fvf & D3DFVF_DIFFUSE) != 0;
  const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > 1) return false;
  l.tex = texCount == 1;
  // All betas count here, including the one that holds index bytes, since both forms take 4 bytes.
  // XYZB1 with a normal and one texture set is 12 + 4 + 12 + 8 = 36.
  l.stride = 12 + 4 * static_cast<DWORD>(betas) + (l.normal ? 12 : 0) + (l.diffuse ? 4 : 0) +
             (l.tex ? 8 : 0);
  *layout = l;
  return true;
}

// Walks the parts in their fixed FVF order, and p must have layout.stride readable bytes. Parts
// the layout lacks keep the defaults of Vertex. The memcpy calls put no alignment demand on p.
Vertex ReadVertex(const VertexLayout& layout, const BYTE* p) {
  Vertex v;
  std::memcpy(v.position, p, 12);
  p += 12;
  std::memcpy(v.weights, p, 4 * static_cast<size_t>(layout.weights));
  p += 4 * layout.weights;
  if (layout.ubyte4) {
    std::memcpy(v.indices, p, 4);
    p += 4;
  }
  if (layout.normal) {
    std::memcpy(v.normal, p, 12);
    p += 12;
  }
  if (layout.diffuse) {
    std::memcpy(&v.diffuse, p, 4);
    p += 4;
  }
  if (layout.tex) std::memcpy(v.uv, p, 8);
  return v;
}

// Must keep the same part order and sizes as ReadVertex, or conversions would scramble data. Parts
// of v that the layout lacks are dropped.
void WriteVertex(const VertexLayout& layout, const Vertex& v, BYTE* p) {
  std::memcpy(p, v.position, 12);
  p += 12;
  std::memcpy(p, v.weights, 4 * static_cast<size_t>(layout.weights));
  p += 4 * layout.weights;
  if (layout.ubyte4) {
    std::memcpy(p, v.indices, 4);
    p += 4;
  }
  if (layout.normal) {
    std::memcpy(p, v.normal, 12);
    p += 12;
  }
  if (layout.diffuse) {
    std::memcpy(p, &v.diffuse, 4);
    p += 4;
  }
  if (layout.tex) std::memcpy(p, v.uv, 8);
}

Mesh* Mesh::Create(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf) {
  VertexLayout layout;
  if ((options & D3DXMESH_32BIT) || !LayoutOf(fvf, &layout)) return nullptr;
  // 0x10000 vertices is the most that 16-bit indices can address, the last being 0xFFFF.
  if (numVertices > 0x10000u || numFaces > 0x1000000u) return nullptr;
  Mesh* mesh = new (std::nothrow) Mesh(options, fvf, layout, numVertices);
  if (!mesh) return nullptr;
  // Catches the vectors' bad_alloc, so callers see a null pointer and the half-built mesh is
  // freed.
  try {
    mesh->vertices.assign(static_cast<size_t>(numVertices) * layout.stride, 0);
    mesh->indices.assign(static_cast<size_t>(numFaces) * 3, 0);
    mesh->attributes.assign(numFaces, 0);
  } catch (const std::bad_alloc&) {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

HRESULT Mesh::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Mesh::Release() {
  // The count is kept in a local because the member is gone once the object deletes itself.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Hands out the vector's own storage, so writes take effect at once and unlocking has nothing to
// do. The flags are ignored.
HRESULT Mesh::LockVertexBuffer(DWORD, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = vertices.data();
  return D3D_OK;
}

HRESULT Mesh::LockIndexBuffer(DWORD, BYTE** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = reinterpret_cast<BYTE*>(indices.data());
  return D3D_OK;
}

// Writing attributes through this pointer does not rebuild the attribute table; Optimize computes
// one for the mesh it returns.
HRESULT Mesh::LockAttributeBuffer(DWORD, DWORD** data) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = attributes.data();
  return D3D_OK;
}

HRESULT Mesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8*, ID3DXMesh** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  const HRESULT failure = TakeMeshFailure(platform::testing::MeshCall::kCloneMeshFVF);
  if (FAILED(failure)) return failure;
  Mesh* clone = Create(GetNumFaces(), numVertices_, options, fvf);
  if (!clone) return D3DERR_INVALIDCALL;
  // Goes part by part through Vertex, so a diffuse colour that is new in the clone becomes opaque
  // white. Vertex numbers do not change, which lets the indices and the table be copied as they
  // are.
  for (DWORD i = 0; i < numVertices_; ++i)
    WriteVertex(clone->layout_, ReadVertex(layout_, VertexAt(i)), clone->VertexAt(i));
  clone->indices = indices;
  clone->attributes = attributes;
  clone->table = table;
  *out = clone;
  return D3D_OK;
}

HRESULT Mesh::Optimize(DWORD flags, const DWORD*, DWORD*, DWORD* faceRemap,
                       LPD3DXBUFFER* vertexRemap, ID3DXMesh** out) {
  if (vertexRemap) *vertexRemap = nullptr;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (flags != D3DXMESHOPT_ATTRSORT) return D3DERR_INVALIDCALL;
  const HRESULT failure = TakeMeshFailure(platform::testing::MeshCall::kOptimize);
  if (FAILED(failure)) return failure;

  const DWORD faces = GetNumFaces();
  std::vector<DWORD> order(faces);
  for (DWORD f = 0; f < faces; ++f) order[f] = f;
  // order maps new face to old face. Stability keeps faces of one attribute in their original
  // order: attributes {1, 0, 1, 0} give {1, 3, 0, 2}.
  std::stable_sort(order.begin(), order.end(),
                   [&](DWORD a, DWORD b) { return attributes[a] < attributes[b]; });
  // New vertex numbers in order of first use by the sorted faces; unused vertices last.
  constexpr DWORD kUnset = 0xFFFFFFFFu;
  // newOf maps old vertex to new and oldOf maps new to old; the two stay inverse to each other.
  std::vector<DWORD> newOf(numVertices_, kUnset);
  std::vector<DWORD> oldOf;
  oldOf.reserve(numVertices_);
  for (DWORD f : order)
    for (int k = 0; k < 3; ++k) {
      const uint16_t v = indices[3 * f + k];
      // An index past the vertex count has no entry in newOf, so it is passed over here and copied
      // unchanged below.
      if (v < numVertices_ && newOf[v] == kUnset) {
        newOf[v] = static_cast<DWORD>(oldOf.size());
        oldOf.push_back(v);
      }
    }
  // Gives unused vertices numbers too, so that oldOf has an entry for every vertex when the copy
  // loop reads it.
  for (DWORD v = 0; v < numVertices_; ++v)
    if (newOf[v] == kUnset) {
      newOf[v] = static_cast<DWORD>(oldOf.size());
      oldOf.push_back(v);
    }

  Mesh* sorted = Create(faces, numVertices_, options_, fvf_);
  if (!sorted) return E_OUTOFMEMORY;
  for (DWORD v = 0; v < numVertices_; ++v)
    std::memcpy(sorted->VertexAt(v), VertexAt(oldOf[v]), layout_.stride);
  for (DWORD f = 0; f < faces; ++f) {
    const DWORD old = order[f];
    sorted->attributes[f] = attributes[old];
    for (int k = 0; k < 3; ++k) {
      const uint16_t v = indices[3 * old + k];
      sorted->indices[3 * f + k] = static_cast<uint16_t>(v < numVertices_ ? newOf[v] : v);
    }
  }
  // The outer loop has no step of its own: the inner one moves f past the whole run of equal
  // attributes. Sorting beforehand ensures one range per attribute.
  for (DWORD f = 0; f < faces;) {
    D3DXATTRIBUTERANGE r{sorted->attributes[f], f, 0, 0xFFFFFFFFu, 0};
    DWORD last = 0;
    for (; f < faces && sorted->attributes[f] == r.AttribId; ++f, ++r.FaceCount)
      for (int k = 0; k < 3; ++k) {
        const DWORD v = sorted->indices[3 * f + k];
        r.VertexStart = std::min(r.VertexStart, v);
        last = std::max(last, v);
      }
    // The range spans lowest to highest index used, both included: 4 to 9 gives a count of 6.
    r.VertexCount = last - r.VertexStart + 1;
    sorted->table.push_back(r);
  }
  if (vertexRemap) {
    *vertexRemap = BufferOf(oldOf.data(), oldOf.size() * sizeof(DWORD));
    if (!*vertexRemap) {
      // The caller has not received the mesh yet, so its only reference is dropped here.
      sorted->Release();
      return E_OUTOFMEMORY;
    }
  }
  // Both remaps give the old number for each new one. faceRemap needs room for one DWORD per face.
  if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
  *out = sorted;
  return D3D_OK;
}

// With a null out this reports just the entry count, so a caller can size its array first. The
// incoming *size is not read, so out must have room for the whole table.
HRESULT Mesh::GetAttributeTable(D3DXATTRIBUTERANGE* out, DWORD* size) {
  if (!size) return D3DERR_INVALIDCALL;
  const HRESULT failure = TakeMeshFailure(platform::testing::MeshCall::kGetAttributeTable);
  if (FAILED(failure)) return failure;
  *size = static_cast<DWORD>(table.size());
  if (out) std::copy(table.begin(), table.end(), out);
  return D3D_OK;
}

LPD3DXBUFFER BufferOf(const void* bytes, size_t size) {
  LPD3DXBUFFER buffer = nullptr;
  if (FAILED(D3DXCreateBuffer(static_cast<DWORD>(size), &buffer))) return nullptr;
  if (bytes && size) std::memcpy(buffer->GetBufferPointer(), bytes, size);
  return buffer;
}

namespace {

// One slot per MeshCall, indexed by its numeric value, which must therefore stay below 6. S_OK
// means nothing is armed.
struct Controls {
  std::mutex mutex;
  HRESULT failures[6] = {S_OK, S_OK, S_OK, S_OK, S_OK, S_OK};
};

// A function-local static is built on first use, with thread-safe initialisation, so it does not
// depend on start-up order.
Controls& State() {
  static Controls controls;
  return controls;
}

}  // namespace

// Reads and clears the slot under one lock, so an armed failure hits exactly one call even with
// several threads.
HRESULT TakeMeshFailure(platform::testing::MeshCall call) {
  Controls& c = State();
  std::lock_guard<std::mutex> hold(c.mutex);
  HRESULT& slot = c.failures[static_cast<int>(call)];
  const HRESULT failure = slot;
  slot = S_OK;
  return failure;
}

}  // namespace platform::d3dx8

namespace platform::testing {

// Arming the same call again before it is taken replaces the earlier result.
void FailNextMeshCall(MeshCall call, HRESULT result) {
  platform::d3dx8::Controls& c = platform::d3dx8::State();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.failures[static_cast<int>(call)] = result;
}

void ResetMeshCalls() {
  platform::d3dx8::Controls& c = platform::d3dx8::State();
  std::lock_guard<std::mutex> hold(c.mutex);
  for (HRESULT& f : c.failures) f = S_OK;
}

}  // namespace platform::testing

HRESULT WINAPI D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                                 IDirect3DDevice8*, ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = platform::d3dx8::Mesh::Create(numFaces, numVertices, options, fvf);
  return *mesh ? D3D_OK : D3DERR_INVALIDCALL;
}
