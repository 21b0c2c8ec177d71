// Axis-aligned rectangles drawn as two triangles: most of the game's draws.
//
// Two triangles whose snapped corners are the four corners of a rectangle and which split it
// along one diagonal cover, by the top-left rule, exactly the pixels whose centres lie in
// [left, right) x [top, bottom). When both halves also give every pixel the same texture
// texels (u depends on x alone, v on y alone, and both halves choose the same texels and
// weights) and the same colour, the texels of each column and row are found once and rows are
// drawn without edge walking.
#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

int64_t CeilDiv(int64_t n, int64_t d) {  // d > 0
  int64_t q = n / d;
  if ((n % d != 0) && (n > 0)) ++q;
  return q;
}

// Corner index 0..3 of a snapped vertex: bit 0 right, bit 1 bottom.
int Corner(int64_t x, int64_t y, int64_t right, int64_t bottom) {
  return (x == right ? 1 : 0) | (y == bottom ? 2 : 0);
}

// floor of a value well inside the int range, without a library call.
inline int FloorSmall(double x) {
  const int i = static_cast<int>(x);
  return i - (x < static_cast<double>(i) ? 1 : 0);
}

inline int32_t AddressOf(long long i, int size, DWORD mode) {
  if (i >= 0 && i < size) return static_cast<int32_t>(i);
  return static_cast<int32_t>(AddressTexel(i, size, mode));
}

// Texel index (point) or pair and weight (bilinear) of a coordinate along an axis, as
// SampleTexture finds them.
inline void Locate(double t, int size, DWORD mode, bool linear, BilinearColumn* out) {
  double x = t * size;
  constexpr double kSmall = 1 << 28;  // no folding needed, floors fit an int
  const bool small = std::fabs(x) < kSmall;
  if (!small) x = FoldTexelCoord(x);
  if (!linear) {
    const long long i = small ? FloorSmall(x) : static_cast<long long>(std::floor(x));
    out->x0 = out->x1 = AddressOf(i, size, mode);
    SetWeight(out, 0);
    return;
  }
  const double f = x - 0.5;
  const double i = small ? static_cast<double>(FloorSmall(f)) : std::floor(f);
  const long long ii = static_cast<long long>(i);
  out->x0 = AddressOf(ii, size, mode);
  out->x1 = AddressOf(ii + 1, size, mode);
  SetWeight(out, BilinearWeight(f - i));
}

// Locates coordinate a (from one half) into out; false when b (from the other half) would
// pick other texels or weights.
bool SameTexels(double a, double b, int size, DWORD mode, bool linear, BilinearColumn* out) {
  Locate(a, size, mode, linear, out);
  if (a == b) return true;
  BilinearColumn other;
  Locate(b, size, mode, linear, &other);
  return out->x0 == other.x0 && out->x1 == other.x1 && out->w == other.w;
}

// Positions first .. first + count - 1 along one axis: along x on row `fixed`, or along y in
// column `fixed`. Each half evaluates its own plane there as Eval does.
struct Axis {
  const Plane* plane[2];
  const Interp* in[2];
  bool alongX;
  int fixed, first, count;
  int size;
  DWORD mode;
  bool linear;
  double Value(int half, int k) const {
    const double pos = first + k;
    return alongX ? Eval(*plane[half], *in[half], pos, fixed)
                  : Eval(*plane[half], *in[half], fixed, pos);
  }
};

// Four positions a step while both halves give the same texel index and weight at every one
// and the coordinates are small: the same double operations as Value and Locate, lane by lane.
// Returns how many positions it located; the caller takes the rest one by one.
__attribute__((target("avx2"))) int LocateAxisAvx2(const Axis& a, BilinearColumn* out,
                                                   bool* allCentred) {
  __m256d c[2], ka[2], kb[2], dx[2], dy[2];
  const __m256d steps = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
  for (int h = 0; h < 2; ++h) {
    c[h] = _mm256_set1_pd(a.plane[h]->c);
    ka[h] = _mm256_set1_pd(a.plane[h]->a);
    kb[h] = _mm256_set1_pd(a.plane[h]->b);
  }
  const __m256d size = _mm256_set1_pd(a.size), limit = _mm256_set1_pd(1 << 28);
  const __m256d half = _mm256_set1_pd(0.5), k256 = _mm256_set1_pd(256.0);
  const __m256d signMask = _mm256_set1_pd(-0.0);
  int k = 0;
  for (; k + 4 <= a.count; k += 4) {
    const __m256d pos = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(a.first + k)), steps);
    const __m256d fixed = _mm256_set1_pd(static_cast<double>(a.fixed));
    __m128i index[2], weight[2];
    bool ok = true;
    for (int h = 0; h < 2; ++h) {
      const __m256d ox = _mm256_set1_pd(a.in[h]->x0), oy = _mm256_set1_pd(a.in[h]->y0);
      dx[h] = _mm256_sub_pd(a.alongX ? pos : fixed, ox);
      dy[h] = _mm256_sub_pd(a.alongX ? fixed : pos, oy);
      const __m256d value = _mm256_add_pd(_mm256_add_pd(c[h], _mm256_mul_pd(ka[h], dx[h])),
                                          _mm256_mul_pd(kb[h], dy[h]));
      __m256d x = _mm256_mul_pd(value, size);
      // NaN compares false: such lanes go to the scalar path too.
      ok = ok && _mm256_movemask_pd(
                     _mm256_cmp_pd(_mm256_andnot_pd(signMask, x), limit, _CMP_LT_OQ)) == 0xf;
      if (a.linear) x = _mm256_sub_pd(x, half);
      const __m256d fl = _mm256_floor_pd(x);
      index[h] = _mm256_cvttpd_epi32(fl);
      weight[h] =
          a.linear
              ? _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(x, fl), k256), half))
              : _mm_setzero_si128();
    }
    if (!ok) break;
    const __m128i same =
        _mm_and_si128(_mm_cmpeq_epi32(index[0], index[1]), _mm_cmpeq_epi32(weight[0], weight[1]));
    if (_mm_movemask_epi8(same) != 0xffff) break;
    alignas(16) int32_t ii[4], ww[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(ii), index[0]);
    _mm_store_si128(reinterpret_cast<__m128i*>(ww), weight[0]);
    for (int j = 0; j < 4; ++j) {
      BilinearColumn& o = out[k + j];
      o.x0 = AddressOf(ii[j], a.size, a.mode);
      o.x1 = a.linear ? AddressOf(ii[j] + 1LL, a.size, a.mode) : o.x0;
      SetWeight(&o, ww[j]);
      *allCentred = *allCentred && o.w == 0;
    }
  }
  return k;
}

// Locates every position of the axis for both halves; false when they pick different texels
// or weights somewhere.
bool LocateAxis(const Axis& a, BilinearColumn* out, bool* allCentred) {
  int k = UseAvx2() ? LocateAxisAvx2(a, out, allCentred) : 0;
  for (; k < a.count; ++k) {
    BilinearColumn& o = out[k];
    if (!SameTexels(a.Value(0, k), a.Value(1, k), a.size, a.mode, a.linear, &o)) return false;
    *allCentred = *allCentred && o.w == 0;
  }
  return true;
}

// Texel tables of one axis of recent rectangles. A table depends on the two halves' planes
// along the axis, where the axis starts relative to each half's origin, its length, the
// texture's size along it, the address mode and the filter: sprites of one kind drawn anywhere
// on whole pixels find theirs here. Tables of long axes (full-screen layers) are located
// again: their cost is small beside their pixels'.
constexpr int kCachedAxis = 128;
constexpr int kAxisSets = 16, kAxisWays = 4;
constexpr int kRangesPerAxis = 3 * ((kCachedAxis + kChunk - 1) / kChunk);

struct AxisKey {
  double c[2], slope[2], start[2];
  int count, size;
  DWORD mode;
  bool linear;
};
// Keys are compared bit for bit, field by field from registers.
inline uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }
bool SameKey(const AxisKey& a, const AxisKey& b) {
  for (int h = 0; h < 2; ++h)
    if (Bits(a.c[h]) != Bits(b.c[h]) || Bits(a.slope[h]) != Bits(b.slope[h]) ||
        Bits(a.start[h]) != Bits(b.start[h]))
      return false;
  return a.count == b.count && a.size == b.size && a.mode == b.mode && a.linear == b.linear;
}

struct AxisTable {
  bool filled = false;
  uint64_t used = 0;  // when it last served, for replacing the oldest of a set
  uint64_t fill = 0;  // which filling of the cache wrote it: a kept rectangle checks it
  AxisKey key;
  bool same;        // both halves pick the same texels and weights everywhere
  bool allCentred;  // every weight 0
  BilinearColumn entries[kCachedAxis];
  int32_t ranges[kRangesPerAxis];  // per chunk: lowest and highest texel, adjacency
};

// Columns and rows apart, so that a rectangle's row table never takes its column table's slot.
struct AxisCache {
  AxisTable slots[2][kAxisSets][kAxisWays];
  AxisTable* last[2] = {nullptr, nullptr};  // the table each axis served last: tried first
  uint64_t clock = 0;
  uint64_t located = 0, reused = 0;
};

// Made on a thread's first rectangle: threads that never draw do not carry it.
AxisCache& Axes() {
  static thread_local std::unique_ptr<AxisCache> cache;
  if (!cache) cache = std::make_unique<AxisCache>();
  return *cache;
}

// The key of an axis; false when it cannot be cached (too long, or a plane varies across it).
bool KeyOf(const Axis& a, AxisKey* key) {
  if (a.count > kCachedAxis) return false;
  for (int h = 0; h < 2; ++h) {
    const Plane& pl = *a.plane[h];
    const Interp& in = *a.in[h];
    // Along x the value is c + a (x - x0) + b (fixed - y0) with b = 0, so the fixed row drops
    // out; likewise along y. first - origin is exact for positions on the snapping grid.
    key->c[h] = pl.c;
    key->slope[h] = a.alongX ? pl.a : pl.b;
    key->start[h] = a.alongX ? a.first - in.x0 : a.first - in.y0;
  }
  key->count = a.count;
  key->size = a.size;
  key->mode = a.mode;
  key->linear = a.linear;
  return true;
}

// The set of a key: from what tells tables of one draw apart most often (where the axis starts
// in the texture, its step, its length, the texture's size).
size_t SetOf(const AxisKey& k) {
  uint64_t c, slope;
  std::memcpy(&c, &k.c[0], 8);
  std::memcpy(&slope, &k.slope[0], 8);
  const uint64_t h =
      (c ^ (slope * 31) ^ (static_cast<uint64_t>(k.count) << 20 | static_cast<uint32_t>(k.size))) *
      0x9e3779b97f4a7c15ull;
  return static_cast<size_t>(h >> 60) % kAxisSets;
}

// Texel range of each chunk of columns, for the separable filter, and whether every column of
// the chunk weighs a texel and its right neighbour (or its texel alone).
void ChunkRanges(const BilinearColumn* columns, int count, int32_t* out) {
  for (int x = 0; x < count; x += kChunk, out += 3) {
    const BilinearColumn* c = columns + x;
    int32_t lo = c[0].x0, hi = lo;
    bool adjacent = true;
    for (int i = 0, n = std::min(kChunk, count - x); i < n; ++i) {
      lo = std::min(lo, std::min(c[i].x0, c[i].x1));
      hi = std::max(hi, std::max(c[i].x0, c[i].x1));
      adjacent = adjacent && (c[i].x1 == c[i].x0 + 1 || c[i].w == 0);
    }
    out[0] = lo;
    out[1] = hi;
    out[2] = adjacent ? 1 : 0;
  }
}

// The located axis, from the cache or into it; nullptr when it was not cacheable (the caller
// locates it itself).
const AxisTable* CachedAxis(const Axis& a) {
  AxisKey key{};
  if (!KeyOf(a, &key)) return nullptr;
  AxisCache& cache = Axes();
  const int axis = a.alongX ? 0 : 1;
  // Runs of one kind of sprite ask for the same table again and again.
  if (AxisTable* last = cache.last[axis]; last != nullptr && SameKey(last->key, key)) {
    ++cache.reused;
    last->used = ++cache.clock;
    return last;
  }
  AxisTable* set = cache.slots[axis][SetOf(key)];
  AxisTable* oldest = set;
  for (int w = 0; w < kAxisWays; ++w) {
    AxisTable& t = set[w];
    if (t.filled && SameKey(t.key, key)) {
      ++cache.reused;
      t.used = ++cache.clock;
      cache.last[axis] = &t;
      return &t;
    }
    if (t.used < oldest->used) oldest = &t;
  }
  ++cache.located;
  AxisTable& t = *oldest;
  cache.last[axis] = &t;
  t.used = ++cache.clock;
  t.filled = true;
  t.fill = cache.located;
  std::memcpy(&t.key, &key, sizeof key);
  t.allCentred = true;
  t.same = LocateAxis(a, t.entries, &t.allCentred);
  if (t.same) ChunkRanges(t.entries, a.count, t.ranges);
  return &t;
}

// The plane basis of a snapped half. Its slopes depend only on the corners' offsets from the
// first corner (positions are whole multiples of 1/kSub well inside the guard band, so every
// difference SnappedBasis takes is exact): a half of the same shape as the last one drawn as
// this half takes its slopes without dividing again.
PlaneBasis HalfBasis(const SnappedTriangle& t, int half) {
  struct Memo {
    int64_t offsets[4] = {0, 0, 0, 0};  // zero offsets never occur: the area is not zero
    double ax[2] = {0.0, 0.0}, by[2] = {0.0, 0.0};
  };
  static thread_local Memo memo[2];
  Memo& m = memo[half];
  const int64_t offsets[4] = {t.X[1] - t.X[0], t.Y[1] - t.Y[0], t.X[2] - t.X[0], t.Y[2] - t.Y[0]};
  const double x0 = static_cast<double>(t.X[0]) / kSub, y0 = static_cast<double>(t.Y[0]) / kSub;
  if (offsets[0] == m.offsets[0] && offsets[1] == m.offsets[1] && offsets[2] == m.offsets[2] &&
      offsets[3] == m.offsets[3])
    return PlaneBasis{x0, y0, {m.ax[0], m.ax[1]}, {m.by[0], m.by[1]}};
  const PlaneBasis basis = SnappedBasis(t);
  std::memcpy(m.offsets, offsets, sizeof offsets);
  std::memcpy(m.ax, basis.ax, sizeof m.ax);
  std::memcpy(m.by, basis.by, sizeof m.by);
  return basis;
}

// What the rectangle routine reads of one half, with the values TriangleInterp would give:
// its origin, the planes of the stage's texture coordinates, its filter and its diffuse colour
// (all ones when the plan does not read it). False when its colours vary or it has
// perspective: the triangles draw those.
bool RectHalf(const Pipeline& p, const SnappedTriangle& t, int half, const Vertex& flat, Interp* in,
              uint32_t* diffuseOut) {
  const Vertex* const* v = t.v;
  if (!(Rhw(*v[0]) == Rhw(*v[1]) && Rhw(*v[1]) == Rhw(*v[2]))) return false;
  const FastPlan& f = p.fast;
  uint32_t diffuse = 0xffffffffu;
  if (f.kDiffuse[0] || f.kDiffuse[1]) {
    // Equal colours at the corners make planes without slope, the constant of the primitive.
    const Vertex& from = p.shadeMode == D3DSHADE_FLAT ? flat : *v[0];
    int c[4];
    for (int i = 0; i < 4; ++i) {
      if (p.shadeMode != D3DSHADE_FLAT &&
          (v[1]->diffuse[i] != v[0]->diffuse[i] || v[2]->diffuse[i] != v[0]->diffuse[i]))
        return false;
      c[i] = ToChannel(from.diffuse[i]);
    }
    diffuse = (static_cast<uint32_t>(c[kA]) << 24) | (static_cast<uint32_t>(c[kR]) << 16) |
              (static_cast<uint32_t>(c[kG]) << 8) | static_cast<uint32_t>(c[kB]);
  }
  const PlaneBasis basis = HalfBasis(t, half);
  in->x0 = basis.x0;
  in->y0 = basis.y0;
  in->perspective = false;
  *diffuseOut = diffuse;
  if (f.textured) {
    const int s = f.texCoordIndex;
    for (int k = 0; k < 2; ++k)
      in->tex[s][k] = MakePlane(basis, v[0]->tex[s][k], v[1]->tex[s][k], v[2]->tex[s][k]);
    in->filter[0] = FilterForScale(p.stages[0], in->tex[s][0].a, in->tex[s][0].b, in->tex[s][1].a,
                                   in->tex[s][1].b);
  }
  return true;
}

}  // namespace

AxisTableCounts AxisTableStats() { return AxisTableCounts{Axes().located, Axes().reused}; }

namespace {

// A prefetch the compiler keeps: it takes _mm_prefetch for an instruction without effects, and
// deletes a loop that does nothing else.
inline void Prefetch(const BYTE* at) { asm volatile("prefetcht0 %0" : : "m"(*at)); }

// Rows of kLine.size() cache lines' worth of bytes each: a prefetch every 64 bytes and one of the
// last byte, written out in full.
template <int... kLine>
void PrefetchRows(std::integer_sequence<int, kLine...>, const BYTE* row, ptrdiff_t pitch,
                  ptrdiff_t last, int rows) {
  for (; rows > 0; --rows, row += pitch) {
    (Prefetch(row + 64 * kLine), ...);
    Prefetch(row + last);
  }
}

}  // namespace

void PrefetchTarget(const Pipeline& p, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, p.clipX0);
  y0 = std::max(y0, p.clipY0);
  x1 = std::min(x1, p.clipX1);
  y1 = std::min(y1, p.clipY1);
  if (x0 >= x1 || y0 >= y1) return;
  constexpr int kMaxRows = 96, kMaxBytes = 512;
  const ptrdiff_t bytes = static_cast<ptrdiff_t>(x1 - x0) * p.bytesPerPixel;
  if (y1 - y0 > kMaxRows || bytes > kMaxBytes) return;
  const BYTE* row = p.target.bits + static_cast<ptrdiff_t>(y0) * p.target.pitch +
                    static_cast<ptrdiff_t>(x0) * p.bytesPerPixel;
  const ptrdiff_t pitch = p.target.pitch;
  const int rows = y1 - y0;
  static_assert(kMaxBytes <= 8 * 64);
  const auto rowsOf = [&](auto lines) { PrefetchRows(lines, row, pitch, bytes - 1, rows); };
  switch ((bytes + 63) / 64) {
    case 1: rowsOf(std::make_integer_sequence<int, 1>()); break;
    case 2: rowsOf(std::make_integer_sequence<int, 2>()); break;
    case 3: rowsOf(std::make_integer_sequence<int, 3>()); break;
    case 4: rowsOf(std::make_integer_sequence<int, 4>()); break;
    case 5: rowsOf(std::make_integer_sequence<int, 5>()); break;
    case 6: rowsOf(std::make_integer_sequence<int, 6>()); break;
    case 7: rowsOf(std::make_integer_sequence<int, 7>()); break;
    default: rowsOf(std::make_integer_sequence<int, 8>()); break;
  }
}

namespace {

void RenderRect(const Pipeline& p, const RectWork& w) {
  if (DrawSmallRect(p, w)) return;
  const FastPlan& f = p.fast;
  const int x0 = w.x0, y0 = w.y0, x1 = w.x1, y1 = w.y1;
  const uint32_t k = w.k;
  alignas(32) uint32_t texels[kChunk];
  if (!f.textured) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; x += kChunk) ShadeRow(p, texels, k, y, x, std::min(kChunk, x1 - x));
    return;
  }
  const BilinearColumn* columns = w.columns;
  const BilinearColumn* rows = w.rows;
  if (!w.linear || w.allCentred) {
    // Each pixel takes one texel whole (every weight 0), which the filtered rows' kernels give
    // back unchanged: their one pass per row draws these too where they take the plan.
    if (DrawBilinearRectFused(p, columns, rows, x0, y0, x1, y1, k)) return;
    static thread_local std::vector<int32_t> points;
    points.resize(static_cast<size_t>(x1 - x0));
    for (size_t i = 0; i < points.size(); ++i) points[i] = columns[i].x0;
    for (int y = y0; y < y1; ++y) {
      const int row = rows[y - y0].x0;
      for (int x = x0; x < x1; x += kChunk) {
        const int n = std::min(kChunk, x1 - x);
        FetchPoint(p, points.data() + (x - x0), row, n, texels);
        ShadeRow(p, texels, k, y, x, n);
      }
    }
    return;
  }
  // Magnified at least one and a half times down the rectangle, output rows share texture rows:
  // each chunk of columns filters a texture row across once and keeps it for the rows after.
  // Nearer one to one, where almost every output row needs a new texture row, filtering down
  // first costs less.
  const int texRows = std::abs(rows[y1 - y0 - 1].x0 - rows[0].x0) + 1;
  if (f.texel != FastTexel::kOther && 2 * (y1 - y0) >= 3 * texRows) {
    static thread_local std::vector<FilteredRows> keep;
    const size_t chunks = static_cast<size_t>((x1 - x0 + kChunk - 1) / kChunk);
    if (keep.size() < chunks) keep.resize(chunks);
    for (size_t c = 0; c < chunks; ++c) keep[c].row[0] = keep[c].row[1] = -1;
    for (int y = y0; y < y1; ++y) {
      const BilinearColumn& r = rows[y - y0];
      for (int x = x0, chunk = 0; x < x1; x += kChunk, ++chunk) {
        const int n = std::min(kChunk, x1 - x);
        FilteredRows& kept = keep[static_cast<size_t>(chunk)];
        if (ShadeBilinearKept(p, columns + (x - x0), n, r.x0, r.x1, r.w, &kept, k, y, x)) continue;
        FetchBilinearKept(p, columns + (x - x0), n, r.x0, r.x1, r.w, &kept, texels);
        ShadeRow(p, texels, k, y, x, n);
      }
    }
    return;
  }
  if (DrawBilinearRectFused(p, columns, rows, x0, y0, x1, y1, k)) return;
  const int32_t* ranges = w.ranges;
  if (ranges == nullptr) {
    static thread_local std::vector<int32_t> longRanges;
    longRanges.resize(static_cast<size_t>(3 * ((x1 - x0 + kChunk - 1) / kChunk)));
    ChunkRanges(columns, x1 - x0, longRanges.data());
    ranges = longRanges.data();
  }
  for (int y = y0; y < y1; ++y) {
    const BilinearColumn& r = rows[y - y0];
    for (int x = x0, chunk = 0; x < x1; x += kChunk, chunk += 3) {
      const int n = std::min(kChunk, x1 - x);
      FetchBilinear(p, columns + (x - x0), ranges[chunk], ranges[chunk + 1], ranges[chunk + 2] != 0,
                    r.x0, r.x1, r.w, n, texels);
      ShadeRow(p, texels, k, y, x, n);
    }
  }
}

}  // namespace

bool DrawFastRect(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat1,
                  const Vertex& flat2, RectKeep* kept) {
  if (kept) kept->valid = false;
  // Three corners of a rectangle: two of them share a column and two a row. Turned quads stop
  // here.
  for (int k = 0; k < 2; ++k) {
    const int64_t* X = s[k].X;
    const int64_t* Y = s[k].Y;
    if (!(X[0] == X[1] || X[1] == X[2] || X[2] == X[0]) ||
        !(Y[0] == Y[1] || Y[1] == Y[2] || Y[2] == Y[0]))
      return false;
  }
  int64_t left = s[0].X[0], right = left, top = s[0].Y[0], bottom = top;
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      left = std::min(left, s[k].X[i]);
      right = std::max(right, s[k].X[i]);
      top = std::min(top, s[k].Y[i]);
      bottom = std::max(bottom, s[k].Y[i]);
    }
  // Every corner on the rectangle; each triangle leaves out one corner, the two opposite ones.
  int missing[2];
  for (int k = 0; k < 2; ++k) {
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
      if ((s[k].X[i] != left && s[k].X[i] != right) || (s[k].Y[i] != top && s[k].Y[i] != bottom))
        return false;
      sum += Corner(s[k].X[i], s[k].Y[i], right, bottom);
    }
    missing[k] = 6 - sum;  // corners are distinct (non-zero area), so 0 + 1 + 2 + 3 - missing
  }
  if (missing[0] + missing[1] != 3) return false;

  // The covered pixels, whatever the colours; the target's are asked for before the setup
  // below, so that fetching them overlaps it.
  const int64_t whole[4] = {CeilDiv(left, kSub), CeilDiv(top, kSub), CeilDiv(right, kSub),
                            CeilDiv(bottom, kSub)};
  RectWork w;
  w.x0 = static_cast<int>(std::max<int64_t>(whole[0], p.clipX0));
  w.y0 = static_cast<int>(std::max<int64_t>(whole[1], p.clipY0));
  w.x1 = static_cast<int>(std::min<int64_t>(whole[2], p.clipX1));
  w.y1 = static_cast<int>(std::min<int64_t>(whole[3], p.clipY1));
  const int x0 = w.x0, y0 = w.y0, x1 = w.x1, y1 = w.y1;
  if (x0 >= x1 || y0 >= y1) return true;
  const FastPlan& f = p.fast;
  if (f.blend != FastBlend::kReplace) PrefetchTarget(p, x0, y0, x1, y1);

  // Both halves shade every pixel with one constant.
  Interp in[2];
  uint32_t diffuse[2];
  if (!RectHalf(p, s[0], 0, flat1, &in[0], &diffuse[0]) ||
      !RectHalf(p, s[1], 1, flat2, &in[1], &diffuse[1]))
    return false;
  w.k = StageConstant(p, diffuse[0]);
  if (diffuse[1] != diffuse[0] && StageConstant(p, diffuse[1]) != w.k) return false;
  // Drawn whole, it may be drawn again elsewhere from what is found here.
  const bool keepable =
      kept != nullptr && x0 == whole[0] && y0 == whole[1] && x1 == whole[2] && y1 == whole[3];
  const AxisTable* tables[2] = {nullptr, nullptr};

  if (f.textured) {
    const int t = f.texCoordIndex;
    const Plane* pu[2] = {&in[0].tex[t][0], &in[1].tex[t][0]};
    const Plane* pv[2] = {&in[0].tex[t][1], &in[1].tex[t][1]};
    if (in[0].filter[0] != in[1].filter[0] || pu[0]->b != 0.0 || pu[1]->b != 0.0 ||
        pv[0]->a != 0.0 || pv[1]->a != 0.0)
      return false;
    const DWORD filter = in[0].filter[0];
    w.linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
    const StageConfig& st = p.stages[0];

    // The two halves may evaluate a coordinate a rounding step apart; what counts is that they
    // pick the same texels with the same weights.
    const Axis across{{pu[0], pu[1]}, {&in[0], &in[1]}, true,        y0,      x0,
                      x1 - x0,        st.texture.width, st.addressU, w.linear};
    const Axis down{{pv[0], pv[1]}, {&in[0], &in[1]},  false,       x0,      y0,
                    y1 - y0,        st.texture.height, st.addressV, w.linear};
    static thread_local std::vector<BilinearColumn> longColumns, longRows;
    if ((tables[0] = CachedAxis(across)) != nullptr) {
      if (!tables[0]->same) return false;
      w.columns = tables[0]->entries;
      w.ranges = tables[0]->ranges;
      w.allCentred = tables[0]->allCentred;
    } else {
      longColumns.resize(static_cast<size_t>(x1 - x0));
      if (!LocateAxis(across, longColumns.data(), &w.allCentred)) return false;
      w.columns = longColumns.data();
    }
    if ((tables[1] = CachedAxis(down)) != nullptr) {
      if (!tables[1]->same) return false;
      w.rows = tables[1]->entries;
      w.allCentred = w.allCentred && tables[1]->allCentred;
    } else {
      longRows.resize(static_cast<size_t>(y1 - y0));
      if (!LocateAxis(down, longRows.data(), &w.allCentred)) return false;
      w.rows = longRows.data();
    }
  }
  if (keepable && (!f.textured || (tables[0] != nullptr && tables[1] != nullptr))) {
    kept->valid = true;
    kept->x0 = x0;
    kept->y0 = y0;
    kept->x1 = x1;
    kept->y1 = y1;
    kept->linear = w.linear;
    kept->allCentred = w.allCentred;
    for (int a = 0; a < 2; ++a) {
      kept->tables[a] = tables[a];
      kept->fills[a] = tables[a] ? tables[a]->fill : 0;
    }
  }
  RenderRect(p, w);
  return true;
}

bool DrawKeptRect(const Pipeline& p, const RectKeep& kept, uint32_t diffuse, int dx, int dy) {
  RectWork w;
  w.x0 = kept.x0 + dx;
  w.y0 = kept.y0 + dy;
  w.x1 = kept.x1 + dx;
  w.y1 = kept.y1 + dy;
  if (w.x0 < p.clipX0 || w.y0 < p.clipY0 || w.x1 > p.clipX1 || w.y1 > p.clipY1) {
    // Wholly outside, it covers nothing, as its own setup would find; partly outside, its
    // setup clips it.
    return w.x1 <= p.clipX0 || w.y1 <= p.clipY0 || w.x0 >= p.clipX1 || w.y0 >= p.clipY1;
  }
  const FastPlan& f = p.fast;
  // Without TFACTOR the constant is the diffuse colour where the stage reads it (Mul(d, 255) is
  // d), all ones elsewhere.
  if (!f.kTfactor[0] && !f.kTfactor[1]) {
    const uint32_t read = (f.kDiffuse[0] ? 0x00ffffffu : 0u) | (f.kDiffuse[1] ? 0xff000000u : 0u);
    w.k = (diffuse & read) | ~read;
  } else {
    w.k = StageConstant(p, diffuse);
  }
  w.linear = kept.linear;
  w.allCentred = kept.allCentred;
  if (f.textured) {
    const auto* across = static_cast<const AxisTable*>(kept.tables[0]);
    const auto* down = static_cast<const AxisTable*>(kept.tables[1]);
    // A table filled again since belongs to another rectangle now.
    if (across->fill != kept.fills[0] || down->fill != kept.fills[1]) return false;
    AxisCache& cache = Axes();
    cache.reused += 2;
    const_cast<AxisTable*>(across)->used = ++cache.clock;
    const_cast<AxisTable*>(down)->used = ++cache.clock;
    w.columns = across->entries;
    w.ranges = across->ranges;
    w.rows = down->entries;
  }
  // A few pixels are read as they are drawn.
  if (DrawSmallRect(p, w)) return true;
  if (f.blend != FastBlend::kReplace) PrefetchTarget(p, w.x0, w.y0, w.x1, w.y1);
  RenderRect(p, w);
  return true;
}

}  // namespace d3d8raster::detail
