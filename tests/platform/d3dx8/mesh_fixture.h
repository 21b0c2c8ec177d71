// Mesh tests' fixture: X text and bytes handed to the DirectX File component, the first Mesh
// object read into a skin mesh, and small meshes built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "tests/platform/dxfile/dxfile_fixture.h"

namespace meshtest {

// What D3DXLoadSkinMeshFromXof handed out; released at the end.
struct Loaded {
  ID3DXSkinMesh* skin = nullptr;
  LPD3DXBUFFER materials = nullptr;
  DWORD materialCount = 0;
  LPD3DXBUFFER names = nullptr;
  LPD3DXBUFFER transforms = nullptr;

  Loaded() = default;
  Loaded(const Loaded&) = delete;
  Loaded& operator=(const Loaded&) = delete;
  ~Loaded();
  bool Empty() const { return !skin && !materials && !names && !transforms && !materialCount; }
  const D3DXMATERIAL* Material(DWORD i) const {
    return static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) + i;
  }
  std::string BoneName(DWORD i) const { return static_cast<char**>(names->GetBufferPointer())[i]; }
  const D3DXMATRIX& Offset(DWORD i) const {
    return static_cast<const D3DXMATRIX*>(transforms->GetBufferPointer())[i];
  }
};

constexpr HRESULT kNoMesh = E_FAIL;

// The templates of skinned meshes, for text fixtures that use them.
extern const char kSkinTemplates[];

class MeshTest : public dxfiletest::DxFileTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Reads the first Mesh object of the file (depth first) into `out`: the loader's result,
  // CreateEnumObject's failure when the file does not parse, or kNoMesh.
  HRESULT Load(const std::vector<uint8_t>& bytes, Loaded* out);
  HRESULT LoadText(const std::string& body, Loaded* out) {
    const std::string text = "xof 0303txt 0032\n" + body;
    return Load(std::vector<uint8_t>(text.begin(), text.end()), out);
  }
};

// A mesh of these positions (XYZ | NORMAL), triangles and attributes.
ID3DXMesh* MakeMesh(const std::vector<D3DXVECTOR3>& positions, const std::vector<uint16_t>& indices,
                    const std::vector<DWORD>& attributes = {});

// Vertex i of a mesh of this layout: position and the bytes after it.
D3DXVECTOR3 PositionOf(ID3DXMesh* mesh, DWORD i);
D3DXVECTOR3 NormalOf(ID3DXMesh* mesh, DWORD i, DWORD offset);
DWORD DiffuseOf(ID3DXMesh* mesh, DWORD i, DWORD offset);
std::vector<uint16_t> IndicesOf(ID3DXMesh* mesh);

}  // namespace meshtest
