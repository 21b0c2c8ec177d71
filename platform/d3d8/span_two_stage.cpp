// Two texture stages (or a pixel shader of the same arithmetic) in one pass: the plan of which
// draws take it, the span routine, and the kernel for the SSE2 baseline.
#include "platform/d3d8/span_two_stage.h"

#include <algorithm>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8/span.h"
#include "platform/d3d8shader.h"

#define TWO_STAGE_NS two_stage_sse2
#include "platform/d3d8/span_two_stage_kernel.h"
#undef TWO_STAGE_NS

namespace d3d8raster::detail {
namespace {

// The factors of a product taken left to right.
struct Chain {
  StageFactor f[3] = {StageFactor::kOne, StageFactor::kOne, StageFactor::kOne};
  int n = 0;
  bool ok = true;
  void Push(StageFactor x) {
    if (n == 3)
      ok = false;
    else
      f[n++] = x;
  }
  void Append(const Chain& c) {
    ok = ok && c.ok;
    for (int i = 0; i < c.n; ++i) Push(c.f[i]);
  }
};

// The product of two chains as one chain: Mul is commutative, so the longer goes first; two
// products of two or more factors each are not a chain.
Chain Product(const Chain& a, const Chain& b) {
  Chain out;
  if (a.n >= 2 && b.n >= 2) {
    out.ok = false;
    return out;
  }
  out.Append(a.n >= b.n ? a : b);
  out.Append(a.n >= b.n ? b : a);
  return out;
}

// One argument of stage `stage` (0 or 1); current is the chain of the stage before.
Chain Argument(DWORD arg, int stage, const Chain& current) {
  Chain c;
  if ((arg & ~static_cast<DWORD>(D3DTA_SELECTMASK)) != 0) {  // COMPLEMENT / ALPHAREPLICATE
    c.ok = false;
    return c;
  }
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_TEXTURE: c.Push(stage == 0 ? StageFactor::kTexture0 : StageFactor::kTexture1); break;
    case D3DTA_DIFFUSE: c.Push(StageFactor::kDiffuse); break;
    case D3DTA_CURRENT:
      if (stage == 0)
        c.Push(StageFactor::kDiffuse);
      else
        c.Append(current);
      break;
    case D3DTA_TFACTOR: c.Push(StageFactor::kTfactor); break;
    default: c.ok = false; break;
  }
  return c;
}

// One channel group of a stage; passes: it reads an unbound texture.
Chain Group(DWORD op, DWORD arg1, DWORD arg2, bool passes, int stage, const Chain& current) {
  Chain c;
  if (passes) {
    c.ok = false;
    return c;
  }
  switch (op) {
    case D3DTOP_SELECTARG1: return Argument(arg1, stage, current);
    case D3DTOP_SELECTARG2: return Argument(arg2, stage, current);
    case D3DTOP_MODULATE:
      return Product(Argument(arg1, stage, current), Argument(arg2, stage, current));
    default: c.ok = false; return c;
  }
}

bool StageChains(const Pipeline& p, Chain out[2]) {
  if (p.stageCount != 2 || p.readsSpecular) return false;
  Chain diffuse;
  diffuse.Push(StageFactor::kDiffuse);
  const StageConfig &s0 = p.stages[0], &s1 = p.stages[1];
  const Chain colour0 = Group(s0.colorOp, s0.colorArg1, s0.colorArg2, s0.colorPasses, 0, diffuse);
  const Chain alpha0 = s0.alphaOp == D3DTOP_DISABLE ? diffuse
                                                    : Group(s0.alphaOp, s0.alphaArg1, s0.alphaArg2,
                                                            s0.alphaPasses, 0, diffuse);
  out[0] = Group(s1.colorOp, s1.colorArg1, s1.colorArg2, s1.colorPasses, 1, colour0);
  out[1] = s1.alphaOp == D3DTOP_DISABLE
               ? alpha0
               : Group(s1.alphaOp, s1.alphaArg1, s1.alphaArg2, s1.alphaPasses, 1, alpha0);
  return colour0.ok && alpha0.ok && out[0].ok && out[1].ok;
}

// A pixel shader that loads t0 and t1 with tex and multiplies into r0 once or twice:
// mul r0, a, b [; mul r0, r0, c] with a, b, c among t0, t1 (loaded) and v0, sources unmodified
// and unswizzled, r0 written whole, unscaled and not co-issued. Products of values in 0..1
// stay in 0..1, so saturation leaves them alone.
bool ShaderChain(const d3d8ps::Program& program, Chain* out) {
  const std::vector<d3d8ps::Instruction>& code = program.code;
  bool loaded[2] = {false, false};
  size_t i = 0;
  for (; i < code.size() && code[i].opcode == D3DSIO_TEX; ++i) {
    const d3d8ps::Instruction& in = code[i];
    if (in.coissue || in.stage < 0 || in.stage > 1 || loaded[in.stage] ||
        in.dest != d3d8ps::kTex0 + in.stage)
      return false;
    loaded[in.stage] = true;
  }
  const size_t products = code.size() - i;
  if (products < 1 || products > 2) return false;
  Chain chain;
  for (bool first = true; i < code.size(); ++i, first = false) {
    const d3d8ps::Instruction& in = code[i];
    if (in.opcode != D3DSIO_MUL || in.coissue || in.dest != d3d8ps::kTemp0 || in.mask != 0xF ||
        in.scale != 1.0f || in.sources != 2)
      return false;
    Chain leaves;
    int current = 0;
    for (int k = 0; k < 2; ++k) {
      const d3d8ps::Source& s = in.src[k];
      if (s.modifier != D3DSPSM_NONE || s.swizzle[0] != 0 || s.swizzle[1] != 1 ||
          s.swizzle[2] != 2 || s.swizzle[3] != 3)
        return false;
      if (s.slot == d3d8ps::kTemp0 && !first)
        ++current;
      else if (s.slot == d3d8ps::kColor0)
        leaves.Push(StageFactor::kDiffuse);
      else if (s.slot == d3d8ps::kTex0 && loaded[0])
        leaves.Push(StageFactor::kTexture0);
      else if (s.slot == d3d8ps::kTex0 + 1 && loaded[1])
        leaves.Push(StageFactor::kTexture1);
      else
        return false;
    }
    if (first)
      chain = leaves;
    else if (current == 1)
      chain.Append(leaves);
    else
      return false;  // a second product must take the first's r0 exactly once
  }
  *out = chain;
  return chain.ok;
}

}  // namespace

void PlanTwoStages(Pipeline* p) {
  p->twoStage = TwoStagePlan{};
  if (p->depthTest || p->colorWriteMask != 0xf || p->fog || p->specularAdd) return;
  Chain chains[2];
  if (p->pixelShader) {
    if (!ShaderChain(*p->pixelShader, &chains[0])) return;
    chains[1] = chains[0];
  } else if (!StageChains(*p, chains)) {
    return;
  }
  TwoStagePlan plan;
  plan.shader = p->pixelShader != nullptr;
  for (int g = 0; g < 2; ++g)
    for (int k = 0; k < 3; ++k) {
      const StageFactor f = chains[g].f[k];
      plan.chain[g][k] = f;
      if (f == StageFactor::kTexture0) plan.samples[0] = true;
      if (f == StageFactor::kTexture1) plan.samples[1] = true;
    }
  for (int s = 0; s < 2; ++s) {
    if (!plan.samples[s]) continue;
    const StageConfig& st = p->stages[s];
    if (st.texture.bits == nullptr || st.texCoordIndex >= kMaxTexCoords) return;
    for (DWORD mode : {st.addressU, st.addressV})
      if (mode != D3DTADDRESS_WRAP && mode != D3DTADDRESS_CLAMP) return;
  }
  plan.enabled = true;
  p->twoStage = plan;
}

void TwoStageSpan(const Pipeline& p, const Interp& in, int y, int x0, int x1) {
  if (in.perspective) {
    GeneralSpan(p, in, y, x0, x1);
    return;
  }
  alignas(32) uint32_t colours[kChunk];
  const bool avx2 = UseAvx2();
  for (int x = x0; x < x1; x += kChunk) {
    const int n = std::min(kChunk, x1 - x);
    const bool taken = avx2 ? two_stage_avx2::Colours(p, in, y, x, n, colours)
                            : two_stage_sse2::Colours(p, in, y, x, n, colours);
    if (taken)
      ShadeRow(p, colours, 0xffffffffu, y, x, n);
    else
      GeneralSpan(p, in, y, x, x + n);
  }
}

}  // namespace d3d8raster::detail
