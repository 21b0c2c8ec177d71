// Internals of the rasterizer, shared by its files: the decoded vertex, the per-draw pipeline
// compiled from the state snapshot, the per-primitive interpolants, and the span routine type.
//
// Flow of a draw: DecodeVertices -> CompilePipeline (once per draw; picks the span routine) ->
// primitive assembly -> per-primitive setup (culling, guard-band clipping, fixed-point edges,
// attribute planes) -> for each covered row, the span routine over [x0, x1).
// A specialised span routine only has to honour the same Pipeline and Interp contracts.
#pragma once

#include "platform/d3d8/raster.h"

namespace d3d8raster::detail {

constexpr int kMaxTexCoords = 8;

// One vertex as the pipeline consumes it: screen position, depth, 1/w, colours as 0..255 per
// channel (r, g, b, a), texture coordinate sets (u, v).
struct Vertex {
  double x, y, z, rhw;
  double diffuse[4];
  double specular[4];
  double tex[kMaxTexCoords][2];
  double pointSize;
};

struct FvfLayout {
  bool valid = false;
  UINT size = 0;
  UINT diffuseOffset = 0, specularOffset = 0, psizeOffset = 0;
  bool hasDiffuse = false, hasSpecular = false, hasPsize = false;
  int texCount = 0;
  UINT texOffset[kMaxTexCoords] = {};
  int texDims[kMaxTexCoords] = {};
};

FvfLayout DecodeFvf(DWORD fvf);
void DecodeVertex(const FvfLayout& layout, const BYTE* data, Vertex* out);

// Channel order of every colour the pipeline handles.
enum Channel { kR = 0, kG = 1, kB = 2, kA = 3 };
struct Color {
  int c[4];
};

struct StageConfig {
  DWORD colorOp, colorArg0, colorArg1, colorArg2;
  DWORD alphaOp, alphaArg0, alphaArg1, alphaArg2;
  int texCoordIndex;
  bool readsTexture;
  Texture texture;  // bits == nullptr: opaque white
  DWORD addressU, addressV;
  DWORD magFilter, minFilter;
  Color border;
};

struct Pipeline;
struct Interp;
// Draws the pixels [x0, x1) of row y (already clipped to the target and the viewport).
using SpanFn = void (*)(const Pipeline&, const Interp&, int y, int x0, int x1);

struct Pipeline {
  Target target;
  int bytesPerPixel;
  int clipX0, clipY0, clipX1, clipY1;  // half-open clip rectangle: viewport within the target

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

  DWORD fillMode, shadeMode, cullMode;
  bool lastPixel;
  double pointSize;

  SpanFn span;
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
  Plane tex[kMaxTexCoords][2];
  DWORD filter[kStageCount];  // per stage: the filter chosen for this primitive's scale
};

inline double Eval(const Plane& p, const Interp& in, double x, double y) {
  return p.c + p.a * (x - in.x0) + p.b * (y - in.y0);
}

bool CompilePipeline(const DrawState& state, const Target& target, const FvfLayout& layout,
                     Pipeline* out);
SpanFn SelectSpan(const Pipeline& pipeline);
void GeneralSpan(const Pipeline& pipeline, const Interp& interp, int y, int x0, int x1);

// Texture stages, alpha test and blending of one fragment (shared by every span routine).
Color SampleTexture(const StageConfig& stage, DWORD filter, double u, double v);
Color RunStages(const Pipeline& p, const Color& diffuse, const Color& specular,
                const double (*texCoords)[2], const DWORD* filters);
bool AlphaTestPasses(DWORD func, int alpha, int ref);
Color Blend(const Pipeline& p, const Color& src, const Color& dst);

// Primitive rasterization (setup + rows), in raster_triangle.cpp / raster_line.cpp. flatVertex
// gives the colours of the whole primitive under flat shading.
void DrawTriangle(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& c,
                  const Vertex& flatVertex);
void DrawLine(const Pipeline& p, const Vertex& a, const Vertex& b, const Vertex& flatVertex,
              bool withLastPixel);
void DrawPoint(const Pipeline& p, const Vertex& v, const Vertex& flatVertex);

// How an attribute varies over a primitive: with f0, f1, f2 its values at the three vertices,
// d/dx = ax[0] (f1 - f0) + ax[1] (f2 - f0) and d/dy likewise with by; the value at (x0, y0) is
// f0. Differences keep a constant attribute exactly constant.
struct PlaneBasis {
  double x0, y0;
  double ax[2], by[2];
};
void BuildInterp(const Pipeline& p, const Vertex* const v[3], const PlaneBasis& basis,
                 const Vertex& flatVertex, Interp* in);

// Chooses MAGFILTER or MINFILTER per stage from the texel-to-pixel scale of the primitive.
void ChooseFilters(const Pipeline& p, Interp* in);

}  // namespace d3d8raster::detail
