// The fixed-function vertex stage for untransformed vertices: position x WORLD x VIEW x
// PROJECTION, the colour result of lighting without lights, clipping in homogeneous space
// (near, far, the enabled user planes, and the sides beyond a guard band), the divide by w and
// the viewport mapping. The screen-space primitives then take the same road as pre-transformed
// ones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {
namespace {

struct Mat {
  double m[4][4];
};

Mat ToMat(const D3DMATRIX& a) {
  Mat r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[i][j];
  return r;
}

Mat Mul(const Mat& a, const Mat& b) {
  Mat r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

// Row vector (x, y, z, 1) times m.
void Apply(const Mat& m, double x, double y, double z, double out[4]) {
  for (int j = 0; j < 4; ++j) out[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
}

// The sides are clipped only where a primitive reaches this many half-viewports from the centre;
// within that band the rasterizer's own viewport clip cuts it exactly.
constexpr double kGuardFactor = 8.0;
// w must stay above this for the divide (projections that put points behind the eye at z >= 0).
constexpr double kMinW = 1e-9;
// Fixed planes: near, far, w > 0, left, right, bottom, top; then the user planes.
constexpr int kFixedPlanes = 7;
constexpr int kMaxPlanes = kFixedPlanes + kClipPlaneCount;
constexpr int kMaxPolygon = 3 + kMaxPlanes;

// A vertex between the transforms and the divide: clip-space position, its signed distance to
// every plane (inside >= 0), and the attributes as the pipeline reads them.
struct ClipVertex {
  double h[4];
  double d[kMaxPlanes];
  Vertex v;
};

ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, double t) {
  ClipVertex r;
  auto mix = [t](double x, double y) { return x + (y - x) * t; };
  for (int i = 0; i < 4; ++i) r.h[i] = mix(a.h[i], b.h[i]);
  for (int i = 0; i < kMaxPlanes; ++i) r.d[i] = mix(a.d[i], b.d[i]);
  for (int c = 0; c < 4; ++c) {
    r.v.diffuse[c] = mix(a.v.diffuse[c], b.v.diffuse[c]);
    r.v.specular[c] = mix(a.v.specular[c], b.v.specular[c]);
  }
  for (int i = 0; i < kMaxTexCoords; ++i)
    for (int k = 0; k < 4; ++k) r.v.tex[i][k] = mix(a.v.tex[i][k], b.v.tex[i][k]);
  r.v.pointSize = mix(a.v.pointSize, b.v.pointSize);
  r.v.x = r.v.y = r.v.z = 0.0;
  r.v.rhw = 1.0;
  return r;
}

class VertexStage {
 public:
  VertexStage(const Pipeline& p, const DrawState& state, const FvfLayout& layout)
      : p_(p), state_(state), layout_(layout) {
    const VertexProcessing& vp = state.vertex;
    world_ = ToMat(vp.world);
    clip_ = Mul(Mul(world_, ToMat(vp.view)), ToMat(vp.projection));
    const DWORD enabled = state.render[D3DRS_CLIPPLANEENABLE];
    for (int i = 0; i < kClipPlaneCount; ++i)
      if (enabled & (1u << i)) userPlanes_[userCount_++] = i;
    planeCount_ = kFixedPlanes + userCount_;
    lighting_ = state.render[D3DRS_LIGHTING] != FALSE;
    const D3DVIEWPORT8& view = state.viewport;
    halfW_ = view.Width * 0.5;
    halfH_ = view.Height * 0.5;
    originX_ = view.X + halfW_;
    originY_ = view.Y + halfH_;
    minZ_ = view.MinZ;
    rangeZ_ = static_cast<double>(view.MaxZ) - view.MinZ;
  }

  void Transform(const BYTE* data, ClipVertex* out) const {
    Vertex& v = out->v;
    DecodeVertex(layout_, data, &v);
    if (lighting_) Light(&v);
    Apply(clip_, v.x, v.y, v.z, out->h);
    double world[4] = {0.0, 0.0, 0.0, 1.0};
    if (userCount_ > 0) Apply(world_, v.x, v.y, v.z, world);
    Distances(world, out);
  }

  // A vertex shader's result: its user clip planes apply in clip space.
  void FromShader(const ShadedVertex& s, ClipVertex* out) const {
    Vertex& v = out->v;
    v.x = v.y = v.z = 0.0;
    v.rhw = 1.0;
    for (int c = 0; c < 4; ++c) {
      out->h[c] = s.position[c];
      v.diffuse[c] = 255.0 * s.diffuse[c];
      v.specular[c] = 255.0 * s.specular[c];
    }
    v.specular[kA] = 255.0 * std::clamp(static_cast<double>(s.fog), 0.0, 1.0);
    if (!(v.specular[kA] >= 0.0)) v.specular[kA] = 0.0;
    for (int i = 0; i < kMaxTexCoords; ++i)
      for (int k = 0; k < 4; ++k) v.tex[i][k] = s.tex[i][k];
    v.pointSize = s.pointSize;
    Distances(out->h, out);
  }

 private:
  // Signed distances to the fixed planes (from the clip-space position) and to the enabled user
  // planes (from planePoint).
  void Distances(const double planePoint[4], ClipVertex* out) const {
    const double x = out->h[0], y = out->h[1], z = out->h[2], w = out->h[3];
    out->d[0] = z;
    out->d[1] = w - z;
    out->d[2] = w - kMinW;
    out->d[3] = x + kGuardFactor * w;
    out->d[4] = kGuardFactor * w - x;
    out->d[5] = y + kGuardFactor * w;
    out->d[6] = kGuardFactor * w - y;
    for (int i = 0; i < userCount_; ++i) {
      const float* plane = state_.vertex.clipPlanes[userPlanes_[i]];
      const double* q = planePoint;
      out->d[kFixedPlanes + i] =
          plane[0] * q[0] + plane[1] * q[1] + plane[2] * q[2] + plane[3] * q[3];
    }
    for (int i = planeCount_; i < kMaxPlanes; ++i) out->d[i] = 0.0;
  }

 public:
  void Triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                const ClipVertex& flat) const {
    ClipVertex bufA[kMaxPolygon], bufB[kMaxPolygon];
    ClipVertex* in = bufA;
    ClipVertex* out = bufB;
    in[0] = a;
    in[1] = b;
    in[2] = c;
    int n = 3;
    for (int k = 0; k < planeCount_ && n >= 3; ++k) {
      bool anyOut = false;
      for (int i = 0; i < n; ++i) anyOut |= !(in[i].d[k] >= 0.0);
      if (!anyOut) continue;
      int m = 0;
      for (int i = 0; i < n; ++i) {
        const ClipVertex& s = in[i];
        const ClipVertex& e = in[(i + 1) % n];
        const bool sIn = s.d[k] >= 0.0, eIn = e.d[k] >= 0.0;
        if (sIn) out[m++] = s;
        if (sIn != eIn) out[m++] = Lerp(s, e, s.d[k] / (s.d[k] - e.d[k]));
      }
      std::swap(in, out);
      n = m;
    }
    if (n < 3) return;
    Vertex screen[kMaxPolygon];
    for (int i = 0; i < n; ++i) Project(in[i], &screen[i]);
    for (int i = 1; i + 1 < n; ++i)
      DrawAssembledTriangle(p_, screen[0], screen[i], screen[i + 1], flat.v);
  }

  void Line(const ClipVertex& a, const ClipVertex& b, const ClipVertex& flat,
            bool lastPixel) const {
    double t0 = 0.0, t1 = 1.0;
    for (int k = 0; k < planeCount_; ++k) {
      const double da = a.d[k], db = b.d[k];
      if (da >= 0.0 && db >= 0.0) continue;
      if (!(da >= 0.0) && !(db >= 0.0)) return;
      const double t = da / (da - db);
      if (da < 0.0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    Vertex sa, sb;
    Project(t0 > 0.0 ? Lerp(a, b, t0) : a, &sa);
    Project(t1 < 1.0 ? Lerp(a, b, t1) : b, &sb);
    DrawLine(p_, sa, sb, flat.v, lastPixel);
  }

  void Point(const ClipVertex& a) const {
    for (int k = 0; k < planeCount_; ++k)
      if (!(a.d[k] >= 0.0)) return;
    Vertex s;
    Project(a, &s);
    DrawPoint(p_, s, s);
  }

 private:
  // Lighting with no active light: emissive + AMBIENT x ambient source; alpha from the diffuse
  // source. A source names the vertex colour only while COLORVERTEX is set and the vertex has it.
  void Light(Vertex* v) const {
    const DWORD* rs = state_.render;
    const D3DMATERIAL8& mat = state_.vertex.material;
    const bool colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
    auto source = [&](DWORD which, const D3DCOLORVALUE& own, double out[4]) {
      const double* from = nullptr;
      if (colorVertex && which == D3DMCS_COLOR1 && layout_.hasDiffuse) from = v->diffuse;
      if (colorVertex && which == D3DMCS_COLOR2 && layout_.hasSpecular) from = v->specular;
      if (from) {
        for (int c = 0; c < 4; ++c) out[c] = from[c] / 255.0;
      } else {
        out[kR] = own.r;
        out[kG] = own.g;
        out[kB] = own.b;
        out[kA] = own.a;
      }
    };
    double emissive[4], ambient[4], diffuse[4];
    source(rs[D3DRS_EMISSIVEMATERIALSOURCE], mat.Emissive, emissive);
    source(rs[D3DRS_AMBIENTMATERIALSOURCE], mat.Ambient, ambient);
    source(rs[D3DRS_DIFFUSEMATERIALSOURCE], mat.Diffuse, diffuse);
    const DWORD amb = rs[D3DRS_AMBIENT];
    const double light[3] = {((amb >> 16) & 0xff) / 255.0, ((amb >> 8) & 0xff) / 255.0,
                             (amb & 0xff) / 255.0};
    for (int c = 0; c < 3; ++c)
      v->diffuse[c] = 255.0 * std::clamp(emissive[c] + light[c] * ambient[c], 0.0, 1.0);
    v->diffuse[kA] = 255.0 * std::clamp(diffuse[kA], 0.0, 1.0);
    // No light adds a highlight; the specular alpha (the fog factor) passes.
    for (int c = 0; c < 3; ++c) v->specular[c] = 0.0;
  }

  void Project(const ClipVertex& c, Vertex* s) const {
    *s = c.v;
    const double rhw = 1.0 / c.h[3];
    s->x = originX_ + c.h[0] * rhw * halfW_;
    s->y = originY_ - c.h[1] * rhw * halfH_;
    s->z = minZ_ + c.h[2] * rhw * rangeZ_;
    s->rhw = rhw;
  }

  const Pipeline& p_;
  const DrawState& state_;
  const FvfLayout& layout_;
  Mat world_, clip_;
  int userPlanes_[kClipPlaneCount] = {};
  int userCount_ = 0;
  int planeCount_ = kFixedPlanes;
  bool lighting_ = false;
  double halfW_, halfH_, originX_, originY_, minZ_, rangeZ_;
};

std::vector<ClipVertex>& Work(uint64_t count) {
  static thread_local std::vector<ClipVertex> work;
  if (work.size() < count) work.resize(count);
  return work;
}

uint64_t VerticesOf(D3DPRIMITIVETYPE type, uint64_t n) {
  switch (type) {
    case D3DPT_POINTLIST: return n;
    case D3DPT_LINELIST: return 2 * n;
    case D3DPT_LINESTRIP: return n + 1;
    case D3DPT_TRIANGLELIST: return 3 * n;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN: return n + 2;
    default: return 0;
  }
}

void DrawClipped(const Pipeline& p, const VertexStage& stage, D3DPRIMITIVETYPE type, uint64_t n,
                 const ClipVertex* v) {
  switch (type) {
    case D3DPT_POINTLIST:
      for (uint64_t i = 0; i < n; ++i) stage.Point(v[i]);
      break;
    case D3DPT_LINELIST:
      for (uint64_t i = 0; i < n; ++i) stage.Line(v[2 * i], v[2 * i + 1], v[2 * i], p.lastPixel);
      break;
    case D3DPT_LINESTRIP:
      for (uint64_t i = 0; i < n; ++i) stage.Line(v[i], v[i + 1], v[i], p.lastPixel && i + 1 == n);
      break;
    case D3DPT_TRIANGLELIST:
      for (uint64_t i = 0; i < n; ++i)
        stage.Triangle(v[3 * i], v[3 * i + 1], v[3 * i + 2], v[3 * i]);
      break;
    case D3DPT_TRIANGLESTRIP:
      // Same windings and flat-shading vertices as the pre-transformed strips.
      for (uint64_t i = 0; i < n; ++i) {
        if (i & 1)
          stage.Triangle(v[i + 1], v[i], v[i + 2], v[i]);
        else
          stage.Triangle(v[i], v[i + 1], v[i + 2], v[i]);
      }
      break;
    case D3DPT_TRIANGLEFAN:
      for (uint64_t i = 0; i < n; ++i) stage.Triangle(v[i + 1], v[i + 2], v[0], v[i + 1]);
      break;
    default: break;
  }
}

}  // namespace

void DrawUntransformed(const Pipeline& p, const DrawState& state, const FvfLayout& layout,
                       D3DPRIMITIVETYPE type, uint64_t n, const BYTE* vertices, UINT stride) {
  const uint64_t count = VerticesOf(type, n);
  if (count == 0) return;
  // Every vertex goes through the stage once, strips and fans included.
  std::vector<ClipVertex>& work = Work(count);
  const VertexStage stage(p, state, layout);
  for (uint64_t i = 0; i < count; ++i) stage.Transform(vertices + i * stride, &work[i]);
  DrawClipped(p, stage, type, n, work.data());
}

}  // namespace d3d8raster::detail

namespace d3d8raster {

void DrawShaded(const DrawState& state, const Target& target, D3DPRIMITIVETYPE type,
                UINT primitiveCount, const ShadedVertex* vertices) {
  using namespace detail;
  // Shader outputs carry both colours and every texture coordinate set.
  static const FvfLayout layout = [] {
    FvfLayout l;
    l.valid = l.untransformed = true;
    l.hasDiffuse = l.hasSpecular = true;
    l.texCount = kMaxTexCoords;
    for (int& d : l.texDims) d = 4;
    return l;
  }();
  const uint64_t count = VerticesOf(type, primitiveCount);
  if (vertices == nullptr || count == 0) return;
  const Pipeline* p = CachedPipeline(state, target, layout);
  if (p == nullptr) return;
  std::vector<ClipVertex>& work = Work(count);
  const VertexStage stage(*p, state, layout);
  for (uint64_t i = 0; i < count; ++i) stage.FromShader(vertices[i], &work[i]);
  DrawClipped(*p, stage, type, primitiveCount, work.data());
}

}  // namespace d3d8raster
