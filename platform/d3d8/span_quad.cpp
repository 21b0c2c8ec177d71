// Quads drawn again. Sprites of one kind are drawn many times a frame, each a quad of the same
// shape, the same place within a pixel and the same texture coordinates as the last of its kind,
// moved by whole pixels, often in its own colour. A quad the rectangle routine drew whole keeps
// what its setup found (RectKeep) under a key of everything that setup read but the position
// and the colour; a later quad whose shape and vertex bytes match a key is drawn from it, its
// vertices compared in place with the kept bytes.
//
// The setup reads the snapped corners (whole multiples of 1/kSub well inside the guard band),
// and from the corners only their offsets from the first: moving every corner by whole pixels
// moves its pixels by as many and leaves its planes' slopes, texel tables and filter alone.
#include <emmintrin.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

constexpr int kSets = 128, kWays = 2;
constexpr int kMaxVertices = 6;
// The key: a head of 32-bit words (the pipeline's serial (two), the vertex format, the
// primitive type, the first corner's place within a pixel (two), the other corners' offsets from
// it (two each)), then the bytes of every vertex with x, y and the diffuse colour cleared.
constexpr int kHead = 16;
static_assert(kHead >= 6 + 2 * (kMaxVertices - 1) && kHead % 4 == 0);
constexpr int kMaxVertexBytes = 192;
constexpr int kMaxChunks = 3;  // of 16 bytes a vertex: vertices of up to 48 bytes

// What a match reads first (the head, the length, whether it is kept) shares its first lines.
struct alignas(64) Slot {
  uint32_t head[kHead];
  int length = 0;  // of the vertex bytes; 0: empty
  RectKeep keep;
  int64_t base[2] = {0, 0};  // the pixel of the first corner when it was kept
  BYTE vertices[kMaxVertexBytes];
};

// The bytes of a vertex format's vertex that a key holds, as masks of 16-byte chunks (the last
// overlapping the one before where the size is no multiple of 16).
struct VertexMask {
  DWORD fvf = 0;
  int size = 0, chunks = 0;  // size 0: not made yet
  int offset[kMaxChunks] = {};
  __m128i mask[kMaxChunks];
};

struct Memo {
  Slot slots[kSets][kWays];
  uint8_t newest[kSets] = {};  // the way of each set kept last: the other one goes first
  Slot pending;                // the quad being drawn, until the rectangle routine keeps it
  size_t pendingSet = 0;
  uint64_t drawnAgain = 0;
  VertexMask mask;  // of the last vertex format
};

// Made on a thread's first quad: threads that never draw one do not carry it. Every quad reads
// it through a plain pointer, which costs no check of the thread's first use; the owner frees
// it when the thread ends.
Memo* MakeQuads() {
  static thread_local std::unique_ptr<Memo> owner;
  owner = std::make_unique<Memo>();
  return owner.get();
}
inline Memo& Quads() {
  static thread_local Memo* memo = nullptr;
  if (memo == nullptr) [[unlikely]]
    memo = MakeQuads();
  return *memo;
}

// False when the format's vertices are too large to be kept.
bool MakeMask(const FvfLayout& layout, DWORD fvf, VertexMask* m) {
  const int size = static_cast<int>(layout.size);
  if (size < 16 || size > 16 * kMaxChunks) return false;
  alignas(16) BYTE keep[16 * kMaxChunks] = {};
  for (int b = 8; b < size; ++b) keep[b] = 0xff;
  if (layout.hasDiffuse) std::memset(keep + layout.diffuseOffset, 0, 4);
  m->fvf = fvf;
  m->size = size;
  m->chunks = (size + 15) / 16;
  for (int c = 0; c < m->chunks; ++c) {
    m->offset[c] = std::min(16 * c, size - 16);
    m->mask[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + m->offset[c]));
  }
  return true;
}

template <int kCount>
bool SameVertices(const BYTE* key, const BYTE* vertices, UINT stride, const VertexMask& m) {
  __m128i differ = _mm_setzero_si128();
  for (int i = 0; i < kCount; ++i) {
    const BYTE* v = vertices + static_cast<size_t>(i) * stride;
    const BYTE* k = key + i * m.size;
    for (int c = 0; c < m.chunks; ++c) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + m.offset[c]));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + m.offset[c]));
      differ = _mm_or_si128(differ, _mm_and_si128(_mm_xor_si128(a, b), m.mask[c]));
    }
  }
  return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xffff;
}

// The head of a key in four registers.
struct Head {
  __m128i v[kHead / 4];
};

bool SameHead(const uint32_t* kept, const Head& head) {
  __m128i differ = _mm_setzero_si128();
  for (int c = 0; c < kHead / 4; ++c)
    differ = _mm_or_si128(
        differ,
        _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(kept) + c), head.v[c]));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xffff;
}

inline uint64_t Low(__m128i v) { return static_cast<uint64_t>(_mm_cvtsi128_si64(v)); }
inline uint64_t High(__m128i v) { return Low(_mm_unpackhi_epi64(v, v)); }

// From a few words: the vertex format and type, the first corners' places and the last 16 kept
// bytes of the first vertex (its texture coordinates tell sprites of one sheet apart) spread
// quads over the sets.
size_t SetOf(const Head& head, const BYTE* vertex, const VertexMask& m) {
  const int last = m.chunks - 1;
  const __m128i v = _mm_and_si128(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(vertex + m.offset[last])), m.mask[last]);
  // The words known before the corners are snapped are summed first; the top bits of the sum
  // of products by odd constants are mixed enough to pick a set.
  const uint64_t early = High(head.v[0]) * 0xff51afd7ed558ccdull + Low(v) * 0x9e3779b97f4a7c15ull +
                         High(v) * 0xbf58476d1ce4e5b9ull;
  const uint64_t h =
      early + Low(head.v[1]) * 0x9e3779b97f4a7c15ull + High(head.v[1]) * 0xc4ceb9fe1a85ec53ull;
  return static_cast<size_t>(h >> 57) % kSets;
}

// The triangles of a two-triangle draw as Draw assembles them for the rectangle routine.
constexpr int kFan[2][3] = {{1, 2, 0}, {2, 3, 0}};
constexpr int kStrip[2][3] = {{0, 1, 2}, {2, 1, 3}};
constexpr int kList[2][3] = {{0, 1, 2}, {3, 4, 5}};

// Culling as primitive assembly decides it, from the same positions.
bool Culled(DWORD cullMode, const double* x, const double* y, const int* t) {
  return CulledAt(cullMode, x[t[0]], y[t[0]], x[t[1]], y[t[1]], x[t[2]], y[t[2]]);
}

// Whether n positions, every second one of at, take at most two values.
bool OnTwoLines(const int32_t* at, int n) {
  int32_t other = at[0];
  for (int i = 2; i < 2 * n; i += 2) {
    if (at[i] == at[0]) continue;
    if (other != at[0] && at[i] != other) return false;
    other = at[i];
  }
  return true;
}

// The target pixels a sprite blends with are read at the end of its draw, and a sprite lands
// anywhere on a target larger than the cache: asking for the pixel at the first corner now lets
// that read overlap the matching below. Only a hint: a corner off the clip area asks nothing.
void PrefetchCorner(const Pipeline& p, const BYTE* vertex) {
  float xy[2];
  std::memcpy(xy, vertex, sizeof xy);
  const float x = xy[0] + 0.5f, y = xy[1] + 0.5f;
  if (!(x >= static_cast<float>(p.clipX0) && x < static_cast<float>(p.clipX1) &&
        y >= static_cast<float>(p.clipY0) && y < static_cast<float>(p.clipY1)))
    return;
  _mm_prefetch(reinterpret_cast<const char*>(p.target.bits) +
                   static_cast<ptrdiff_t>(y) * p.target.pitch +
                   static_cast<ptrdiff_t>(x) * p.bytesPerPixel,
               _MM_HINT_T0);
}

// Whether the x and the y of four snapped vertices (x and y of two a register) each take at most
// two values: no three of either are all different. Lane i of each test below covers the three
// starting at vertex i, around.
bool OnTwoLines4(__m128i first, __m128i second) {
  const auto twoValues = [](__m128i v) {
    const __m128i e1 = _mm_cmpeq_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 3, 2, 1)));
    const __m128i e2 = _mm_cmpeq_epi32(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_or_si128(_mm_or_si128(e1, _mm_shuffle_epi32(e1, _MM_SHUFFLE(0, 3, 2, 1))), e2);
  };
  const __m128 a = _mm_castsi128_ps(first), b = _mm_castsi128_ps(second);
  const __m128i x = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
  const __m128i y = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
  return _mm_movemask_epi8(_mm_and_si128(twoValues(x), twoValues(y))) == 0xffff;
}

// DrawQuadAgain for quads of kCount vertices (four: a fan or a strip; six: a list).
template <int kCount>
[[gnu::always_inline]] inline bool QuadAgain(const Pipeline& p, const FvfLayout& layout, DWORD fvf,
                                             D3DPRIMITIVETYPE type, const int (*tri)[3],
                                             const BYTE* vertices, UINT stride, RectKeep** kept,
                                             QuadCorners* corners) {
  constexpr int count = kCount;
  PrefetchCorner(p, vertices);
  Memo& memo = Quads();
  VertexMask& mask = memo.mask;
  if ((mask.fvf != fvf || mask.size == 0) && !MakeMask(layout, fvf, &mask)) return false;
  const int length = count * mask.size;
  if (length > kMaxVertexBytes) return false;

  // Two vertices a register: x and y of the first, then of the second, as floats and snapped.
  constexpr int pairs = count / 2;
  __m128 at[pairs];
  __m128i snapped[pairs];
  DWORD diffuse = 0xffffffffu;
  if (layout.hasDiffuse) {
    std::memcpy(&diffuse, vertices + layout.diffuseOffset, 4);
    for (int i = 1; i < count; ++i)
      if (std::memcmp(&diffuse, vertices + static_cast<size_t>(i) * stride + layout.diffuseOffset,
                      4) != 0)
        return false;
  }
  const __m128 guard = _mm_set1_ps(static_cast<float>(kGuard));
  const __m128 sub = _mm_set1_ps(static_cast<float>(kSub));
  const __m128 half = _mm_set1_ps(0.5f), minusHalf = _mm_set1_ps(-0.5f);
#pragma GCC unroll 3
  for (int i = 0; i < pairs; ++i) {
    const BYTE* v = vertices + static_cast<size_t>(2 * i) * stride;
    const __m128 xy =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(v)),
                     reinterpret_cast<const __m64*>(v + stride));
    // Within the guard band (NaN fails too).
    if (_mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), xy), guard)) != 15)
      return false;
    // RoundHalfAway of each. Scaling by a power of two is exact, and so is the fraction a float
    // of the guard band leaves after truncation: the same integers as double arithmetic gives.
    const __m128 scaled = _mm_mul_ps(xy, sub);
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    at[i] = xy;
    snapped[i] = _mm_add_epi32(_mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, half))),
                               _mm_castps_si128(_mm_cmple_ps(rest, minusHalf)));
  }
  if constexpr (count == 4) {
    // Corners on no axis-aligned rectangle (a turned sprite) are for primitive assembly, which
    // takes them as snapped here.
    if (!OnTwoLines4(snapped[0], snapped[1])) {
      if (corners != nullptr) {
        _mm_store_si128(reinterpret_cast<__m128i*>(corners->xy), snapped[0]);
        _mm_store_si128(reinterpret_cast<__m128i*>(corners->xy + 4), snapped[1]);
        // Read again here: the draws of kept quads need not carry it this far.
        corners->colour = 0xffffffffu;
        if (layout.hasDiffuse) std::memcpy(&corners->colour, vertices + layout.diffuseOffset, 4);
        corners->valid = true;
      }
      return false;
    }
  } else {
    alignas(16) int32_t s[2 * kMaxVertices];  // x and y of each vertex, snapped
    for (int i = 0; i < pairs; ++i) _mm_store_si128(reinterpret_cast<__m128i*>(s) + i, snapped[i]);
    if (!OnTwoLines(s, count) || !OnTwoLines(s + 1, count)) return false;
  }
  // A culled half leaves the quad to primitive assembly.
  if (p.cullMode == D3DCULL_CW || p.cullMode == D3DCULL_CCW) {
    alignas(16) float f[2 * kMaxVertices];
    for (int i = 0; i < pairs; ++i) _mm_store_ps(f + 4 * i, at[i]);
    double x[kMaxVertices], y[kMaxVertices];
    for (int i = 0; i < count; ++i) {
      x[i] = f[2 * i];
      y[i] = f[2 * i + 1];
    }
    if (Culled(p.cullMode, x, y, tri[0]) || Culled(p.cullMode, x, y, tri[1])) return false;
  }

  // The head built in registers: each compiling makes a new pipeline.
  Head head;
  head.v[0] = _mm_set_epi32(static_cast<int>(type), static_cast<int>(fvf),
                            static_cast<int>(p.serial >> 32), static_cast<int>(p.serial));
  // The first corner's place within a pixel, then every other corner's offset from it.
  const __m128i first = _mm_unpacklo_epi64(snapped[0], snapped[0]);
  head.v[1] =
      _mm_and_si128(_mm_sub_epi32(snapped[0], _mm_unpacklo_epi64(_mm_setzero_si128(), first)),
                    _mm_set_epi32(-1, -1, static_cast<int>(kSub - 1), static_cast<int>(kSub - 1)));
  static_assert(kHead / 4 == 4 && pairs <= 3);
  head.v[2] = _mm_sub_epi32(snapped[1], first);
  head.v[3] = pairs == 3 ? _mm_sub_epi32(snapped[pairs - 1], first) : _mm_setzero_si128();

  const size_t set = SetOf(head, vertices, mask);
  const int64_t base[2] = {_mm_cvtsi128_si32(snapped[0]) >> kSubBits,  // floor
                           _mm_cvtsi128_si32(_mm_srli_si128(snapped[0], 4)) >> kSubBits};
  // The way kept last first: a set mostly holds one kind of sprite.
  const int newest = memo.newest[set];
  for (int t = 0; t < kWays; ++t) {
    const Slot& slot = memo.slots[set][newest ^ t];
    if (!SameHead(slot.head, head) || slot.length != length || !slot.keep.valid ||
        !SameVertices<kCount>(slot.vertices, vertices, stride, mask))
      continue;
    const FastPlan& f = p.fast;
    const uint32_t k = f.kDiffuse[0] || f.kDiffuse[1] ? diffuse : 0xffffffffu;
    if (DrawKeptRect(p, slot.keep, k, static_cast<int>(base[0] - slot.base[0]),
                     static_cast<int>(base[1] - slot.base[1]))) {
      ++memo.drawnAgain;
      return true;
    }
    break;
  }
  Slot& next = memo.pending;
  next.length = length;
  for (int c = 0; c < kHead / 4; ++c)
    _mm_store_si128(reinterpret_cast<__m128i*>(next.head) + c, head.v[c]);
  for (int i = 0; i < count; ++i) {
    const BYTE* v = vertices + static_cast<size_t>(i) * stride;
    BYTE* k = next.vertices + i * mask.size;
    for (int c = 0; c < mask.chunks; ++c)
      _mm_storeu_si128(
          reinterpret_cast<__m128i*>(k + mask.offset[c]),
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v + mask.offset[c])),
                        mask.mask[c]));
  }
  next.base[0] = base[0];
  next.base[1] = base[1];
  next.keep.valid = false;
  memo.pendingSet = set;
  *kept = &next.keep;
  return false;
}

}  // namespace

bool DrawQuadAgain(const Pipeline& p, const FvfLayout& layout, DWORD fvf, D3DPRIMITIVETYPE type,
                   const BYTE* vertices, UINT stride, RectKeep** kept, QuadCorners* corners) {
  *kept = nullptr;
  switch (type) {
    case D3DPT_TRIANGLEFAN:
      return QuadAgain<4>(p, layout, fvf, type, kFan, vertices, stride, kept, corners);
    case D3DPT_TRIANGLESTRIP:
      return QuadAgain<4>(p, layout, fvf, type, kStrip, vertices, stride, kept, corners);
    case D3DPT_TRIANGLELIST:
      return QuadAgain<6>(p, layout, fvf, type, kList, vertices, stride, kept, nullptr);
    default: return false;
  }
}

void KeepQuad() {
  Memo& memo = Quads();
  if (!memo.pending.keep.valid) return;
  const size_t set = memo.pendingSet;
  // The same key again (a copy that could not be drawn from it) replaces its own slot.
  int way = memo.newest[set] ^ 1;
  const Slot& pending = memo.pending;
  for (int w = 0; w < kWays; ++w) {
    const Slot& slot = memo.slots[set][w];
    if (slot.length == pending.length &&
        std::memcmp(slot.head, pending.head, sizeof slot.head) == 0 &&
        std::memcmp(slot.vertices, pending.vertices, static_cast<size_t>(slot.length)) == 0)
      way = w;
  }
  memo.slots[set][way] = memo.pending;
  memo.newest[set] = static_cast<uint8_t>(way);
  memo.pending.keep.valid = false;
}

uint64_t QuadsDrawnAgain() { return Quads().drawnAgain; }

}  // namespace d3d8raster::detail
