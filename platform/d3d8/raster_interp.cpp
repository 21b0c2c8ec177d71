// Interpolants of one primitive from its vertices.
#include <immintrin.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {
namespace {

static_assert(sizeof(Plane) == 3 * sizeof(double), "planes side by side are six doubles");

// Two attributes that sit side by side in a vertex (a colour's r and g, a set's u and v) made
// into their two planes, side by side as well: MakePlane's operations on each, two lanes at a
// time, from values taken times m (rhw under perspective).
class PlanePairs {
 public:
  PlanePairs(const PlaneBasis& basis, const double m[3], bool perspective)
      : ax0_(_mm_set1_pd(basis.ax[0])),
        ax1_(_mm_set1_pd(basis.ax[1])),
        by0_(_mm_set1_pd(basis.by[0])),
        by1_(_mm_set1_pd(basis.by[1])),
        m0_(_mm_set1_pd(m[0])),
        m1_(_mm_set1_pd(m[1])),
        m2_(_mm_set1_pd(m[2])),
        perspective_(perspective) {}

  void Make(const double* at0, const double* at1, const double* at2, Plane* out) const {
    __m128d f0 = _mm_loadu_pd(at0), f1 = _mm_loadu_pd(at1), f2 = _mm_loadu_pd(at2);
    if (perspective_) {  // otherwise m is 1, which leaves every value as it is
      f0 = _mm_mul_pd(f0, m0_);
      f1 = _mm_mul_pd(f1, m1_);
      f2 = _mm_mul_pd(f2, m2_);
    }
    const __m128d d1 = _mm_sub_pd(f1, f0), d2 = _mm_sub_pd(f2, f0);
    const __m128d a = _mm_add_pd(_mm_mul_pd(ax0_, d1), _mm_mul_pd(ax1_, d2));
    const __m128d b = _mm_add_pd(_mm_mul_pd(by0_, d1), _mm_mul_pd(by1_, d2));
    // c, a, b of the first plane, then of the second.
    double* to = &out[0].c;
    _mm_storeu_pd(to, _mm_unpacklo_pd(f0, a));
    _mm_storeu_pd(to + 2, _mm_shuffle_pd(b, f0, 2));
    _mm_storeu_pd(to + 4, _mm_unpackhi_pd(a, b));
  }

 private:
  __m128d ax0_, ax1_, by0_, by1_, m0_, m1_, m2_;
  bool perspective_;
};

// PlanePairs' operations on four attributes side by side (a colour's r, g, b, a), in 256-bit
// lanes; each lane's operations are the same as a pair's, so its planes are too.
class PlaneQuads {
 public:
  __attribute__((target("avx2")))
  PlaneQuads(const PlaneBasis& basis, const double m[3], bool perspective)
      : ax0_(_mm256_set1_pd(basis.ax[0])),
        ax1_(_mm256_set1_pd(basis.ax[1])),
        by0_(_mm256_set1_pd(basis.by[0])),
        by1_(_mm256_set1_pd(basis.by[1])),
        m0_(_mm256_set1_pd(m[0])),
        m1_(_mm256_set1_pd(m[1])),
        m2_(_mm256_set1_pd(m[2])),
        perspective_(perspective) {}

  __attribute__((target("avx2"))) void Make(const double* at0, const double* at1, const double* at2,
                                            Plane* out) const {
    __m256d f0 = _mm256_loadu_pd(at0), f1 = _mm256_loadu_pd(at1), f2 = _mm256_loadu_pd(at2);
    if (perspective_) {
      f0 = _mm256_mul_pd(f0, m0_);
      f1 = _mm256_mul_pd(f1, m1_);
      f2 = _mm256_mul_pd(f2, m2_);
    }
    const __m256d d1 = _mm256_sub_pd(f1, f0), d2 = _mm256_sub_pd(f2, f0);
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(ax0_, d1), _mm256_mul_pd(ax1_, d2));
    const __m256d b = _mm256_add_pd(_mm256_mul_pd(by0_, d1), _mm256_mul_pd(by1_, d2));
    // c0 a0 | c2 a2, b0 c1 | b2 c3, a1 b1 | a3 b3; stored as c0 a0 b0 c1, a1 b1 c2 a2,
    // b2 c3 a3 b3.
    const __m256d ca = _mm256_unpacklo_pd(f0, a);
    const __m256d bc = _mm256_shuffle_pd(b, f0, 0b1010);
    const __m256d ab = _mm256_unpackhi_pd(a, b);
    double* to = &out[0].c;
    _mm256_storeu_pd(to, _mm256_permute2f128_pd(ca, bc, 0x20));
    _mm256_storeu_pd(to + 4, _mm256_permute2f128_pd(ab, ca, 0x30));
    _mm256_storeu_pd(to + 8, _mm256_permute2f128_pd(bc, ab, 0x31));
  }

 private:
  __m256d ax0_, ax1_, by0_, by1_, m0_, m1_, m2_;
  bool perspective_;
};

// The planes after q of BuildInterp's, all but the filters and the plan, from the values
// times m (rhw under perspective); kWide (only inlined into avx2 code) makes four side by side
// attributes at once. firstPair: whether set 0's u and v planes are still to be made; oneColour:
// whether the diffuse planes go unread where there is no perspective (the primitive's constant,
// Interp::fastConstant, stands for them).
template <bool kWide>
[[gnu::always_inline]] inline void BuildOtherPlanes(const Pipeline& p, const Vertex* const v[3],
                                                    const PlaneBasis& basis,
                                                    const Vertex& flatVertex, const double m[3],
                                                    bool firstPair, Interp* in,
                                                    bool oneColour = false) {
  auto plane = [&](double f0, double f1, double f2) {
    return MakePlane(basis, f0 * m[0], f1 * m[1], f2 * m[2]);
  };
  if (p.depthTest)
    in->z = MakePlane(basis, v[0]->z, v[1]->z, v[2]->z);  // read by the depth test alone
  in->flat = p.shadeMode == D3DSHADE_FLAT;
  // Planes nothing reads are left unset: specular colours unless a stage or the specular add
  // reads them, texture coordinate sets the vertices do not carry (stages that name one read
  // (0, 0) without a plane).
  std::memcpy(in->flatDiffuse, flatVertex.diffuse, sizeof in->flatDiffuse);
  if (p.readsSpecular)  // read by no span otherwise
    std::memcpy(in->flatSpecular, flatVertex.specular, sizeof in->flatSpecular);
  if (p.fog) in->fog = plane(v[0]->specular[kA], v[1]->specular[kA], v[2]->specular[kA]);
  // The planes made by pairs: specular, and two components or all four of each set.
  const auto pairsOf = [&](const PlanePairs& pairs) {
    if (p.readsSpecular)
      for (int c = 0; c < 4; c += 2)
        pairs.Make(&v[0]->specular[c], &v[1]->specular[c], &v[2]->specular[c], &in->specular[c]);
    for (int t = 0; t < p.texCount; ++t)
      for (int k = t == 0 && !firstPair ? 2 : 0; k < p.texComponents; k += 2)
        pairs.Make(&v[0]->tex[t][k], &v[1]->tex[t][k], &v[2]->tex[t][k], &in->tex[t][k]);
  };
  if constexpr (kWide) {
    if (!oneColour || in->perspective) {
      const PlaneQuads quads(basis, m, in->perspective);
      quads.Make(v[0]->diffuse, v[1]->diffuse, v[2]->diffuse, in->diffuse);
    }
    // The fused paths, which the wide build serves, never read specular; a sprite's one set of
    // two has been made already.
    if (p.readsSpecular || firstPair || p.texCount > 1 || p.texComponents > 2)
      pairsOf(PlanePairs(basis, m, in->perspective));
  } else {
    const PlanePairs pairs(basis, m, in->perspective);
    for (int c = 0; c < 4; c += 2)
      pairs.Make(&v[0]->diffuse[c], &v[1]->diffuse[c], &v[2]->diffuse[c], &in->diffuse[c]);
    pairsOf(pairs);
  }
}

// BuildInterp's planes, all but the filters and the plan.
[[gnu::always_inline]] inline void BuildPlanes(const Pipeline& p, const Vertex* const v[3],
                                               const PlaneBasis& basis, const Vertex& flatVertex,
                                               Interp* in) {
  in->x0 = basis.x0;
  in->y0 = basis.y0;
  const double r[3] = {Rhw(*v[0]), Rhw(*v[1]), Rhw(*v[2])};
  in->perspective = !(r[0] == r[1] && r[1] == r[2]);
  // Under perspective the planes carry attribute x rhw, divided back per pixel by q.
  const double m[3] = {in->perspective ? r[0] : 1.0, in->perspective ? r[1] : 1.0,
                       in->perspective ? r[2] : 1.0};
  in->q = MakePlane(basis, r[0], r[1], r[2]);
  BuildOtherPlanes<false>(p, v, basis, flatVertex, m, true, in);
}

// The same in 256-bit lanes: Rhw of the three corners at once, and q made beside set 0's u and
// v (lanes q, u, v), each lane with MakePlane's and PlanePairs' operations (q's values taken
// times 1, which leaves them as they are). oneColour: as BuildOtherPlanes takes it.
__attribute__((target("avx2"), always_inline)) inline void BuildPlanesWide(
    const Pipeline& p, const Vertex* const v[3], const PlaneBasis& basis, const Vertex& flatVertex,
    Interp* in, bool oneColour) {
  static_assert(offsetof(Interp, z) == offsetof(Interp, q) + sizeof(Plane));
  static_assert(sizeof(in->tex[0]) == 4 * sizeof(Plane));
  in->x0 = basis.x0;
  in->y0 = basis.y0;
  const __m256d one = _mm256_set1_pd(1.0);
  // Rhw: rhw where it is finite and above zero (NaN is neither), else 1.
  const __m256d rhw = _mm256_setr_pd(v[0]->rhw, v[1]->rhw, v[2]->rhw, v[2]->rhw);
  const __m256d usable = _mm256_and_pd(_mm256_cmp_pd(rhw, _mm256_setzero_pd(), _CMP_GT_OQ),
                                       _mm256_cmp_pd(rhw, _mm256_set1_pd(INFINITY), _CMP_LT_OQ));
  const __m256d r = _mm256_blendv_pd(one, rhw, usable);
  // r0 == r1 and r1 == r2 (lanes 0 and 1 of r against r1, r2).
  const __m256d next = _mm256_permute4x64_pd(r, _MM_SHUFFLE(3, 3, 2, 1));
  in->perspective = (_mm256_movemask_pd(_mm256_cmp_pd(r, next, _CMP_EQ_OQ)) & 3) != 3;
  alignas(32) double m[4] = {1.0, 1.0, 1.0, 1.0};
  if (in->perspective) _mm256_store_pd(m, r);
  const bool pair = p.texCount > 0;
  if (pair) {
    // Corner i's (r, u, v, 0), u and v taken times m[i].
    const auto corner = [&](int i) __attribute__((target("avx2"), always_inline)) {
      const __m128d uv = _mm_loadu_pd(v[i]->tex[0]);
      const __m128d ri = _mm_set_sd(r[i]);
      __m256d f = _mm256_set_m128d(_mm_unpackhi_pd(uv, _mm_setzero_pd()), _mm_unpacklo_pd(ri, uv));
      if (in->perspective) f = _mm256_mul_pd(f, _mm256_blend_pd(_mm256_set1_pd(m[i]), one, 0b0001));
      return f;
    };
    const __m256d f0 = corner(0), f1 = corner(1), f2 = corner(2);
    const __m256d d1 = _mm256_sub_pd(f1, f0), d2 = _mm256_sub_pd(f2, f0);
    const __m256d a = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(basis.ax[0]), d1),
                                    _mm256_mul_pd(_mm256_set1_pd(basis.ax[1]), d2));
    const __m256d b = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(basis.by[0]), d1),
                                    _mm256_mul_pd(_mm256_set1_pd(basis.by[1]), d2));
    // Each plane's c, a, b as the first three lanes of a store: q's fourth lane lands on z's c
    // and v's on the c of set 0's third component, both written after where they are made.
    const __m256d ca = _mm256_unpacklo_pd(f0, a);     // c q, a q | c v, a v
    const __m256d caU = _mm256_unpackhi_pd(f0, a);    // c u, a u | -
    const __m256d bU = _mm256_permute_pd(b, 0b0001);  // b u, b q | -
    _mm256_storeu_pd(&in->q.c, _mm256_permute2f128_pd(ca, b, 0x20));
    _mm256_storeu_pd(&in->tex[0][0].c, _mm256_permute2f128_pd(caU, bU, 0x20));
    _mm256_storeu_pd(&in->tex[0][1].c, _mm256_permute2f128_pd(ca, b, 0x31));
  } else {
    in->q = MakePlane(basis, r[0], r[1], r[2]);
  }
  BuildOtherPlanes<true>(p, v, basis, flatVertex, m, !pair, in, oneColour);
}
}  // namespace

void BuildInterp(const Pipeline& p, const Vertex* const v[3], const PlaneBasis& basis,
                 const Vertex& flatVertex, Interp* in) {
  BuildPlanes(p, v, basis, flatVertex, in);
  ChooseFilters(p, in);
  PlanPrimitive(p, in);
}

void BuildQuadInterp(const Pipeline& p, const Vertex* const v0[3], const Vertex* const v1[3],
                     const PlaneBasis basis[2], const Vertex& flat0, const Vertex& flat1,
                     Interp in[2], const uint32_t* colour) {
  BuildPlanes(p, v0, basis[0], flat0, &in[0]);
  BuildPlanes(p, v1, basis[1], flat1, &in[1]);
  ChooseQuadFilters(p, in);
  PlanQuad(p, in, colour);
}

__attribute__((target("avx2"))) void BuildQuadInterpAvx2(const Pipeline& p,
                                                         const Vertex* const v0[3],
                                                         const Vertex* const v1[3],
                                                         const PlaneBasis basis[2],
                                                         const Vertex& flat0, const Vertex& flat1,
                                                         Interp in[2], const uint32_t* colour) {
  // One colour for both: PlanQuad makes each primitive without perspective a constant.
  const bool oneColour = colour != nullptr && p.fast.enabled;
  BuildPlanesWide(p, v0, basis[0], flat0, &in[0], oneColour);
  BuildPlanesWide(p, v1, basis[1], flat1, &in[1], oneColour);
  ChooseQuadFilters(p, in);
  PlanQuad(p, in, colour);
}

}  // namespace d3d8raster::detail
