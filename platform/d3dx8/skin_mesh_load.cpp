// Reading a skin mesh from an X-file Mesh data object and its children.
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3dx8/skin_mesh.h"
#include "platform/d3dx8tex.h"

namespace platform::d3dx8 {
namespace {

// Builds a skin mesh from an X-file mesh object in two stages. Parse reads the data and its
// children into plain vectors, checking every count and index there, so that the later steps can
// index without checks. Split then turns positions with several normals into separate vertices,
// BuildMesh writes them as triangles, and VertexWeights moves the bone weights onto them. Load
// runs these steps in order and hands over the results once nothing more can fail.
const GUID kSkinMeshHeader = {
    0x3CF169CE, 0xFF7C, 0x44AB, {0x93, 0xC0, 0xF7, 0x8F, 0x62, 0xD1, 0x72, 0xE2}};
const GUID kSkinWeights = {
    0x6F0D123B, 0xBAD2, 0x4167, {0xA0, 0xD0, 0x80, 0x22, 0x4F, 0x25, 0xFA, 0xBB}};

constexpr HRESULT kBadData = D3DXERR_INVALIDDATA;
constexpr DWORD kMaxCount = 0x1000000u;

// Reads the bytes GetData gives, never past their end.
class Reader {
 public:
  // Keeps a pointer into the object's data without copying it, so a Reader must not outlive the
  // object it reads.
  explicit Reader(IDirectXFileData* data) {
    DWORD size = 0;
    void* bytes = nullptr;
    if (SUCCEEDED(data->GetData(nullptr, &size, &bytes)) && bytes) {
      p_ = static_cast<const BYTE*>(bytes);
      left_ = size;
    } else {
      ok_ = false;
    }
  }
  bool Ok() const { return ok_; }
  // Once a read fails, this and all later reads return zero. Callers can therefore read a whole
  // run of values and test Ok once at the end.
  DWORD Dword() { return Take<DWORD>(); }
  WORD Word() { return Take<WORD>(); }
  float Float() { return Take<float>(); }
  // The data holds a pointer to the text, not the characters, so this advances by the size of a
  // pointer.
  const char* String() { return Take<const char*>(); }
  // A count of records of `bytes` each that the data can still hold.
  DWORD Count(size_t bytes) {
    const DWORD n = Dword();
    // The limit is tested first, which keeps the product small: 0x1000000 records of 20 bytes
    // still fit a 32-bit size_t. Checking against the bytes left stops a bad count from causing a
    // huge resize.
    if (n > kMaxCount || static_cast<size_t>(n) * bytes > left_) ok_ = false;
    return ok_ ? n : 0;
  }

 private:
  template <typename T>
  T Take() {
    T value{};
    if (!ok_ || left_ < sizeof(T)) {
      ok_ = false;
      return value;
    }
    // Copied bytewise because a value may lie at an unaligned address.
    std::memcpy(&value, p_, sizeof(T));
    p_ += sizeof(T);
    left_ -= sizeof(T);
    return value;
  }
  const BYTE* p_ = nullptr;
  size_t left_ = 0;
  bool ok_ = true;
};

// Corner indices of one polygon, into the positions or into the normals. ReadFaces accepts no face
// with fewer than three.
struct Face {
  std::vector<DWORD> corners;
};

struct Material {
  D3DMATERIAL8 d3d{};
  std::string texture;
  bool textured = false;
};

struct Bone {
  std::string name;
  std::vector<Influence> weights;  // by position
  float offset[16] = {};
};

// The position and face vectors must be filled before any child is read, since the children are
// checked against their sizes.
struct Parsed {
  std::vector<float> positions;  // three per position
  std::vector<Face> faces;
  bool hasNormals = false;
  std::vector<float> normals;  // three per normal
  std::vector<Face> normalFaces;
  std::vector<float> uvs;                       // two per position, or empty
  std::vector<std::pair<DWORD, DWORD>> colors;  // position, colour
  bool hasColors = false;
  bool hasMaterials = false;
  // One entry per face once a material list has been read, each an index into `materials`.
  std::vector<DWORD> faceMaterials;
  std::vector<Material> materials;
  // Stays -1 when no header is found, which turns off the bone count check in Parse.
  int headerBones = -1;
  std::vector<Bone> bones;
};

bool IsType(IDirectXFileData* data, const GUID& type) {
  const GUID* t = nullptr;
  return SUCCEEDED(data->GetType(&t)) && t && *t == type;
}

// Calls visit(child) for every data object below `data` (references resolved when asked).
template <typename Visit>
bool EachChild(IDirectXFileData* data, bool resolve, Visit visit) {
  IDirectXFileObject* object = nullptr;
  // The walk ends at the first call that fails or gives no object, and that counts as success.
  while (SUCCEEDED(data->GetNextObject(&object)) && object) {
    IDirectXFileData* child = nullptr;
    if (FAILED(object->QueryInterface(IID_IDirectXFileData, reinterpret_cast<void**>(&child)))) {
      IDirectXFileDataReference* reference = nullptr;
      if (resolve && SUCCEEDED(object->QueryInterface(IID_IDirectXFileDataReference,
                                                      reinterpret_cast<void**>(&reference)))) {
        const HRESULT hr = reference->Resolve(&child);
        reference->Release();
        // A reference that cannot be resolved ends the walk with failure, whereas an object that
        // is neither data nor a wanted reference is skipped below.
        if (FAILED(hr)) {
          object->Release();
          return false;
        }
      }
    }
    // The child has its own reference from QueryInterface or Resolve, so the object can go first.
    object->Release();
    if (!child) continue;
    const bool ok = visit(child);
    child->Release();
    if (!ok) return false;
  }
  return true;
}

bool ReadFaces(Reader* r, std::vector<Face>* faces, DWORD indexLimit) {
  // Eight bytes per face is only a lower bound to limit the resize; a valid face takes at least
  // 16, its count and three indices.
  const DWORD count = r->Count(8);
  faces->resize(count);
  for (Face& face : *faces) {
    const DWORD n = r->Count(4);
    // Also catches a failed Count, which returns 0. BuildMesh relies on the minimum when it
    // subtracts 2 from the corner count.
    if (n < 3) return false;
    face.corners.resize(n);
    for (DWORD& i : face.corners)
      if ((i = r->Dword()) >= indexLimit) return false;
  }
  // A read past the end gives index 0, which can pass the limit check, so the reader's state
  // decides at the end.
  return r->Ok();
}

void ReadColor(Reader* r, D3DCOLORVALUE* c, bool alpha) {
  c->r = r->Float();
  c->g = r->Float();
  c->b = r->Float();
  c->a = alpha ? r->Float() : 1.0f;
}

bool ReadMaterial(IDirectXFileData* data, Material* m) {
  if (!IsType(data, TID_D3DRMMaterial)) return false;
  Reader r(data);
  // The reads follow the record's layout: four floats of diffuse, power, then three each of
  // specular and emissive. Ambient is not among them and stays zero.
  ReadColor(&r, &m->d3d.Diffuse, true);
  m->d3d.Power = r.Float();
  ReadColor(&r, &m->d3d.Specular, false);
  ReadColor(&r, &m->d3d.Emissive, false);
  if (!r.Ok()) return false;
  return EachChild(data, false, [&](IDirectXFileData* child) {
    if (!IsType(child, TID_D3DRMTextureFilename)) return true;
    Reader t(child);
    const char* name = t.String();
    if (!t.Ok() || !name) return false;
    // The text is copied because the child is released after the visit. If there are several file
    // names, the last one wins.
    m->texture = name;
    m->textured = true;
    return true;
  });
}

bool ReadMaterialList(IDirectXFileData* data, DWORD faces, Parsed* out) {
  Reader r(data);
  const DWORD count = r.Dword();
  const DWORD n = r.Count(4);
  // An empty list is accepted only for a mesh without faces. That keeps faceMaterials[n - 1] valid
  // below: six faces with the list {0, 1} get 0, 1, 1, 1, 1, 1.
  if (!r.Ok() || n > faces || (n == 0 && faces > 0)) return false;
  out->faceMaterials.resize(faces);
  for (DWORD f = 0; f < n; ++f)
    if ((out->faceMaterials[f] = r.Dword()) >= count) return false;
  // Faces the list leaves out take its last entry.
  for (DWORD f = n; f < faces; ++f) out->faceMaterials[f] = out->faceMaterials[n - 1];
  if (!r.Ok()) return false;
  // Materials may be given by reference, so references are resolved here, unlike in the other
  // walks.
  const bool ok = EachChild(data, true, [&](IDirectXFileData* child) {
    Material m;
    if (!ReadMaterial(child, &m)) return false;
    out->materials.push_back(std::move(m));
    return true;
  });
  out->hasMaterials = true;
  // The indices were checked against the stated count, so that many materials must really be
  // there.
  return ok && out->materials.size() == count;
}

bool ReadSkinWeights(IDirectXFileData* data, DWORD positions, Parsed* out) {
  Reader r(data);
  Bone bone;
  const char* name = r.String();
  const DWORD n = r.Count(8);
  if (!r.Ok() || !name) return false;
  bone.name = name;
  bone.weights.resize(n);
  // All vertex numbers come first, then all weights, then the matrix, hence the separate loops
  // over the same records.
  for (Influence& i : bone.weights)
    if ((i.vertex = r.Dword()) >= positions) return false;
  for (Influence& i : bone.weights) i.weight = r.Float();
  for (float& f : bone.offset) f = r.Float();
  if (!r.Ok()) return false;
  // The order of arrival fixes the bone's number, shared by the weights, names and transforms.
  out->bones.push_back(std::move(bone));
  return true;
}

// Children of other types are ignored and count as success.
bool ReadChild(IDirectXFileData* child, Parsed* out) {
  const DWORD positions = static_cast<DWORD>(out->positions.size() / 3);
  const DWORD faces = static_cast<DWORD>(out->faces.size());
  if (IsType(child, TID_D3DRMMeshNormals)) {
    Reader r(child);
    const DWORD n = r.Count(12);
    out->normals.resize(static_cast<size_t>(n) * 3);
    for (float& f : out->normals) f = r.Float();
    // Normal faces must match the position faces in number and corner for corner, because Split
    // walks both with the same indices.
    if (!ReadFaces(&r, &out->normalFaces, n) || out->normalFaces.size() != faces) return false;
    for (DWORD f = 0; f < faces; ++f)
      if (out->normalFaces[f].corners.size() != out->faces[f].corners.size()) return false;
    out->hasNormals = true;
  } else if (IsType(child, TID_D3DRMMeshTextureCoords)) {
    Reader r(child);
    // A failed Count gives 0, which differs from any mesh with positions; r.Ok() covers a mesh
    // with none.
    if (r.Count(8) != positions) return false;
    out->uvs.resize(static_cast<size_t>(positions) * 2);
    for (float& f : out->uvs) f = r.Float();
    return r.Ok();
  } else if (IsType(child, TID_D3DRMMeshVertexColors)) {
    Reader r(child);
    // A record is a position index and four floats, 20 bytes.
    const DWORD n = r.Count(20);
    for (DWORD i = 0; i < n; ++i) {
      const DWORD at = r.Dword();
      float c[4];
      for (float& f : c) f = r.Float();
      if (at >= positions) return false;
      DWORD argb = 0;
      // Alpha goes in first so that it ends up in the top byte. Red 1, green 0.5, blue 0, alpha 1
      // gives 0xFFFF8000: each channel is clamped to 0..1, scaled by 255 and rounded, so 0.5
      // becomes 128.
      for (int k : {3, 0, 1, 2}) {
        const float v = c[k] < 0 ? 0 : (c[k] > 1 ? 1 : c[k]);
        argb = (argb << 8) | static_cast<DWORD>(v * 255.0f + 0.5f);
      }
      out->colors.push_back({at, argb});
    }
    out->hasColors = true;
    return r.Ok();
  } else if (IsType(child, TID_D3DRMMeshMaterialList)) {
    return ReadMaterialList(child, faces, out);
  } else if (IsType(child, kSkinMeshHeader)) {
    Reader r(child);
    // Two words are skipped to reach the bone count.
    r.Word();
    r.Word();
    out->headerBones = r.Word();
    return r.Ok();
  } else if (IsType(child, kSkinWeights)) {
    return ReadSkinWeights(child, positions, out);
  }
  return true;
}

bool Parse(IDirectXFileData* data, Parsed* out) {
  if (!IsType(data, TID_D3DRMMesh)) return false;
  Reader r(data);
  const DWORD positions = r.Count(12);
  out->positions.resize(static_cast<size_t>(positions) * 3);
  for (float& f : out->positions) f = r.Float();
  if (!ReadFaces(&r, &out->faces, positions)) return false;
  if (!EachChild(data, false, [&](IDirectXFileData* c) { return ReadChild(c, out); })) return false;
  // The header is optional, but when present its count must equal the number of weight objects
  // read.
  return out->headerBones < 0 || static_cast<size_t>(out->headerBones) == out->bones.size();
}

// The buffers the caller gets.
struct Results {
  LPD3DXBUFFER materials = nullptr;
  LPD3DXBUFFER names = nullptr;
  LPD3DXBUFFER transforms = nullptr;
  // Releases what is still held. Load swaps out the buffers the caller asked for, leaving null in
  // their place, so only unclaimed ones are freed here.
  ~Results() {
    for (LPD3DXBUFFER b : {materials, names, transforms})
      if (b) b->Release();
  }
};

// Records come first, then the file names they point to, all in one buffer. Two materials of which
// one has the texture "a.bmp" take two records plus 6 bytes. The names live only as long as the
// buffer.
LPD3DXBUFFER MaterialBuffer(const std::vector<Material>& materials) {
  size_t bytes = materials.size() * sizeof(D3DXMATERIAL);
  for (const Material& m : materials) bytes += m.textured ? m.texture.size() + 1 : 0;
  LPD3DXBUFFER buffer = BufferOf(nullptr, bytes);
  if (!buffer) return nullptr;
  auto* records = static_cast<D3DXMATERIAL*>(buffer->GetBufferPointer());
  char* text = reinterpret_cast<char*>(records + materials.size());
  for (size_t i = 0; i < materials.size(); ++i) {
    records[i].MatD3D = materials[i].d3d;
    if (!materials[i].textured) continue;
    // The extra byte copies the terminating NUL.
    std::memcpy(text, materials[i].texture.c_str(), materials[i].texture.size() + 1);
    records[i].pTextureFilename = text;
    text += materials[i].texture.size() + 1;
  }
  return buffer;
}

// A table of pointers followed by the names it points to. With 4-byte pointers, "hip" and "knee"
// take 8 + 4 + 5 = 17 bytes.
LPD3DXBUFFER NameBuffer(const std::vector<Bone>& bones) {
  size_t bytes = bones.size() * sizeof(char*);
  for (const Bone& b : bones) bytes += b.name.size() + 1;
  LPD3DXBUFFER buffer = BufferOf(nullptr, bytes);
  if (!buffer) return nullptr;
  auto* pointers = static_cast<char**>(buffer->GetBufferPointer());
  char* text = reinterpret_cast<char*>(pointers + bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    std::memcpy(text, bones[i].name.c_str(), bones[i].name.size() + 1);
    pointers[i] = text;
    text += bones[i].name.size() + 1;
  }
  return buffer;
}

// One vertex per (position, normal) pair: vertex p is position p with the normal of its first
// corner; further normals of a position add vertices after the positions.
struct Corners {
  std::vector<std::vector<DWORD>> faceVertices;  // per face, per corner
  std::vector<DWORD> positionOf;                 // per vertex
  std::vector<DWORD> normalOf;                   // per vertex, when the mesh has normals
};

// In a mesh of 8 positions, let position 5 be used first with normal 2 and later with normal 7.
// Vertex 5 takes normal 2, the first corner with normal 7 adds vertex 8, and further corners with
// that pair find vertex 8 in the map.
Corners Split(const Parsed& in) {
  const DWORD positions = static_cast<DWORD>(in.positions.size() / 3);
  Corners c;
  c.positionOf.resize(positions);
  for (DWORD p = 0; p < positions; ++p) c.positionOf[p] = p;
  constexpr DWORD kUnset = 0xFFFFFFFFu;
  // Positions that no face uses keep this mark, as do all when there are no normals. BuildMesh
  // tests for the same value.
  c.normalOf.assign(positions, kUnset);
  std::map<std::pair<DWORD, DWORD>, DWORD> extra;
  for (size_t f = 0; f < in.faces.size(); ++f) {
    std::vector<DWORD> vertices;
    for (size_t k = 0; k < in.faces[f].corners.size(); ++k) {
      const DWORD p = in.faces[f].corners[k];
      if (!in.hasNormals) {
        vertices.push_back(p);
        continue;
      }
      const DWORD n = in.normalFaces[f].corners[k];
      if (c.normalOf[p] == kUnset) c.normalOf[p] = n;
      if (c.normalOf[p] == n) {
        vertices.push_back(p);
        continue;
      }
      // The candidate number is the next free vertex; it is ignored when the pair is already in
      // the map.
      auto [at, added] = extra.try_emplace({p, n}, static_cast<DWORD>(c.positionOf.size()));
      if (added) {
        // Both vectors grow together, so one vertex number indexes either.
        c.positionOf.push_back(p);
        c.normalOf.push_back(n);
      }
      vertices.push_back(at->second);
    }
    c.faceVertices.push_back(std::move(vertices));
  }
  return c;
}

Mesh* BuildMesh(const Parsed& in, const Corners& c, DWORD options) {
  DWORD triangles = 0;
  // A polygon of n corners gives n - 2 triangles, so a pentagon counts as 3.
  for (const Face& f : in.faces) triangles += static_cast<DWORD>(f.corners.size() - 2);
  const DWORD fvf = D3DFVF_XYZ | (in.hasNormals ? D3DFVF_NORMAL : 0) |
                    (in.hasColors ? D3DFVF_DIFFUSE : 0) | (in.uvs.empty() ? 0 : D3DFVF_TEX1);
  Mesh* mesh = Mesh::Create(triangles, static_cast<DWORD>(c.positionOf.size()), options, fvf);
  if (!mesh) return nullptr;
  // Positions without a colour are opaque white. If a position is listed twice, the later colour
  // stays.
  std::vector<DWORD> colorOf(in.positions.size() / 3, 0xFFFFFFFFu);
  for (const auto& [at, argb] : in.colors) colorOf[at] = argb;
  for (DWORD v = 0; v < c.positionOf.size(); ++v) {
    const DWORD p = c.positionOf[v];
    Vertex vertex;
    std::memcpy(vertex.position, &in.positions[3 * static_cast<size_t>(p)], 12);
    if (in.hasNormals && c.normalOf[v] != 0xFFFFFFFFu)
      std::memcpy(vertex.normal, &in.normals[3 * static_cast<size_t>(c.normalOf[v])], 12);
    // Colours and texture coordinates belong to the position, so vertices split off for another
    // normal share them.
    vertex.diffuse = colorOf[p];
    if (!in.uvs.empty()) std::memcpy(vertex.uv, &in.uvs[2 * static_cast<size_t>(p)], 8);
    WriteVertex(mesh->Layout(), vertex, mesh->VertexAt(v));
  }
  DWORD t = 0;
  for (size_t f = 0; f < c.faceVertices.size(); ++f) {
    const std::vector<DWORD>& v = c.faceVertices[f];
    // Cuts the polygon into a fan around its first corner: a quad 0, 1, 2, 3 becomes (0,1,2) and
    // (0,2,3). This keeps the winding, and t runs on across faces.
    for (size_t k = 1; k + 1 < v.size(); ++k, ++t) {
      mesh->indices[3 * t] = static_cast<uint16_t>(v[0]);
      mesh->indices[3 * t + 1] = static_cast<uint16_t>(v[k]);
      mesh->indices[3 * t + 2] = static_cast<uint16_t>(v[k + 1]);
      // The attribute is the material number; without a material list all triangles use 0, the
      // white material that Load adds.
      mesh->attributes[t] = in.hasMaterials ? in.faceMaterials[f] : 0;
    }
  }
  return mesh;
}

// Each bone's weights moved from positions onto every vertex made of that position.
std::vector<std::vector<Influence>> VertexWeights(const Parsed& in, const Corners& c) {
  std::vector<std::vector<DWORD>> verticesOf(in.positions.size() / 3);
  for (DWORD v = 0; v < c.positionOf.size(); ++v) verticesOf[c.positionOf[v]].push_back(v);
  std::vector<std::vector<Influence>> bones;
  for (const Bone& bone : in.bones) {
    std::vector<Influence> weights;
    for (const Influence& i : bone.weights)
      for (DWORD v : verticesOf[i.vertex]) weights.push_back({v, i.weight});
    bones.push_back(std::move(weights));
  }
  return bones;
}

HRESULT Load(IDirectXFileData* data, DWORD options, LPD3DXBUFFER* materials, DWORD* numMaterials,
             LPD3DXBUFFER* boneNames, LPD3DXBUFFER* boneTransforms, ID3DXSkinMesh** out) {
  Parsed in;
  if (!Parse(data, &in)) return kBadData;
  if (!in.hasMaterials) {
    // One white material for a mesh that names none.
    Material white;
    white.d3d.Diffuse = {1, 1, 1, 1};
    in.materials.push_back(white);
  }
  const Corners corners = Split(in);
  // Indices are 16 bits wide, so 65536 vertices is the most they can reach. The check must precede
  // BuildMesh, which narrows them without looking.
  if (corners.positionOf.size() > 0x10000u) return kBadData;
  Mesh* mesh = BuildMesh(in, corners, options);
  if (!mesh) return D3DERR_INVALIDCALL;
  auto* skin = new (std::nothrow) SkinMesh(mesh, VertexWeights(in, corners));
  // The skin mesh takes over the mesh reference only when it is constructed, so on failure it is
  // still ours to release.
  if (!skin) {
    mesh->Release();
    return E_OUTOFMEMORY;
  }
  Results r;
  r.materials = MaterialBuffer(in.materials);
  r.names = NameBuffer(in.bones);
  r.transforms = BufferOf(nullptr, in.bones.size() * sizeof(D3DXMATRIX));
  if (!r.materials || !r.names || !r.transforms) {
    // Releasing the skin also releases the mesh, and the destructor of `r` frees whichever buffers
    // were made.
    skin->Release();
    return E_OUTOFMEMORY;
  }
  for (size_t b = 0; b < in.bones.size(); ++b)
    std::memcpy(static_cast<D3DXMATRIX*>(r.transforms->GetBufferPointer()) + b, in.bones[b].offset,
                sizeof(D3DXMATRIX));
  // Nothing below can fail, so the caller never sees half of the results.
  if (numMaterials) *numMaterials = static_cast<DWORD>(in.materials.size());
  if (materials) std::swap(*materials, r.materials);
  if (boneNames) std::swap(*boneNames, r.names);
  if (boneTransforms) std::swap(*boneTransforms, r.transforms);
  *out = skin;
  return D3D_OK;
}

}  // namespace
}  // namespace platform::d3dx8

HRESULT WINAPI D3DXLoadSkinMeshFromXof(IDirectXFileData* data, DWORD options, IDirect3DDevice8*,
                                       LPD3DXBUFFER* adjacency, LPD3DXBUFFER* materials,
                                       DWORD* numMaterials, LPD3DXBUFFER* boneNames,
                                       LPD3DXBUFFER* boneTransforms, ID3DXSkinMesh** mesh) {
  // Load swaps these pointers with its own and releases what it gets back, so they must be null by
  // then. Clearing them before the argument check also leaves them null on every failure.
  for (LPD3DXBUFFER* b : {adjacency, materials, boneNames, boneTransforms})
    if (b) *b = nullptr;
  if (numMaterials) *numMaterials = 0;
  if (mesh) *mesh = nullptr;
  // Adjacency is not computed: asking for it fails rather than hand back nothing.
  if (!data || !mesh || adjacency) return D3DERR_INVALIDCALL;
  const HRESULT failure =
      platform::d3dx8::TakeMeshFailure(platform::testing::MeshCall::kLoadSkinMeshFromXof);
  if (FAILED(failure)) return failure;
  return platform::d3dx8::Load(data, options, materials, numMaterials, boneNames, boneTransforms,
                               mesh);
}
