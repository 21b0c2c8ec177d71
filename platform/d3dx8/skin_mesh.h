// Internal: the skin mesh object, a mesh with per-bone vertex weights.
#pragma once

#include <atomic>
#include <vector>

#include "platform/d3dx8/mesh.h"

namespace platform::d3dx8 {

// Keeps a mesh together with the weights by which each bone moves its vertices. The object holds
// one reference to the mesh from construction to destruction, and a bone's number is its place in
// the list of weight lists. Conversion reads both and hands out a separate mesh.
struct Influence {
  DWORD vertex;
  float weight;
};

// Must be created with new: Release deletes the object, and the private destructor rules out a
// local one.
class SkinMesh final : public ID3DXSkinMesh {
 public:
  // Takes over the caller's reference of the mesh.
  SkinMesh(Mesh* original, std::vector<std::vector<Influence>> bones)
      : original_(original), bones_(std::move(bones)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  DWORD STDMETHODCALLTYPE GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
  HRESULT STDMETHODCALLTYPE GetOriginalMesh(ID3DXMesh** mesh) override;
  HRESULT STDMETHODCALLTYPE ConvertToIndexedBlendedMesh(DWORD options, const DWORD* adjacencyIn,
                                                        DWORD paletteSize, DWORD* adjacencyOut,
                                                        DWORD* numBoneCombinations,
                                                        LPD3DXBUFFER* boneCombinations,
                                                        DWORD* faceRemap, LPD3DXBUFFER* vertexRemap,
                                                        ID3DXMesh** out) override;

 private:
  ~SkinMesh() override { original_->Release(); }

  Mesh* original_;
  std::vector<std::vector<Influence>> bones_;  // per bone, the vertices it moves
  // Starts at 1, the creator's reference, so no AddRef is needed after construction.
  std::atomic<ULONG> refs_{1};
};

}  // namespace platform::d3dx8
