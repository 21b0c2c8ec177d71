// Which draws the specialised routines take, and their routine for any primitive.
#include <emmintrin.h>

#include <atomic>
#include <cmath>

#include "platform/d3d8/span_avx2.h"
#include "platform/d3d8/span_two_stage.h"

namespace d3d8raster::detail {
namespace {

std::atomic<bool> gFastPaths{true};
// Replaced by each change of the switch, so cached pipelines planned under the old one are redone.
std::atomic<uint64_t> gFastPathsGeneration{0};

// Where one channel group (colour or alpha) of stage 0 takes its value from.
struct GroupSource {
  bool ok = true;
  bool texture = false, diffuse = false, tfactor = false;
  void Add(DWORD arg) {
    if ((arg & ~static_cast<DWORD>(D3DTA_SELECTMASK)) != 0) {  // COMPLEMENT / ALPHAREPLICATE
      ok = false;
      return;
    }
    bool* slot = nullptr;
    switch (arg & D3DTA_SELECTMASK) {
      case D3DTA_TEXTURE:  // bound: a stage without one passes its input (PlanFastPaths)
        slot = &texture;
        break;
      case D3DTA_DIFFUSE:
      case D3DTA_CURRENT:  // on stage 0 the current colour is the diffuse colour
        slot = &diffuse;
        break;
      case D3DTA_TFACTOR: slot = &tfactor; break;
      default: ok = false; return;
    }
    if (*slot) ok = false;  // a source times itself is not of the planned form
    *slot = true;
  }
};

// One channel group of stage 0; passes: it reads an unbound texture, so the diffuse value
// passes through.
GroupSource Analyse(DWORD op, DWORD arg1, DWORD arg2, bool passes) {
  GroupSource g;
  if (passes) {
    g.diffuse = true;
    return g;
  }
  switch (op) {
    case D3DTOP_SELECTARG1: g.Add(arg1); break;
    case D3DTOP_SELECTARG2: g.Add(arg2); break;
    case D3DTOP_MODULATE:
      g.Add(arg1);
      g.Add(arg2);
      break;
    default: g.ok = false; break;
  }
  return g;
}

FastBlend BlendOf(const Pipeline& p) {
  if (!p.blend) return FastBlend::kReplace;
  if (p.blendOp == D3DBLENDOP_SUBTRACT || p.blendOp == D3DBLENDOP_REVSUBTRACT ||
      p.blendOp == D3DBLENDOP_MIN || p.blendOp == D3DBLENDOP_MAX)
    return FastBlend::kGeneric;
  if (p.srcBlend == D3DBLEND_ONE && p.destBlend == D3DBLEND_ZERO) return FastBlend::kReplace;
  if (p.srcBlend == D3DBLEND_SRCALPHA && p.destBlend == D3DBLEND_INVSRCALPHA)
    return FastBlend::kAlpha;
  if (p.srcBlend == D3DBLEND_ONE && p.destBlend == D3DBLEND_ONE) return FastBlend::kAdd;
  if (p.srcBlend == D3DBLEND_SRCALPHA && p.destBlend == D3DBLEND_ONE) return FastBlend::kAlphaAdd;
  return FastBlend::kGeneric;
}

FastTarget TargetOf(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8   ? FastTarget::kArgb
         : format == D3DFMT_X8R8G8B8 ? FastTarget::kXrgb
         : format == D3DFMT_R5G6B5   ? FastTarget::kRgb565
                                     : FastTarget::kOther;
}

// The diffuse channels of a primitive whose colours do not vary: r, g in *rg and b, a in *ba;
// false where they vary.
[[gnu::always_inline]] inline bool DiffuseChannels(const Interp& in, __m128d* rg, __m128d* ba) {
  if (in.flat) {
    *rg = _mm_loadu_pd(&in.flatDiffuse[kR]);
    *ba = _mm_loadu_pd(&in.flatDiffuse[kB]);
    return true;
  }
  // Every plane's slopes (a, b) exactly zero; a NaN slope fails as it compares unequal.
  const Plane* d = in.diffuse;
  const __m128d zero = _mm_setzero_pd();
  __m128d moves = _mm_cmpneq_pd(_mm_loadu_pd(&d[0].a), zero);
  for (int i = 1; i < 4; ++i) moves = _mm_or_pd(moves, _mm_cmpneq_pd(_mm_loadu_pd(&d[i].a), zero));
  if (_mm_movemask_pd(moves) != 0) return false;
  *rg = _mm_set_pd(d[kG].c, d[kR].c);
  *ba = _mm_set_pd(d[kA].c, d[kB].c);
  return true;
}

// The colour word of those channels, as GeneralSpan reads them.
[[gnu::always_inline]] inline uint32_t DiffuseWord(__m128d rg, __m128d ba) {
  // ToChannel of each: max returns its second operand for a NaN, so NaN and anything not above
  // zero read 0, anything from 255 on reads 255, the rest v + 0.5 truncated.
  const auto channels = [](__m128d v) {
    const __m128d kept = _mm_min_pd(_mm_max_pd(v, _mm_setzero_pd()), _mm_set1_pd(255.0));
    return _mm_cvttpd_epi32(_mm_add_pd(kept, _mm_set1_pd(0.5)));
  };
  // r, g, b, a as 32-bit lanes, put in the word's order (b, g, r, a from the low byte) and packed.
  const __m128i rgba = _mm_unpacklo_epi64(channels(rg), channels(ba));
  const __m128i bgra = _mm_shuffle_epi32(rgba, _MM_SHUFFLE(3, 0, 1, 2));
  const __m128i words = _mm_packs_epi32(bgra, bgra);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

}  // namespace

// The diffuse colour of a primitive whose colours do not vary, as GeneralSpan reads it.
bool ConstantDiffuse(const Interp& in, uint32_t* out) {
  __m128d rg, ba;  // the channels' values: r, g and b, a
  if (!DiffuseChannels(in, &rg, &ba)) return false;
  *out = DiffuseWord(rg, ba);
  return true;
}

void SetFastPaths(bool enabled) {
  if (gFastPaths.exchange(enabled, std::memory_order_relaxed) != enabled)
    gFastPathsGeneration.store(NextGeneration(), std::memory_order_relaxed);
}
uint64_t FastPathsGeneration() { return gFastPathsGeneration.load(std::memory_order_relaxed); }
bool FastPathsEnabled() { return gFastPaths.load(std::memory_order_relaxed); }

void PlanFastPaths(Pipeline* p) {
  FastPlan f;
  p->twoStage = TwoStagePlan{};
  if (FastPathsEnabled()) PlanTwoStages(p);
  if (p->twoStage.enabled) {
    // Its colours go through ShadeRow as texels the constant leaves alone.
    f.textured = true;
    f.texMask = 0xffffffffu;
    f.target = TargetOf(p->target.format);
    f.blend = BlendOf(*p);
    p->fast = f;
    return;
  }
  if (!FastPathsEnabled() || p->depthTest || p->colorWriteMask != 0xf || p->readsSpecular ||
      p->fog || p->stageCount > 1) {
    p->fast = f;
    return;
  }
  GroupSource colour, alpha;
  if (p->stageCount == 0) {
    colour.diffuse = alpha.diffuse = true;
  } else {
    const StageConfig& st = p->stages[0];
    colour = Analyse(st.colorOp, st.colorArg1, st.colorArg2, st.colorPasses);
    if (st.alphaOp == D3DTOP_DISABLE)
      alpha.diffuse = true;  // the incoming alpha passes
    else
      alpha = Analyse(st.alphaOp, st.alphaArg1, st.alphaArg2, st.alphaPasses);
    f.textured = colour.texture || alpha.texture;
    if (f.textured) {
      if (st.texCoordIndex >= kMaxTexCoords) colour.ok = false;
      if ((st.addressU != D3DTADDRESS_WRAP && st.addressU != D3DTADDRESS_CLAMP) ||
          (st.addressV != D3DTADDRESS_WRAP && st.addressV != D3DTADDRESS_CLAMP))
        colour.ok = false;
      f.texCoordIndex = st.texCoordIndex;
      f.wrapU = st.addressU == D3DTADDRESS_WRAP;
      f.wrapV = st.addressV == D3DTADDRESS_WRAP;
      f.texel = st.texture.format == D3DFMT_A8R8G8B8   ? FastTexel::kArgb
                : st.texture.format == D3DFMT_X8R8G8B8 ? FastTexel::kXrgb
                                                       : FastTexel::kOther;
    }
  }
  if (!colour.ok || !alpha.ok) {
    p->fast = FastPlan{};
    return;
  }
  f.texMask = (colour.texture ? 0x00ffffffu : 0u) | (alpha.texture ? 0xff000000u : 0u);
  f.kDiffuse[0] = colour.diffuse;
  f.kDiffuse[1] = alpha.diffuse;
  f.kTfactor[0] = colour.tfactor;
  f.kTfactor[1] = alpha.tfactor;
  f.target = TargetOf(p->target.format);
  f.blend = BlendOf(*p);
  f.enabled = true;
  p->fast = f;
  PlanStageConstant(p);
}

void PlanPrimitive(const Pipeline& p, Interp* in) {
  in->fastConstant = false;
  in->fastK = 0;
  if (!p.fast.enabled || in->perspective) return;
  uint32_t diffuse = 0xffffffffu;
  if ((p.fast.kDiffuse[0] || p.fast.kDiffuse[1]) && !ConstantDiffuse(*in, &diffuse)) return;
  in->fastConstant = true;
  in->fastK = StageConstant(p, diffuse);
}

void PlanQuad(const Pipeline& p, Interp in[2], const uint32_t* colour) {
  for (int k = 0; k < 2; ++k) {
    in[k].fastConstant = false;
    in[k].fastK = 0;
  }
  if (!p.fast.enabled) return;
  const bool reads = p.fast.kDiffuse[0] || p.fast.kDiffuse[1];
  if (!reads || colour != nullptr) {
    // The constant does not read the colours, or they are one colour whose planes are flat (the
    // differences zero, the basis of a triangle with area finite) with the colour's channels,
    // which make its word again: the same for both.
    const uint32_t k = StageConstant(p, reads ? *colour : 0xffffffffu);
    for (int i = 0; i < 2; ++i)
      if (!in[i].perspective) {
        in[i].fastConstant = true;
        in[i].fastK = k;
      }
    return;
  }
  __m128d rg[2], ba[2];
  bool constant[2];
  for (int k = 0; k < 2; ++k)
    constant[k] = !in[k].perspective && DiffuseChannels(in[k], &rg[k], &ba[k]);
  if (constant[0]) {
    in[0].fastConstant = true;
    in[0].fastK = StageConstant(p, DiffuseWord(rg[0], ba[0]));
  }
  if (!constant[1]) return;
  in[1].fastConstant = true;
  // Equal channels (NaN is never equal) make the same colour word, so the same constant.
  const auto same = [&] {
    const __m128d eq = _mm_and_pd(_mm_cmpeq_pd(rg[0], rg[1]), _mm_cmpeq_pd(ba[0], ba[1]));
    return _mm_movemask_pd(eq) == 3;
  };
  in[1].fastK = constant[0] && same() ? in[0].fastK : StageConstant(p, DiffuseWord(rg[1], ba[1]));
}

void FastSpan(const Pipeline& p, const Interp& in, int y, int x0, int x1) {
  const FastPlan& f = p.fast;
  if (!in.fastConstant) {
    GeneralSpan(p, in, y, x0, x1);
    return;
  }
  const uint32_t k = in.fastK;
  alignas(32) uint32_t texels[kChunk];
  const double fy = y;
  const Plane* pu = &in.tex[f.texCoordIndex][0];
  const Plane* pv = &in.tex[f.texCoordIndex][1];
  const DWORD filter = in.filter[0];
  // One pass per chunk where AVX2 takes it; the walk starts again at each chunk either way.
  const bool fused = FusesTurnedRows(p), fusedSse2 = !fused && FusesTurnedRowsSse2(p);
  for (int x = x0; x < x1; x += kChunk) {
    const int n = x1 - x < kChunk ? x1 - x : kChunk;
    if (fused && ShadeAlongRow(p, in, y, x, n)) continue;
    if (fusedSse2 && ShadeAlongRowSse2(p, in, y, x, n)) continue;
    if (f.textured && !FetchAlongRow(p, in, y, x, n, texels)) {
      // The same evaluation as GeneralSpan's, so the same texels are chosen.
      const double bu = pu->b * (fy - in.y0), bv = pv->b * (fy - in.y0);
      for (int i = 0; i < n; ++i) {
        const double dx = static_cast<double>(x + i) - in.x0;
        texels[i] = FetchAt(p, filter, (pu->c + pu->a * dx) + bu, (pv->c + pv->a * dx) + bv);
      }
    }
    ShadeRow(p, texels, k, y, x, n);
  }
}

}  // namespace d3d8raster::detail
