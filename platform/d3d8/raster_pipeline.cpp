// Compiles the state snapshot of a draw into the form the span routines read, and picks the
// span routine for it.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8/raster_internal.h"
#include "platform/d3d8/span.h"
#include "platform/d3d8/span_two_stage.h"
#include "platform/d3d8shader.h"

namespace d3d8raster::detail {
namespace {

Color ColorOf(D3DCOLOR c) {
  return Color{{static_cast<int>((c >> 16) & 0xff), static_cast<int>((c >> 8) & 0xff),
                static_cast<int>(c & 0xff), static_cast<int>(c >> 24)}};
}

bool ArgReadsTexture(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }
bool ArgReadsSpecular(DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR; }

bool OpUsesArg0(DWORD op) { return op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP; }
bool OpUsesArg1(DWORD op) { return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG2; }
bool OpUsesArg2(DWORD op) { return op != D3DTOP_DISABLE && op != D3DTOP_SELECTARG1; }
bool OpReadsTextureAlpha(DWORD op) {
  return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
}

// Whether an operation reads the texture through one of the arguments it uses, or its alpha.
bool OpReadsTexture(DWORD op, DWORD arg0, DWORD arg1, DWORD arg2) {
  return (OpUsesArg0(op) && ArgReadsTexture(arg0)) || (OpUsesArg1(op) && ArgReadsTexture(arg1)) ||
         (OpUsesArg2(op) && ArgReadsTexture(arg2)) || OpReadsTextureAlpha(op);
}

bool IsSupportedTexture(const Texture& t) {
  return t.bits != nullptr && t.width > 0 && t.height > 0 && BytesPerPixel(t.format) != 0 &&
         t.format != D3DFMT_R8G8B8;
}

float FloatOf(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool IsDepthFormat(D3DFORMAT f) {
  return f == D3DFMT_D16 || f == D3DFMT_D16_LOCKABLE || f == D3DFMT_D32 || f == D3DFMT_D24S8 ||
         f == D3DFMT_D24X8;
}

// A pixel shader reads stages 0-3 whatever their operations.
void CompilePixelShader(const DrawState& state, const FvfLayout& layout, Pipeline* p) {
  const d3d8ps::Program& program = *state.pixelShader;
  p->pixelShader = &program;
  p->pixelShaderSerial = program.serial;
  std::memcpy(p->pixelConstants, state.pixelConstants, sizeof p->pixelConstants);
  for (const d3d8ps::Definition& d : program.definitions)
    std::memcpy(p->pixelConstants[d.reg], d.value, sizeof d.value);
  p->stageCount = d3d8ps::kTexCount;
  p->readsSpecular = true;
  for (const d3d8ps::Instruction& in : program.code)
    if (in.opcode == D3DSIO_TEXCOORD || in.opcode == D3DSIO_TEXKILL ||
        (in.opcode >= D3DSIO_TEXM3x2PAD && in.opcode <= D3DSIO_TEXM3x3VSPEC))
      p->texComponents = 4;
  for (int s = 0; s < d3d8ps::kTexCount; ++s) {
    const DWORD* ts = state.stage[s];
    StageConfig& st = p->stages[s];
    st = StageConfig{};
    st.texCoordIndex = static_cast<int>(ts[D3DTSS_TEXCOORDINDEX] & 0xffff);
    if (st.texCoordIndex >= layout.texCount) st.texCoordIndex = kMaxTexCoords;
    if (IsSupportedTexture(state.textures[s])) st.texture = state.textures[s];
    st.readsTexture = true;  // the coordinates, for texcoord and texkill even without a texture
    st.addressU = ts[D3DTSS_ADDRESSU];
    st.addressV = ts[D3DTSS_ADDRESSV];
    st.magFilter = ts[D3DTSS_MAGFILTER];
    st.minFilter = ts[D3DTSS_MINFILTER];
    st.border = ColorOf(ts[D3DTSS_BORDERCOLOR]);
    for (int k = 0; k < 4; ++k) p->bump[s][k] = FloatOf(ts[D3DTSS_BUMPENVMAT00 + k]);
    p->luminanceScale[s] = FloatOf(ts[D3DTSS_BUMPENVLSCALE]);
    p->luminanceOffset[s] = FloatOf(ts[D3DTSS_BUMPENVLOFFSET]);
  }
}

}  // namespace

bool CompilePipeline(const DrawState& state, const Target& target, const FvfLayout& layout,
                     Pipeline* p) {
  *p = Pipeline{};
  p->bytesPerPixel = BytesPerPixel(target.format);
  if (target.bits == nullptr || p->bytesPerPixel == 0 || target.format == D3DFMT_R8G8B8)
    return false;
  p->target = target;

  const DWORD* rs = state.render;
  const D3DVIEWPORT8& vp = state.viewport;
  p->clipX0 = static_cast<int>(std::min<long long>(vp.X, target.width));
  p->clipY0 = static_cast<int>(std::min<long long>(vp.Y, target.height));
  p->clipX1 =
      static_cast<int>(std::min<long long>(static_cast<long long>(vp.X) + vp.Width, target.width));
  p->clipY1 = static_cast<int>(
      std::min<long long>(static_cast<long long>(vp.Y) + vp.Height, target.height));
  if (p->clipX0 >= p->clipX1 || p->clipY0 >= p->clipY1) return false;

  p->texCount = layout.texCount;
  p->texComponents = 2;
  p->tfactor = ColorOf(rs[D3DRS_TEXTUREFACTOR]);
  p->stageCount = 0;
  for (int s = 0; s < kStageCount; ++s) {
    const DWORD* ts = state.stage[s];
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    StageConfig& st = p->stages[s];
    st.colorOp = ts[D3DTSS_COLOROP];
    st.colorArg0 = ts[D3DTSS_COLORARG0];
    st.colorArg1 = ts[D3DTSS_COLORARG1];
    st.colorArg2 = ts[D3DTSS_COLORARG2];
    st.alphaOp = ts[D3DTSS_ALPHAOP];
    st.alphaArg0 = ts[D3DTSS_ALPHAARG0];
    st.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    st.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    st.texCoordIndex = static_cast<int>(ts[D3DTSS_TEXCOORDINDEX] & 0xffff);
    if (st.texCoordIndex >= layout.texCount) st.texCoordIndex = kMaxTexCoords;  // reads (0, 0)
    const bool colorReads = OpReadsTexture(st.colorOp, st.colorArg0, st.colorArg1, st.colorArg2);
    const bool alphaReads = st.alphaOp != D3DTOP_DISABLE &&
                            OpReadsTexture(st.alphaOp, st.alphaArg0, st.alphaArg1, st.alphaArg2);
    if (IsSupportedTexture(state.textures[s])) st.texture = state.textures[s];
    const bool bound = st.texture.bits != nullptr;
    st.readsTexture = bound && (colorReads || alphaReads);
    st.colorPasses = !bound && colorReads;
    st.alphaPasses = !bound && alphaReads;
    for (DWORD arg :
         {st.colorArg0, st.colorArg1, st.colorArg2, st.alphaArg0, st.alphaArg1, st.alphaArg2})
      if (ArgReadsSpecular(arg)) p->readsSpecular = true;
    st.addressU = ts[D3DTSS_ADDRESSU];
    st.addressV = ts[D3DTSS_ADDRESSV];
    st.magFilter = ts[D3DTSS_MAGFILTER];
    st.minFilter = ts[D3DTSS_MINFILTER];
    st.border = ColorOf(ts[D3DTSS_BORDERCOLOR]);
    ++p->stageCount;
  }
  if (state.pixelShader) CompilePixelShader(state, layout, p);
  p->specularAdd = rs[D3DRS_SPECULARENABLE] != FALSE && !p->pixelShader;
  p->readsSpecular = p->readsSpecular || p->specularAdd;

  p->alphaTest = rs[D3DRS_ALPHATESTENABLE] != FALSE;
  p->alphaFunc = rs[D3DRS_ALPHAFUNC];
  p->alphaRef = static_cast<int>(rs[D3DRS_ALPHAREF] & 0xff);

  // Depth takes part only while ZENABLE is set and a depth buffer of a known format is bound.
  p->depth = state.depth;
  p->depthTest = rs[D3DRS_ZENABLE] != D3DZB_FALSE && state.depth.bits != nullptr &&
                 IsDepthFormat(state.depth.format) && state.depth.width >= target.width &&
                 state.depth.height >= target.height;
  p->depthWrite = p->depthTest && rs[D3DRS_ZWRITEENABLE] != FALSE;
  p->depthFunc = rs[D3DRS_ZFUNC];

  p->blend = rs[D3DRS_ALPHABLENDENABLE] != FALSE;
  p->srcBlend = rs[D3DRS_SRCBLEND];
  p->destBlend = rs[D3DRS_DESTBLEND];
  p->blendOp = rs[D3DRS_BLENDOP];
  if (p->srcBlend == D3DBLEND_BOTHSRCALPHA) {
    p->srcBlend = D3DBLEND_SRCALPHA;
    p->destBlend = D3DBLEND_INVSRCALPHA;
  } else if (p->srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
    p->srcBlend = D3DBLEND_INVSRCALPHA;
    p->destBlend = D3DBLEND_SRCALPHA;
  }
  p->colorWriteMask = rs[D3DRS_COLORWRITEENABLE] & 0xf;
  p->dither = rs[D3DRS_DITHERENABLE] != FALSE && p->bytesPerPixel == 2;
  p->fog = rs[D3DRS_FOGENABLE] != FALSE;
  p->fogColor = ColorOf(rs[D3DRS_FOGCOLOR]);

  p->fillMode = rs[D3DRS_FILLMODE];
  p->shadeMode = rs[D3DRS_SHADEMODE];
  p->cullMode = rs[D3DRS_CULLMODE];
  p->lastPixel = rs[D3DRS_LASTPIXEL] != FALSE;
  const double size = FloatOf(rs[D3DRS_POINTSIZE]);
  p->pointSize = std::isfinite(size) ? size : 1.0;

  PlanFastPaths(p);
  p->fast.turnedKernels =
      PlansTurnedRows(*p) ? (CpuHasAvx2() ? kTurnedFused | kAvx2Allowed : kTurnedFused) : 0;
  p->span = SelectSpan(*p);
  return true;
}

namespace {

// The render states CompilePipeline reads; every other render state leaves the pipeline alone.
constexpr D3DRENDERSTATETYPE kSelectingRenderStates[] = {
    D3DRS_TEXTUREFACTOR,    D3DRS_SPECULARENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAFUNC,
    D3DRS_ALPHAREF,         D3DRS_ZENABLE,        D3DRS_ZWRITEENABLE,    D3DRS_ZFUNC,
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,       D3DRS_DESTBLEND,       D3DRS_BLENDOP,
    D3DRS_COLORWRITEENABLE, D3DRS_DITHERENABLE,   D3DRS_FILLMODE,        D3DRS_SHADEMODE,
    D3DRS_CULLMODE,         D3DRS_LASTPIXEL,      D3DRS_POINTSIZE,       D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR};

bool SameSurface(const Target& a, const Target& b) {
  return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
         a.format == b.format;
}
bool SameTexture(const Texture& a, const Texture& b) {
  return a.bits == b.bits && a.pitch == b.pitch && a.width == b.width && a.height == b.height &&
         a.format == b.format && a.blocks == b.blocks;
}

// The last pipeline compiled on this thread, with the state it was compiled from.
struct PipelineCache {
  bool filled = false;
  bool drawable = false;  // CompilePipeline's answer
  uint64_t fastPathsGeneration = 0;
  uint64_t generation = 0;  // of the state compiled from (0: compared instead)
  int texCount = 0;
  Target target;
  DrawState state;
  Pipeline pipeline;
  uint64_t compiles = 0;
  uint64_t pixelShaderSerial = 0;  // of the state compiled from
};

PipelineCache& Cache() {
  static thread_local PipelineCache cache;
  return cache;
}

// Whether state selects the same pipeline as the cached one: the states CompilePipeline reads,
// for the stages it went through, and the surfaces bound to them.
bool SameSelection(const PipelineCache& c, const DrawState& state, const Target& target,
                   const FvfLayout& layout) {
  if (c.texCount != layout.texCount || c.fastPathsGeneration != FastPathsGeneration() ||
      !SameSurface(c.target, target))
    return false;
  const DrawState& old = c.state;
  // The program is told apart by its serial: a new one may take a deleted one's address.
  const uint64_t serial = state.pixelShader ? state.pixelShader->serial : 0;
  // Only a pixel shader reads the constants.
  if (serial != c.pixelShaderSerial ||
      (serial != 0 &&
       std::memcmp(old.pixelConstants, state.pixelConstants, sizeof state.pixelConstants) != 0))
    return false;
  if (state.generation != 0 && state.generation == c.generation) return true;
  for (D3DRENDERSTATETYPE r : kSelectingRenderStates)
    if (old.render[r] != state.render[r]) return false;
  const D3DVIEWPORT8 &va = old.viewport, &vb = state.viewport;
  if (va.X != vb.X || va.Y != vb.Y || va.Width != vb.Width || va.Height != vb.Height) return false;
  if (!SameSurface(old.depth, state.depth)) return false;
  const int stages = c.drawable ? c.pipeline.stageCount : kStageCount;
  // An enabled stage compares all its states at once: the few it does not read are set once.
  for (int s = 0; s < stages; ++s)
    if (std::memcmp(old.stage[s], state.stage[s], sizeof state.stage[s]) != 0 ||
        !SameTexture(old.textures[s], state.textures[s]))
      return false;
  // The stage that ended the chain must still end it.
  return stages == kStageCount ||
         old.stage[stages][D3DTSS_COLOROP] == state.stage[stages][D3DTSS_COLOROP];
}

}  // namespace

const Pipeline* CachedPipeline(const DrawState& state, const Target& target,
                               const FvfLayout& layout) {
  PipelineCache& c = Cache();
  if (c.filled && SameSelection(c, state, target, layout)) {
    // A new generation that selects the same pipeline: later draws of it skip the comparison.
    c.generation = state.generation;
  } else {
    c.filled = true;
    c.fastPathsGeneration = FastPathsGeneration();
    c.generation = state.generation;
    c.texCount = layout.texCount;
    c.target = target;
    c.state = state;
    c.pixelShaderSerial = state.pixelShader ? state.pixelShader->serial : 0;
    c.drawable = CompilePipeline(state, target, layout, &c.pipeline);
    c.pipeline.serial = ++c.compiles;
  }
  return c.drawable ? &c.pipeline : nullptr;
}

uint64_t PipelineCompiles() { return Cache().compiles; }

}  // namespace d3d8raster::detail

namespace d3d8raster {

uint64_t NextGeneration() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace d3d8raster

namespace d3d8raster::detail {

// The specialised routines (span*.cpp) take the draws PlanFastPaths planned, the two-stage one
// (span_two_stage.cpp) those of two stages; the general routine takes every other combination.
SpanFn SelectSpan(const Pipeline& p) {
  if (p.fast.enabled) return &FastSpan;
  return p.twoStage.enabled ? &TwoStageSpan : &GeneralSpan;
}

}  // namespace d3d8raster::detail
