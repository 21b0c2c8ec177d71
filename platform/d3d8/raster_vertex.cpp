// Flexible vertex formats: where each component sits in a vertex, and its decoding.
#include <emmintrin.h>
#include <immintrin.h>

#include <cstddef>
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
// Two floats side by side, in the low lanes.
__m128 LoadFloats2(const BYTE* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
// Four floats side by side widened into out[0..3].
void WidenFloats4(const BYTE* p, double* out) {
  const __m128 four = _mm_loadu_ps(reinterpret_cast<const float*>(p));
  _mm_storeu_pd(out, _mm_cvtps_pd(four));
  _mm_storeu_pd(out + 2, _mm_cvtps_pd(_mm_movehl_ps(four, four)));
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
  l.sprite = l.valid && !l.untransformed && !l.hasPsize && l.hasDiffuse && !l.hasSpecular &&
             l.texCount == 1 && l.texDims[0] == 2 && l.diffuseOffset == 16 && l.texOffset[0] == 20;
  return l;
}

namespace {

// A sprite's vertex: x, y, z, rhw at 0, the colour at 16, u and v at 20. The sets after the
// first and the point size are left to the caller.
[[gnu::always_inline]] inline void DecodeSpriteHead(const BYTE* data, Vertex* v) {
  const __m128d zero = _mm_setzero_pd();
  WidenFloats4(data, &v->x);
  LoadColor(data + 16, v->diffuse);
  _mm_storeu_pd(v->specular, zero);
  _mm_storeu_pd(v->specular + 2, zero);
  _mm_storeu_pd(v->tex[0], _mm_cvtps_pd(LoadFloats2(data + 20)));
  _mm_storeu_pd(v->tex[0] + 2, _mm_set_pd(1.0, 0.0));
}

}  // namespace

void DecodeQuadCorners(const FvfLayout& l, const BYTE* data, UINT stride, Vertex out[4]) {
  if (l.sprite) {
    // The corners' one colour decoded once, and no specular colour: the fast paths never read it.
    alignas(16) double diffuse[4];
    LoadColor(data + 16, diffuse);
    const __m128d rg = _mm_load_pd(diffuse), ba = _mm_load_pd(diffuse + 2);
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      const BYTE* at = data + static_cast<size_t>(i) * stride;
      Vertex* v = &out[i];
      WidenFloats4(at, &v->x);
      _mm_storeu_pd(v->diffuse, rg);
      _mm_storeu_pd(v->diffuse + 2, ba);
      _mm_storeu_pd(v->tex[0], _mm_cvtps_pd(LoadFloats2(at + 20)));
      _mm_storeu_pd(v->tex[0] + 2, _mm_set_pd(1.0, 0.0));
    }
  } else {
    for (int i = 0; i < 4; ++i) DecodeVertex(l, data + static_cast<size_t>(i) * stride, &out[i]);
  }
}

__attribute__((target("avx2"))) void DecodeQuadCornersAvx2(const FvfLayout& l, const BYTE* data,
                                                           UINT stride, Vertex out[4]) {
  static_assert(offsetof(Vertex, rhw) == offsetof(Vertex, x) + 3 * sizeof(double));
  if (!l.sprite) {
    DecodeQuadCorners(l, data, stride, out);
    return;
  }
  alignas(32) double diffuse[4];
  LoadColor(data + 16, diffuse);
  const __m256d colour = _mm256_load_pd(diffuse);
  const __m128d zw = _mm_set_pd(1.0, 0.0);
#pragma GCC unroll 4
  for (int i = 0; i < 4; ++i) {
    const BYTE* at = data + static_cast<size_t>(i) * stride;
    Vertex* v = &out[i];
    _mm256_storeu_pd(&v->x, _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(at))));
    _mm256_storeu_pd(v->diffuse, colour);
    _mm256_storeu_pd(
        v->tex[0],
        _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_cvtps_pd(LoadFloats2(at + 20))), zw, 1));
  }
}

void DecodeVertex(const FvfLayout& l, const BYTE* data, Vertex* v) {
  static_assert(offsetof(Vertex, rhw) == offsetof(Vertex, x) + 3 * sizeof(double));
  const __m128d zero = _mm_setzero_pd();
  if (l.sprite) {
    DecodeSpriteHead(data, v);
    v->pointSize = -1.0;
#pragma GCC unroll 16
    for (int i = 4; i < 4 * kMaxTexCoords; i += 2) _mm_storeu_pd(&v->tex[0][0] + i, zero);
    return;
  }
  if (l.untransformed) {
    v->x = LoadFloat(data);
    v->y = LoadFloat(data + 4);
    v->z = LoadFloat(data + 8);
    v->rhw = 1.0;
  } else {
    // x, y, z and rhw are the vertex's first 16 bytes: widened two at a time.
    WidenFloats4(data, &v->x);
  }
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
  // The sets the vertex carries, each written whole ((u, 0, 0, 1), (u, v, 0, 1), (u, v, w, 1)
  // or (u, v, w, q)); the others zero, in stores of a fixed count.
  double* const sets = &v->tex[0][0];
  const __m128d one = _mm_set_sd(1.0);  // (1, 0): lanes 2 and 3 of a set without w
  const int count = l.texCount;
#pragma GCC unroll 16
  for (int i = 0; i < 4 * kMaxTexCoords; i += 2) _mm_storeu_pd(sets + i, zero);
  for (int i = 0; i < count; ++i) {
    const BYTE* from = data + l.texOffset[i];
    double* t = v->tex[i];
    switch (l.texDims[i]) {
      case 1:
        _mm_storeu_pd(t, _mm_set_sd(static_cast<double>(LoadFloat(from))));
        _mm_storeu_pd(t + 2, _mm_shuffle_pd(zero, one, 0));
        break;
      case 2:
        _mm_storeu_pd(t, _mm_cvtps_pd(LoadFloats2(from)));
        _mm_storeu_pd(t + 2, _mm_shuffle_pd(zero, one, 0));
        break;
      case 3:
        _mm_storeu_pd(t, _mm_cvtps_pd(LoadFloats2(from)));
        _mm_storeu_pd(t + 2, _mm_set_pd(1.0, static_cast<double>(LoadFloat(from + 8))));
        break;
      default: WidenFloats4(from, t); break;
    }
  }
}

}  // namespace detail

bool IsDrawableFvf(DWORD fvf) { return detail::DecodeFvf(fvf).valid; }

UINT FvfStride(DWORD fvf) { return detail::DecodeFvf(fvf).size; }

}  // namespace d3d8raster
