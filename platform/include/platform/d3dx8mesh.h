// D3DX 8 meshes: triangle meshes with 16-bit indices and an attribute per face, vertex
// normals, skin meshes read from X-file Mesh objects and their indexed blended form.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3dx8math.h"
#include "platform/d3dx8shader.h"
#include "platform/dxfile.h"
#include "platform/win32_com.h"

// Mesh options. 32-bit indices are not offered: asking for them fails.
#define D3DXMESH_32BIT 0x001u
#define D3DXMESH_SYSTEMMEM 0x110u
#define D3DXMESH_MANAGED 0x220u

#define D3DXMESHOPT_ATTRSORT 0x2000000u

// A run of faces of one attribute after an attribute sort, and the vertices they use.
typedef struct _D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
} D3DXATTRIBUTERANGE;

// A material of an X file; the texture name (null when none) lives in the same buffer.
typedef struct _D3DXMATERIAL {
  D3DMATERIAL8 MatD3D;
  LPSTR pTextureFilename;
} D3DXMATERIAL;

// A run of faces of an indexed blended mesh and the bones its palette slots stand for
// (0xFFFFFFFF: an empty slot). BoneId points into the same buffer.
typedef struct _D3DXBONECOMBINATION {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
  DWORD* BoneId;
} D3DXBONECOMBINATION;

// A triangle list mesh in memory. Vertex layouts: XYZ, XYZB1 to XYZB3 (the last beta the four
// index bytes with D3DFVF_LASTBETA_UBYTE4), NORMAL, DIFFUSE and TEX1 (two floats); others fail.
struct ID3DXMesh : IUnknown {
  virtual DWORD STDMETHODCALLTYPE GetFVF() = 0;
  virtual DWORD STDMETHODCALLTYPE GetOptions() = 0;
  virtual DWORD STDMETHODCALLTYPE GetNumVertices() = 0;
  virtual DWORD STDMETHODCALLTYPE GetNumFaces() = 0;
  virtual DWORD STDMETHODCALLTYPE GetNumBytesPerVertex() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockVertexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockVertexBuffer() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockIndexBuffer(DWORD flags, BYTE** data) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockIndexBuffer() = 0;
  virtual HRESULT STDMETHODCALLTYPE LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnlockAttributeBuffer() = 0;
  // A copy in another layout: parts the source lacks become zero, except the diffuse colour,
  // which becomes opaque white. The attribute table is copied.
  virtual HRESULT STDMETHODCALLTYPE CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device,
                                                 ID3DXMesh** out) = 0;
  // D3DXMESHOPT_ATTRSORT: faces stably sorted by attribute, vertices renumbered in order of
  // first use (unused ones last), and the attribute table built. faceRemap (numFaces entries)
  // gets each new face's old number, vertexRemap a buffer of each new vertex's old number.
  virtual HRESULT STDMETHODCALLTYPE Optimize(DWORD flags, const DWORD* adjacencyIn,
                                             DWORD* adjacencyOut, DWORD* faceRemap,
                                             LPD3DXBUFFER* vertexRemap, ID3DXMesh** out) = 0;
  // The table's size in *size; the entries too when table is given. Empty until a sort.
  virtual HRESULT STDMETHODCALLTYPE GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
};
typedef ID3DXMesh* LPD3DXMESH;

// A mesh with the bones that move its vertices.
struct ID3DXSkinMesh : IUnknown {
  virtual DWORD STDMETHODCALLTYPE GetNumBones() = 0;
  // The mesh as read (a reference of the caller's own).
  virtual HRESULT STDMETHODCALLTYPE GetOriginalMesh(ID3DXMesh** mesh) = 0;
  // Each vertex keeps its three strongest influences, renormalised; faces are grouped by
  // attribute into combinations of at most paletteSize bones, each with its own copies of the
  // vertices it uses. Layout XYZB3 | LASTBETA_UBYTE4 with the source's normal, diffuse and
  // texture coordinates: two weights, then the palette slots of the vertex's bones. A vertex
  // without influence gets slot 0 and weight 1. A face needing more than paletteSize bones
  // fails the call.
  virtual HRESULT STDMETHODCALLTYPE ConvertToIndexedBlendedMesh(
      DWORD options, const DWORD* adjacencyIn, DWORD paletteSize, DWORD* adjacencyOut,
      DWORD* numBoneCombinations, LPD3DXBUFFER* boneCombinations, DWORD* faceRemap,
      LPD3DXBUFFER* vertexRemap, ID3DXMesh** out) = 0;
};
typedef ID3DXSkinMesh* LPD3DXSKINMESH;

// A zero-filled mesh of the given size (device may be null: the buffers live in memory).
HRESULT WINAPI D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf,
                                 IDirect3DDevice8* device, ID3DXMesh** mesh);

// Angle-weighted vertex normals from the faces; the mesh needs D3DFVF_NORMAL.
HRESULT WINAPI D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);

// Reads a Mesh data object: faces fanned into triangles, a vertex per (position, normal)
// pair, texture coordinates, vertex colours, materials, and the bones of its SkinWeights. On
// failure the result is negative and every out pointer is null.
HRESULT WINAPI D3DXLoadSkinMeshFromXof(IDirectXFileData* data, DWORD options,
                                       IDirect3DDevice8* device, LPD3DXBUFFER* adjacency,
                                       LPD3DXBUFFER* materials, DWORD* numMaterials,
                                       LPD3DXBUFFER* boneNames, LPD3DXBUFFER* boneTransforms,
                                       ID3DXSkinMesh** mesh);
