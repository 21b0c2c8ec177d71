// Flexible vertex formats: where each component sits in a vertex, and its decoding.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster {
namespace detail {
namespace {

float LoadFloat(const BYTE* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

void LoadColor(const BYTE* p, double* out) {
  DWORD c;
  std::memcpy(&c, p, sizeof c);
  out[kR] = (c >> 16) & 0xff;
  out[kG] = (c >> 8) & 0xff;
  out[kB] = c & 0xff;
  out[kA] = c >> 24;
}

}  // namespace

FvfLayout DecodeFvf(DWORD fvf) {
  FvfLayout l;
  UINT offset = 0;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZRHW:
      offset = 16;
      l.valid = true;
      break;
    case D3DFVF_XYZ:
      offset = 12;
      l.valid = true;
      l.untransformed = true;
      break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
      offset = 12 + 4 * (((fvf & D3DFVF_POSITION_MASK) - D3DFVF_XYZRHW) / 2);  // blend weights
      break;
    default: return l;
  }
  // Only untransformed vertices carry a normal (read by no light: none is declared).
  if (fvf & D3DFVF_NORMAL) {
    offset += 12;
    if (!l.untransformed) l.valid = false;
  }
  if (fvf & D3DFVF_PSIZE) {
    l.hasPsize = true;
    l.psizeOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    l.hasDiffuse = true;
    l.diffuseOffset = offset;
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    l.hasSpecular = true;
    l.specularOffset = offset;
    offset += 4;
  }
  const DWORD texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > static_cast<DWORD>(kMaxTexCoords)) {
    l.valid = false;
    return l;
  }
  l.texCount = static_cast<int>(texCount);
  for (int i = 0; i < l.texCount; ++i) {
    static constexpr int kDims[4] = {2, 3, 4, 1};  // by the two format bits of set i
    const int dims = kDims[(fvf >> (16 + 2 * i)) & 3];
    l.texOffset[i] = offset;
    l.texDims[i] = dims;
    offset += 4 * static_cast<UINT>(dims);
  }
  l.size = offset;
  return l;
}

void DecodeVertex(const FvfLayout& l, const BYTE* data, Vertex* v) {
  v->x = LoadFloat(data);
  v->y = LoadFloat(data + 4);
  v->z = LoadFloat(data + 8);
  v->rhw = l.untransformed ? 1.0 : LoadFloat(data + 12);
  if (l.hasDiffuse) {
    LoadColor(data + l.diffuseOffset, v->diffuse);
  } else {
    for (double& c : v->diffuse) c = 255.0;
  }
  if (l.hasSpecular) {
    LoadColor(data + l.specularOffset, v->specular);
  } else {
    for (double& c : v->specular) c = 0.0;
  }
  v->pointSize = l.hasPsize ? LoadFloat(data + l.psizeOffset) : -1.0;
  for (int i = 0; i < l.texCount; ++i) {
    const BYTE* from = data + l.texOffset[i];
    const int dims = l.texDims[i];
    double* t = v->tex[i];
    t[0] = LoadFloat(from);
    t[1] = dims >= 2 ? LoadFloat(from + 4) : 0.0;
    t[2] = dims >= 3 ? LoadFloat(from + 8) : 0.0;
    t[3] = dims >= 4 ? LoadFloat(from + 12) : 1.0;
  }
  std::fill(&v->tex[l.texCount][0], &v->tex[0][0] + 4 * kMaxTexCoords, 0.0);
}

}  // namespace detail

bool IsDrawableFvf(DWORD fvf) { return detail::DecodeFvf(fvf).valid; }

UINT FvfStride(DWORD fvf) { return detail::DecodeFvf(fvf).size; }

}  // namespace d3d8raster
