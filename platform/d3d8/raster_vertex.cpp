// Flexible vertex formats: where each component sits in a vertex, and its decoding.
#include <emmintrin.h>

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

// The channels r, g, b, a of a D3DCOLOR (bytes b, g, r, a from the low one).
void LoadColor(const BYTE* p, double* out) {
  DWORD c;
  std::memcpy(&c, p, sizeof c);
  const __m128i zero = _mm_setzero_si128();
  const __m128i bgra =
      _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero), zero);
  const __m128i rgba = _mm_shuffle_epi32(bgra, _MM_SHUFFLE(3, 0, 1, 2));
  _mm_storeu_pd(out + kR, _mm_cvtepi32_pd(rgba));
  _mm_storeu_pd(out + kB, _mm_cvtepi32_pd(_mm_unpackhi_epi64(rgba, rgba)));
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
  const __m128d zero = _mm_setzero_pd();
  if (l.hasDiffuse) {
    LoadColor(data + l.diffuseOffset, v->diffuse);
  } else {
    const __m128d full = _mm_set1_pd(255.0);
    _mm_storeu_pd(v->diffuse, full);
    _mm_storeu_pd(v->diffuse + 2, full);
  }
  if (l.hasSpecular) {
    LoadColor(data + l.specularOffset, v->specular);
  } else {
    _mm_storeu_pd(v->specular, zero);
    _mm_storeu_pd(v->specular + 2, zero);
  }
  v->pointSize = l.hasPsize ? LoadFloat(data + l.psizeOffset) : -1.0;
  // Every set zero first, in stores of a fixed count, then the sets the vertex carries.
  double* const sets = &v->tex[0][0];
#pragma GCC unroll 16
  for (int i = 0; i < 4 * kMaxTexCoords; i += 2) _mm_storeu_pd(sets + i, zero);
  for (int i = 0; i < l.texCount; ++i) {
    const BYTE* from = data + l.texOffset[i];
    const int dims = l.texDims[i];
    double* t = v->tex[i];
    t[0] = LoadFloat(from);
    if (dims >= 2) t[1] = LoadFloat(from + 4);
    if (dims >= 3) t[2] = LoadFloat(from + 8);
    t[3] = dims >= 4 ? LoadFloat(from + 12) : 1.0;
  }
}

}  // namespace detail

bool IsDrawableFvf(DWORD fvf) { return detail::DecodeFvf(fvf).valid; }

UINT FvfStride(DWORD fvf) { return detail::DecodeFvf(fvf).size; }

}  // namespace d3d8raster
