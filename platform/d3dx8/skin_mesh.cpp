// The skin mesh object and its conversion into an indexed blended mesh: faces grouped into
// bone combinations that fit a matrix palette.
#include "platform/d3dx8/skin_mesh.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace platform::d3dx8 {
namespace {

// Turns the weight lists kept per bone into a mesh whose vertices carry up to three weights and
// palette slots. Blends first inverts the lists into a short blend per vertex. The conversion then
// sorts faces by attribute, packs them into bone combinations, gives each combination its own
// vertex copies, and only then creates the mesh and buffers. The passes are tied together by
// position: the sorted face order, the list of old vertices and the face and vertex ranges of one
// pass are the indices of the next.
constexpr DWORD kNoBone = 0xFFFFFFFFu;
constexpr int kMaxInfluences = 3;

// A vertex's strongest bones (strongest first), weights summing to 1; none for a vertex that
// no bone moves.
struct Blend {
  int count = 0;
  DWORD bones[kMaxInfluences] = {0, 0, 0};
  float weights[kMaxInfluences] = {0, 0, 0};
};

// Influences with a vertex out of range or a weight not above zero are dropped. The three
// strongest are then rescaled: 0.5, 0.3, 0.1, 0.1 keeps the first three, whose total 0.9 makes
// them about 0.556, 0.333 and 0.111.
std::vector<Blend> Blends(const std::vector<std::vector<Influence>>& bones, DWORD vertices) {
  std::vector<std::vector<std::pair<float, DWORD>>> all(vertices);
  for (DWORD b = 0; b < bones.size(); ++b)
    for (const Influence& i : bones[b])
      if (i.vertex < vertices && i.weight > 0) all[i.vertex].push_back({i.weight, b});
  std::vector<Blend> blends(vertices);
  for (DWORD v = 0; v < vertices; ++v) {
    auto& list = all[v];
    // The sort is stable, so equal weights keep bone order and the lower bone number wins the last
    // place.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    Blend& blend = blends[v];
    float total = 0;
    for (const auto& [weight, bone] : list) {
      if (blend.count == kMaxInfluences) break;
      blend.bones[blend.count] = bone;
      blend.weights[blend.count++] = weight;
      total += weight;
    }
    // A vertex without influences has count 0, so the division by a zero total is never reached.
    for (int k = 0; k < blend.count; ++k) blend.weights[k] /= total;
  }
  return blends;
}

// A bone's position in `bones` is its palette slot. `range` starts zeroed and its BoneId is filled
// in only when the output records are written.
struct Combination {
  D3DXBONECOMBINATION range{};
  std::vector<DWORD> bones;
};

// Adds the face's bones to the set; false (set unchanged) when that passes the palette size.
bool Fits(std::vector<DWORD>* set, const std::vector<DWORD>& face, DWORD paletteSize) {
  // Merging into a copy is what keeps the set intact on failure. With a palette of 4, {0,1,2}
  // takes a face needing {2,3}, but refuses one needing {3,4}, which would make five.
  std::vector<DWORD> merged = *set;
  for (DWORD b : face)
    if (std::find(merged.begin(), merged.end(), b) == merged.end()) merged.push_back(b);
  if (merged.size() > paletteSize) return false;
  *set = std::move(merged);
  return true;
}

}  // namespace

HRESULT SkinMesh::QueryInterface(REFIID, void** object) {
  if (object) *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SkinMesh::Release() {
  // The count is kept in a local because refs_ is gone once the object is deleted.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT SkinMesh::GetOriginalMesh(ID3DXMesh** mesh) {
  if (!mesh) return D3DERR_INVALIDCALL;
  *mesh = nullptr;
  const HRESULT failure = TakeMeshFailure(platform::testing::MeshCall::kGetOriginalMesh);
  if (FAILED(failure)) return failure;
  // The caller gets a reference of its own and must release it.
  original_->AddRef();
  *mesh = original_;
  return D3D_OK;
}

HRESULT SkinMesh::ConvertToIndexedBlendedMesh(DWORD options, const DWORD*, DWORD paletteSize,
                                              DWORD*, DWORD* numBoneCombinations,
                                              LPD3DXBUFFER* boneCombinations, DWORD* faceRemap,
                                              LPD3DXBUFFER* vertexRemap, ID3DXMesh** out) {
  // Outputs are cleared before the argument checks, so every early return leaves them null or
  // zero. faceRemap is written only on success.
  if (vertexRemap) *vertexRemap = nullptr;
  if (boneCombinations) *boneCombinations = nullptr;
  if (numBoneCombinations) *numBoneCombinations = 0;
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Palette slots are index bytes.
  if (!boneCombinations || !numBoneCombinations || paletteSize == 0 || paletteSize > 256)
    return D3DERR_INVALIDCALL;
  const HRESULT failure =
      TakeMeshFailure(platform::testing::MeshCall::kConvertToIndexedBlendedMesh);
  if (FAILED(failure)) return failure;

  Mesh& source = *original_;
  const DWORD vertexCount = source.GetNumVertices();
  const DWORD faceCount = static_cast<DWORD>(source.attributes.size());
  const std::vector<Blend> blends = Blends(bones_, vertexCount);

  // Faces in attribute order, each with the bones its corners need.
  std::vector<DWORD> order(faceCount);
  for (DWORD f = 0; f < faceCount; ++f) order[f] = f;
  // order[new face] is the old face. Attributes {1,0,1} give {1,0,2}: the stable sort keeps faces
  // of one attribute in their old order.
  std::stable_sort(order.begin(), order.end(),
                   [&](DWORD a, DWORD b) { return source.attributes[a] < source.attributes[b]; });
  std::vector<Combination> combinations;
  for (DWORD f : order) {
    std::vector<DWORD> need;
    for (int k = 0; k < 3; ++k) {
      const DWORD v = source.indices[3 * f + k];
      // Checked before blends[v] is read; the vertex copying pass below relies on this check too.
      if (v >= vertexCount) return D3DERR_INVALIDCALL;
      for (int i = 0; i < blends[v].count; ++i)
        if (std::find(need.begin(), need.end(), blends[v].bones[i]) == need.end())
          need.push_back(blends[v].bones[i]);
    }
    // One face can need up to nine bones, three for each corner. If they pass the palette size, no
    // combination could hold the face and the whole conversion fails.
    if (need.size() > paletteSize) return D3DERR_INVALIDCALL;
    const DWORD attribute = source.attributes[f];
    // Only the last combination is tried, which keeps each one a contiguous run of faces. Fits has
    // to come last in the test because it changes the set: it must not add bones to a combination
    // of another attribute.
    if (combinations.empty() || combinations.back().range.AttribId != attribute ||
        !Fits(&combinations.back().bones, need, paletteSize)) {
      Combination c;
      c.range.AttribId = attribute;
      c.range.FaceStart = combinations.empty() ? 0
                                               : combinations.back().range.FaceStart +
                                                     combinations.back().range.FaceCount;
      c.bones = need;
      combinations.push_back(std::move(c));
    }
    ++combinations.back().range.FaceCount;
  }

  // Each combination's own copies of the vertices its faces use, in order of first use.
  std::vector<DWORD> oldOf;
  std::vector<uint16_t> newIndices(static_cast<size_t>(faceCount) * 3);
  // Palette slot by bone, rewritten for each combination. Entries left from an earlier one do no
  // harm, since a vertex copy only looks up bones that its own combination holds.
  std::vector<DWORD> slotOf(bones_.size(), 0);
  for (Combination& c : combinations) {
    c.range.VertexStart = static_cast<DWORD>(oldOf.size());
    // The map starts afresh for each combination, so a vertex used by two of them is copied twice.
    // It has to be, as the same bone may sit in a different slot in each palette.
    std::vector<DWORD> local(vertexCount, kNoBone);
    for (DWORD f = c.range.FaceStart; f < c.range.FaceStart + c.range.FaceCount; ++f)
      for (int k = 0; k < 3; ++k) {
        const DWORD v = source.indices[3 * order[f] + k];
        if (local[v] == kNoBone) {
          local[v] = static_cast<DWORD>(oldOf.size());
          oldOf.push_back(v);
        }
        // Indices are 16 bits wide, so the copies of all combinations together may number at most
        // 65536.
        if (local[v] > 0xFFFFu) return D3DERR_INVALIDCALL;
        newIndices[3 * f + k] = static_cast<uint16_t>(local[v]);
      }
    c.range.VertexCount = static_cast<DWORD>(oldOf.size()) - c.range.VertexStart;
  }

  // In this format the last beta holds the index bytes, leaving room for two weights. Direct3D
  // takes the third as one minus their sum, so the weights must add up to 1.
  const DWORD fvf = D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 |
                    (source.GetFVF() & (D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK));
  Mesh* blended = Mesh::Create(faceCount, static_cast<DWORD>(oldOf.size()), options, fvf);
  if (!blended) return D3DERR_INVALIDCALL;
  // One buffer holds the records followed by their slot arrays. With two combinations and a
  // palette of 4, eight DWORDs follow the records and the second BoneId points at the fifth. The
  // pointers are valid only while the buffer lives.
  const size_t recordBytes = combinations.size() * sizeof(D3DXBONECOMBINATION);
  LPD3DXBUFFER table =
      BufferOf(nullptr, recordBytes + combinations.size() * paletteSize * sizeof(DWORD));
  LPD3DXBUFFER remap = vertexRemap ? BufferOf(oldOf.data(), oldOf.size() * sizeof(DWORD)) : nullptr;
  // Nothing has been handed to the caller yet, so whatever was created is released here.
  if (!table || (vertexRemap && !remap)) {
    if (table) table->Release();
    if (remap) remap->Release();
    blended->Release();
    return E_OUTOFMEMORY;
  }

  auto* records = static_cast<D3DXBONECOMBINATION*>(table->GetBufferPointer());
  auto* slots =
      reinterpret_cast<DWORD*>(static_cast<BYTE*>(table->GetBufferPointer()) + recordBytes);
  blended->indices = std::move(newIndices);
  for (size_t i = 0; i < combinations.size(); ++i) {
    const Combination& c = combinations[i];
    records[i] = c.range;
    records[i].BoneId = slots + i * paletteSize;
    for (DWORD s = 0; s < paletteSize; ++s) {
      // Slots past the combination's bones are marked kNoBone.
      records[i].BoneId[s] = s < c.bones.size() ? c.bones[s] : kNoBone;
      if (s < c.bones.size()) slotOf[c.bones[s]] = s;
    }
    for (DWORD f = c.range.FaceStart; f < c.range.FaceStart + c.range.FaceCount; ++f)
      blended->attributes[f] = c.range.AttribId;
    // An attribute that was split over several palettes gets several entries with the same id.
    blended->table.push_back({c.range.AttribId, c.range.FaceStart, c.range.FaceCount,
                              c.range.VertexStart, c.range.VertexCount});
    for (DWORD v = c.range.VertexStart; v < c.range.VertexStart + c.range.VertexCount; ++v) {
      // The other vertex data is carried over from the source; only weights and indices are
      // replaced.
      Vertex vertex = ReadVertex(source.Layout(), source.VertexAt(oldOf[v]));
      const Blend& blend = blends[oldOf[v]];
      std::fill(std::begin(vertex.weights), std::end(vertex.weights), 0.0f);
      std::fill(std::begin(vertex.indices), std::end(vertex.indices), BYTE{0});
      if (blend.count == 0) vertex.weights[0] = 1;  // slot 0, whole weight
      for (int k = 0; k < blend.count; ++k) {
        vertex.weights[k] = blend.weights[k];
        // The slot fits a byte because paletteSize is at most 256.
        vertex.indices[k] = static_cast<BYTE>(slotOf[blend.bones[k]]);
      }
      WriteVertex(blended->Layout(), vertex, blended->VertexAt(v));
    }
  }
  // The caller's array must have room for one DWORD per face.
  if (faceRemap) std::copy(order.begin(), order.end(), faceRemap);
  if (vertexRemap) *vertexRemap = remap;
  *numBoneCombinations = static_cast<DWORD>(combinations.size());
  *boneCombinations = table;
  *out = blended;
  return D3D_OK;
}

}  // namespace platform::d3dx8
