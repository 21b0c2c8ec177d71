// Internal: the mesh object, its vertex layouts and the armed failures of the test controls.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/d3dx8mesh.h"
#include "platform/testing/d3dx8mesh.h"

namespace platform::d3dx8 {

// Where the parts of one vertex lie in a layout.
struct VertexLayout {
  DWORD stride = 0;
  int weights = 0;      // float blend weights after the position
  bool ubyte4 = false;  // four index bytes after the weights
  bool normal = false;
  bool diffuse = false;
  bool tex = false;
};

// False for a layout meshes do not offer.
bool LayoutOf(DWORD fvf, VertexLayout* layout);

// One vertex, every part present; the defaults are those a clone gives for missing parts.
struct Vertex {
  float position[3] = {0, 0, 0};
  float weights[3] = {0, 0, 0};
  BYTE indices[4] = {0, 0, 0, 0};
  float normal[3] = {0, 0, 0};
  DWORD diffuse = 0xFFFFFFFFu;
  float uv[2] = {0, 0};
};

Vertex ReadVertex(const VertexLayout& layout, const BYTE* bytes);
void WriteVertex(const VertexLayout& layout, const Vertex& vertex, BYTE* bytes);

class Mesh final : public ID3DXMesh {
 public:
  // Null when the options or the layout are refused (32-bit indices, more vertices than
  // 16-bit indices reach, an unknown layout) or memory runs out.
  static Mesh* Create(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  DWORD STDMETHODCALLTYPE GetFVF() override { return fvf_; }
  DWORD STDMETHODCALLTYPE GetOptions() override { return options_; }
  DWORD STDMETHODCALLTYPE GetNumVertices() override { return numVertices_; }
  DWORD STDMETHODCALLTYPE GetNumFaces() override { return static_cast<DWORD>(attributes.size()); }
  DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() override { return layout_.stride; }
  HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD flags, BYTE** data) override;
  HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD flags, BYTE** data) override;
  HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD flags, DWORD** data) override;
  HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() override { return D3D_OK; }
  HRESULT STDMETHODCALLTYPE CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device,
                                         ID3DXMesh** out) override;
  HRESULT STDMETHODCALLTYPE Optimize(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                     DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                     ID3DXMesh** out) override;
  HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) override;

  const VertexLayout& Layout() const { return layout_; }
  BYTE* VertexAt(DWORD i) { return vertices.data() + static_cast<size_t>(i) * layout_.stride; }

  std::vector<BYTE> vertices;
  std::vector<uint16_t> indices;  // three per face
  std::vector<DWORD> attributes;  // one per face
  std::vector<D3DXATTRIBUTERANGE> table;

 private:
  Mesh(DWORD options, DWORD fvf, const VertexLayout& layout, DWORD numVertices)
      : options_(options), fvf_(fvf), layout_(layout), numVertices_(numVertices) {}
  ~Mesh() override = default;

  DWORD options_;
  DWORD fvf_;
  VertexLayout layout_;
  DWORD numVertices_;
  std::atomic<ULONG> refs_{1};
};

// The armed failure of the next call of that kind (taken), or S_OK.
HRESULT TakeMeshFailure(platform::testing::MeshCall call);

// A buffer holding these bytes, or null when memory runs out.
LPD3DXBUFFER BufferOf(const void* bytes, size_t size);

}  // namespace platform::d3dx8
