// Test controls of the D3DX meshes: a chosen call fails on request.
#pragma once

#include "platform/win32_types.h"

namespace platform::testing {

enum class MeshCall {
  kLoadSkinMeshFromXof,
  kGetOriginalMesh,
  kCloneMeshFVF,
  kOptimize,
  kGetAttributeTable,
  kConvertToIndexedBlendedMesh,
};

// The next call of that kind fails with `result` and creates nothing; the one after succeeds.
void FailNextMeshCall(MeshCall call, HRESULT result);
// No failure pending.
void ResetMeshCalls();

}  // namespace platform::testing
