// Internals of the rasterizer, shared by its files: the decoded vertex, the per-draw pipeline
// compiled from the state snapshot, the per-primitive interpolants, and the span routine type.
//
// Flow of a draw: CachedPipeline (compiled again only after a selecting state changed; picks
// the span routine) -> a two-triangle quad that copies one drawn whole before goes to that one's
// kept rectangle setup (span_quad.cpp); other draws go on -> DecodeVertex -> primitive assembly
// -> per-primitive setup (culling, guard-band clipping, fixed-point edges, attribute planes) -> for
// each covered row, the span routine over [x0, x1). A specialised span routine only has to honour
// the same Pipeline and Interp contracts.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/d3d8/raster.h"

namespace d3d8raster::detail {

constexpr int kMaxTexCoords = 8;

// One vertex as the pipeline consumes it: screen position, depth, 1/w, colours as 0..255 per
// channel (r, g, b, a), texture coordinate sets (u, v, w, q; components a set does not carry read
// 0, except q which reads 1).
struct Vertex {
  double x, y, z, rhw;
  double diffuse[4];
  double specular[4];
  double tex[kMaxTexCoords][4];
  double pointSize;
};

struct FvfLayout {
  bool valid = false;
  bool untransformed = false;  // D3DFVF_XYZ: goes through the vertex stage (raster_transform.cpp)
  UINT size = 0;
  UINT diffuseOffset = 0, specularOffset = 0, psizeOffset = 0;
  bool hasDiffuse = false, hasSpecular = false, hasPsize = false;
  int texCount = 0;
  UINT texOffset[kMaxTexCoords] = {};
  int texDims[kMaxTexCoords] = {};
  // The sprites' format, decoded without a test per component: transformed, a diffuse colour
  // and one set of two coordinates after it.
  bool sprite = false;
};

FvfLayout DecodeFvf(DWORD fvf);
void DecodeVertex(const FvfLayout& layout, const BYTE* data, Vertex* out);
// What the setup of a turned quad (QuadCorners) reads of its four vertices, which carry one
// diffuse colour: DecodeVertex's values but for a sprite's, whose specular colour, sets past
// the first and point size are left unset (the fast paths, which alone draw such quads, read
// none of them).
void DecodeQuadCorners(const FvfLayout& layout, const BYTE* data, UINT stride, Vertex out[4]);
// The same with AVX2 (the CPU must have it).
void DecodeQuadCornersAvx2(const FvfLayout& layout, const BYTE* data, UINT stride, Vertex out[4]);

// Channel order of every colour the pipeline handles.
enum Channel { kR = 0, kG = 1, kB = 2, kA = 3 };
struct Color {
  int c[4];
};

struct StageConfig {
  DWORD colorOp, colorArg0, colorArg1, colorArg2;
  DWORD alphaOp, alphaArg0, alphaArg1, alphaArg2;
  int texCoordIndex;
  bool readsTexture;  // some argument of the stage reads the texture, and one is bound
  // The colour (alpha) operation reads the texture but none is bound: that half of the stage
  // passes the current value through instead of running its operation.
  bool colorPasses, alphaPasses;
  Texture texture;  // bits == nullptr: none bound
  DWORD addressU, addressV;
  DWORD magFilter, minFilter;
  Color border;
};

// What the specialised routines of span*.cpp need to know about a draw, decided once per draw by
// SelectSpan. Only draws of one texture stage (or none) whose result is "texel channel times a
// constant" or "a constant" per channel, without depth test or write mask, are planned; every
// other draw keeps the general routine.
enum class FastTarget : uint8_t { kArgb, kXrgb, kRgb565, kOther };
enum class FastBlend : uint8_t { kReplace, kAlpha, kAdd, kAlphaAdd, kGeneric };
enum class FastTexel : uint8_t { kArgb, kXrgb, kOther };
// What the fast kernels OR into every texel of a kind, as a signed lane: X8R8G8B8 texels are taken
// with their alpha all ones.
constexpr int TexelAlpha(FastTexel kind) {
  return kind == FastTexel::kXrgb ? static_cast<int>(0xff000000u) : 0;
}
struct FastPlan {
  bool enabled = false;
  bool textured = false;  // stage 0 samples a bound texture
  FastTexel texel = FastTexel::kArgb;
  bool wrapU = false, wrapV = false;  // WRAP, else CLAMP
  int texCoordIndex = 0;
  // Stage result per channel (bytes of an ARGB word): channels in texMask take the texel times
  // k, the others k alone; k is the product of the diffuse colour (when kDiffuse) and TFACTOR
  // (when kTfactor), per channel group (colour, alpha).
  uint32_t texMask = 0;
  bool kDiffuse[2] = {false, false};  // [0] colour channels, [1] alpha
  bool kTfactor[2] = {false, false};
  // Where no group takes the product of the two, k is the diffuse colour's bytes of kPicked and
  // the fixed bytes of kFixed elsewhere (PlanStageConstant).
  bool kPicks = false;
  uint32_t kPicked = 0, kFixed = 0;
  FastTarget target = FastTarget::kOther;
  FastBlend blend = FastBlend::kReplace;
  // The one-pass rows of turned primitives can take the draw, their switches aside
  // (PlansTurnedRows, once a compiling): kTurnedFused, with kAvx2Allowed too where the CPU has
  // AVX2 (KernelSwitch bits).
  uint8_t turnedKernels = 0;
};

// Draws of two texture stages (or a pixel shader of the same arithmetic) whose result is, per
// channel group (colour, alpha), a product of the two stages' texels, the diffuse colour and
// TFACTOR taken left to right: ((f0 f1) f2), each product rounded as the stages round it (or,
// for a shader, in single precision as its interpreter computes it). Planned by PlanFastPaths,
// drawn by TwoStageSpan (span_two_stage.cpp); FastPlan then gives its target and blend only.
enum class StageFactor : uint8_t { kTexture0, kTexture1, kDiffuse, kTfactor, kOne };
struct TwoStagePlan {
  bool enabled = false;
  bool shader = false;  // the products of a pixel shader, in single precision
  StageFactor chain[2][3] = {
      {StageFactor::kOne, StageFactor::kOne, StageFactor::kOne},
      {StageFactor::kOne, StageFactor::kOne, StageFactor::kOne}};  // [0] colour, [1] alpha
  bool samples[2] = {false, false};  // which stages' textures a chain reads
};

struct Pipeline;
struct Interp;
// Draws the pixels [x0, x1) of row y (already clipped to the target and the viewport).
using SpanFn = void (*)(const Pipeline&, const Interp&, int y, int x0, int x1);

struct Pipeline {
  Target target;
  int bytesPerPixel;
  int clipX0, clipY0, clipX1, clipY1;  // half-open clip rectangle: viewport within the target

  int texCount;  // texture coordinate sets of the vertex format
  // Components interpolated per set: u and v for the stages, all four for a pixel shader whose
  // texcoord, texkill or matrix instructions read w and q.
  int texComponents;
  int stageCount;  // stages before the first whose COLOROP is DISABLE
  StageConfig stages[kStageCount];
  Color tfactor;
  bool specularAdd;
  bool readsSpecular;  // specularAdd or a stage argument selects SPECULAR

  bool alphaTest;
  DWORD alphaFunc;
  int alphaRef;

  bool depthTest, depthWrite;
  DWORD depthFunc;
  Target depth;

  bool blend;
  DWORD srcBlend, destBlend, blendOp;
  DWORD colorWriteMask;
  bool dither;
  bool fog;  // blend towards fogColor by the interpolated specular alpha
  Color fogColor;

  DWORD fillMode, shadeMode, cullMode;
  bool lastPixel;
  double pointSize;

  SpanFn span;
  FastPlan fast;
  TwoStagePlan twoStage;
  // Which compiling of this thread made it (CachedPipeline): a kept quad belongs to one.
  uint64_t serial = 0;

  // A pixel shader in place of the stages (stageCount is then 4, every stage reading its
  // texture coordinates): the program, its serial and c0-c7 with its definitions over them.
  const d3d8ps::Program* pixelShader;
  uint64_t pixelShaderSerial;
  float pixelConstants[8][4];
  float bump[4][4];  // BUMPENVMAT00, 01, 10, 11 of stages 0-3
  float luminanceScale[4], luminanceOffset[4];
};

// value(x, y) = c + a (x - x0) + b (y - y0), with (x0, y0) the primitive's origin.
struct Plane {
  double c, a, b;
};

// Interpolants of one primitive. With perspective, the attribute planes hold attribute x rhw
// and q the rhw plane; without (all rhw equal), they hold the attributes and q is unused.
// Depth is always linear in screen space.
struct Interp {
  double x0, y0;
  bool perspective;
  Plane q;
  Plane z;
  bool flat;  // colours constant: flatDiffuse / flatSpecular
  double flatDiffuse[4], flatSpecular[4];
  Plane diffuse[4], specular[4];
  Plane fog;  // specular alpha, 0..255; always interpolated (flat shading included)
  // Texture coordinate planes: the Pipeline's texComponents of every set the vertices carry.
  Plane tex[kMaxTexCoords][4];
  DWORD filter[kStageCount];  // per stage: the filter chosen for this primitive's scale
  // For the specialised routines (PlanPrimitive): whether the stage result is the same
  // constant times the texel over the whole primitive, and that constant.
  bool fastConstant;
  uint32_t fastK;
};

inline double Eval(const Plane& p, const Interp& in, double x, double y) {
  return p.c + p.a * (x - in.x0) + p.b * (y - in.y0);
}

// A 0..255 channel from an interpolated value: rounded, saturated, NaN reads 0.
inline int ToChannel(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<int>(v + 0.5);
}

bool CompilePipeline(const DrawState& state, const Target& target, const FvfLayout& layout,
                     Pipeline* out);
// The pipeline of a draw, compiled again only when a state that selects it has changed since the
// last draw of this thread (render and stage states it reads, viewport, target, bound surfaces,
// vertex texture sets, the fast-path switch); nullptr when the draw cannot draw anything.
const Pipeline* CachedPipeline(const DrawState& state, const Target& target,
                               const FvfLayout& layout);
// How many times CachedPipeline compiled on this thread (tests).
uint64_t PipelineCompiles();
SpanFn SelectSpan(const Pipeline& pipeline);
void GeneralSpan(const Pipeline& pipeline, const Interp& interp, int y, int x0, int x1);

// Texture stages, alpha test and blending of one fragment (shared by every span routine).
Color SampleTexture(const StageConfig& stage, DWORD filter, double u, double v);
Color RunStages(const Pipeline& p, const Color& diffuse, const Color& specular,
                const double (*texCoords)[4], const DWORD* filters);
bool AlphaTestPasses(DWORD func, int alpha, int ref);
// The pixel shader of the pipeline on one fragment (pshader_span.cpp); false when it discards
// the fragment.
bool ShadePixel(const Pipeline& p, const Color& diffuse, const Color& specular,
                const double (*texCoords)[4], const DWORD* filters, Color* out);
Color Blend(const Pipeline& p, const Color& src, const Color& dst);

// Primitive rasterization (setup + rows), in raster_triangle.cpp / raster_line.cpp. flatVertex
// gives the colours of the whole primitive under flat shading.
void DrawTriangle(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Vertex& flatVertex);
void DrawLine(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& flatVertex,
              bool withLastPixel);
void DrawPoint(const Pipeline& p, const Vertex& v, const Vertex& flatVertex);
// A screen-space triangle after culling, in the fill mode of the pipeline.
void DrawAssembledTriangle(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c,
                           const Vertex& flatVertex);
// A draw of untransformed vertices: vertex stage, clipping, then the primitives above.
void DrawUntransformed(const Pipeline& p, const DrawState& state, const FvfLayout& layout,
                       D3DPRIMITIVETYPE type, uint64_t primitiveCount, const BYTE* vertices,
                       UINT stride);

// How an attribute varies over a primitive: with f0, f1, f2 its values at the three vertices,
// d/dx = ax[0] (f1 - f0) + ax[1] (f2 - f0) and d/dy likewise with by; the value at (x0, y0) is
// f0. Differences keep a constant attribute exactly constant.
struct PlaneBasis {
  double x0, y0;
  double ax[2], by[2];
};
void BuildInterp(const Pipeline& p, const Vertex* const v[3], const PlaneBasis& basis,
                 const Vertex& flatVertex, Interp* in);
// BuildInterp of two primitives drawn together (a quad's two triangles), in[0] from v0 and
// in[1] from v1: the same values, with the state's decisions taken once for both.
// colour: where given, the diffuse colour every vertex of both carries.
void BuildQuadInterp(const Pipeline& p, const Vertex* const v0[3], const Vertex* const v1[3],
                     const PlaneBasis basis[2], const Vertex& flat0, const Vertex& flat1,
                     Interp in[2], const uint32_t* colour = nullptr);
// BuildQuadInterp with four attributes side by side made at once (only where UseAvx2). Where
// colour is given and the fast paths are on, the diffuse planes of a primitive without
// perspective are left unset: its constant stands for them, and no span reads them.
void BuildQuadInterpAvx2(const Pipeline& p, const Vertex* const v0[3], const Vertex* const v1[3],
                         const PlaneBasis basis[2], const Vertex& flat0, const Vertex& flat1,
                         Interp in[2], const uint32_t* colour = nullptr);
// The plane of an attribute with values f0, f1, f2 at the basis' vertices.
inline Plane MakePlane(const PlaneBasis& b, double f0, double f1, double f2) {
  const double d1 = f1 - f0, d2 = f2 - f0;
  return Plane{f0, b.ax[0] * d1 + b.ax[1] * d2, b.by[0] * d1 + b.by[1] * d2};
}
// Whether a cull mode drops the triangle (a, b, c): clockwise on screen (y down) is the front
// face; D3DCULL_CCW, the default, drops the others.
inline bool CulledAt(DWORD cullMode, double ax, double ay, double bx, double by, double cx,
                     double cy) {
  if (cullMode != D3DCULL_CW && cullMode != D3DCULL_CCW) return false;
  const double area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
  return cullMode == D3DCULL_CCW ? area < 0.0 : area > 0.0;
}
// 1/w of a vertex as the pipeline uses it: unusable values count as 1.
inline double Rhw(const Vertex& v) { return (std::isfinite(v.rhw) && v.rhw > 0.0) ? v.rhw : 1.0; }

// Texel index along one axis of size n under an address mode; -1 for "outside" (BORDER).
long long AddressTexel(long long i, long long n, DWORD mode);
// A texel coordinate (texture coordinate times size) made safe to floor into 64 bits.
double FoldTexelCoord(double t);

// Snapped corners of a triangle as RasterTriangle sees them: positions on the 1/256 grid,
// reordered so that the interior is on the positive side of every edge. False for a triangle
// of zero area.
struct SnappedTriangle {
  const Vertex* v[3];
  int64_t X[3], Y[3];
};
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
// std::llround (halves away from zero) of a value within the guard band, without the call.
inline int64_t RoundHalfAway(double v) {
  const int64_t whole = static_cast<int64_t>(v);       // towards zero
  const double rest = v - static_cast<double>(whole);  // exact
  // Two flags added rather than branches taken: which way a corner rounds is as good as random.
  return whole + static_cast<int64_t>(rest >= 0.5) - static_cast<int64_t>(rest <= -0.5);
}
bool SnapTriangle(const Vertex& a, const Vertex& b, const Vertex& c, SnappedTriangle* out);
// The interpolants RasterTriangle uses for a snapped triangle.
void TriangleInterp(const Pipeline& p, const SnappedTriangle& t, const Vertex& flatVertex,
                    Interp* in);
// TriangleInterp of a quad's two snapped triangles at once (BuildQuadInterp); with avx2 (only
// where UseAvx2) their plane bases are worked out side by side.
void QuadInterp(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat0,
                const Vertex& flat1, Interp in[2], bool avx2 = false,
                const uint32_t* colour = nullptr);
// The plane basis TriangleInterp uses for a snapped triangle.
PlaneBasis SnappedBasis(const SnappedTriangle& t);
// Guard band: triangles with a corner beyond this many pixels from the origin are clipped first.
constexpr double kGuard = 16384.0;
// The two triangles of a quad snapped into s[0] and s[1], when every corner is finite and within
// the guard band and neither triangle is degenerate.
bool SnapQuad(const Vertex* const tri1[3], const Vertex* const tri2[3], SnappedTriangle s[2]);
// A quad's four corners snapped as SnapQuad snaps them, all finite and within the guard band
// (valid: DrawQuadAgain snapped them for a turned quad, whose x or y takes more than two values):
// x and y of vertex i at xy[2 i] and xy[2 i + 1].
// colour: the diffuse colour all four carry (DrawQuadAgain takes only such quads).
struct QuadCorners {
  bool valid = false;
  uint32_t colour;
  alignas(16) int32_t xy[8];
};
// SnapQuad of the triangles of such a quad: corner i of triangle k is its vertex at[k][i].
bool SnapQuadCorners(const Vertex* const tri1[3], const Vertex* const tri2[3],
                     const QuadCorners& corners, const int at[2][3], SnappedTriangle s[2]);
// The same with AVX2 (the CPU must have it).
bool SnapQuadCornersAvx2(const Vertex* const tri1[3], const Vertex* const tri2[3],
                         const QuadCorners& corners, const int at[2][3], SnappedTriangle s[2]);

// Switch for the specialised routines (on by default); off, every draw takes the general
// routine. Tests compare the two.
void SetFastPaths(bool enabled);
bool FastPathsEnabled();
// Changes whenever SetFastPaths changes the switch.
uint64_t FastPathsGeneration();

// Fills the specialised routines' part of a primitive's interpolants (span_plan.cpp).
void PlanPrimitive(const Pipeline& p, Interp* in);
// PlanPrimitive of both primitives of a quad; the stage constant worked out once where their
// diffuse colours agree.
// colour: where given, the diffuse colour of every vertex of both (their planes then constant).
void PlanQuad(const Pipeline& p, Interp in[2], const uint32_t* colour = nullptr);

// Chooses MAGFILTER or MINFILTER per stage from the texel-to-pixel scale of the primitive.
void ChooseFilters(const Pipeline& p, Interp* in);
// ChooseFilters of both primitives of a quad, each stage's state looked at once.
void ChooseQuadFilters(const Pipeline& p, Interp in[2]);
// The filter of a stage for the screen-space derivatives of its texture coordinates.
inline DWORD FilterForScale(const StageConfig& st, double dudx, double dudy, double dvdx,
                            double dvdy) {
  const double w = st.texture.width, h = st.texture.height;
  const double sx = dudx * w * dudx * w + dvdx * h * dvdx * h;
  const double sy = dudy * w * dudy * w + dvdy * h * dvdy * h;
  // More than one texel per pixel step along either axis: minification.
  return sx > 1.0 || sy > 1.0 ? st.minFilter : st.magFilter;
}

}  // namespace d3d8raster::detail
