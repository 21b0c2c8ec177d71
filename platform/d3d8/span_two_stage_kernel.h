// The kernel of the two-stage span routine (span_two_stage.h), kLanes pixels a step in GCC vector
// types. Included once by each kernel set's source with TWO_STAGE_NS naming its namespace, after
// the target of that set has been chosen, and TWO_STAGE_AVX2 defined for the AVX2 set.
//
// Every step is the step of the general routine on each lane: texel coordinates
// (c + a dx) + b dy, SampleTexture's addressing and its double sums for filtered texels (their
// truncation of value + 0.5 is its floor: a filtered value is never negative), RunStages'
// products (x y + 127) / 255, or the interpreter's x / 255.0f and single-precision products
// with ToChannel of r0 * 255.0.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifdef TWO_STAGE_AVX2
#include <immintrin.h>
#endif

#include "platform/d3d8/span.h"
#include "platform/d3d8/span_two_stage.h"

#ifndef TWO_STAGE_NS
#error "TWO_STAGE_NS names the kernel set"
#endif

// The helpers are inlined into Colours, so no vector crosses a call and the baseline's ABI for
// 32-byte vectors does not matter (the warning is given at the end of the including file, so it
// stays off there).
#pragma GCC diagnostic ignored "-Wpsabi"

namespace d3d8raster::detail::TWO_STAGE_NS {
namespace {

// kLanes pixels a step, one a lane of each vector. (Eight, with AVX2's eight integers a register,
// came out slower: the compiler takes vectors of eight doubles apart.)
constexpr int kLanes = 4;
using DV = double __attribute__((vector_size(8 * kLanes)));
using FV = float __attribute__((vector_size(4 * kLanes)));
using IV = int32_t __attribute__((vector_size(4 * kLanes)));
using UV = uint32_t __attribute__((vector_size(4 * kLanes)));

// Conversions between doubles, floats and 32-bit lanes; to integers truncated toward zero.
// With AVX the four lanes are one instruction each way; the compiler's own conversion of the
// vector types takes them in halves there.
#ifdef TWO_STAGE_AVX2
static_assert(kLanes == 4);
[[gnu::always_inline]] inline IV ToInt(DV v) { return (IV)_mm256_cvttpd_epi32((__m256d)v); }
[[gnu::always_inline]] inline DV ToDouble(IV v) { return (DV)_mm256_cvtepi32_pd((__m128i)v); }
#else
[[gnu::always_inline]] inline IV ToInt(DV v) { return __builtin_convertvector(v, IV); }
[[gnu::always_inline]] inline DV ToDouble(IV v) { return __builtin_convertvector(v, DV); }
#endif
[[gnu::always_inline]] inline FV ToFloat(DV v) { return __builtin_convertvector(v, FV); }
[[gnu::always_inline]] inline DV ToDouble(FV v) { return __builtin_convertvector(v, DV); }

// v in every lane (not 0 + v, which is an addition for doubles: -0.0 + 0.0 is 0.0).
template <typename V, typename T>
[[gnu::always_inline]] inline V Splat(T v) {
  V out{};  // every lane set below; the braces keep a lane-wise fill from looking unset
  for (size_t l = 0; l < sizeof out / sizeof out[0]; ++l) out[l] = v;
  return out;
}
[[gnu::always_inline]] inline DV SplatD(double v) { return Splat<DV>(v); }
[[gnu::always_inline]] inline IV SplatI(int32_t v) { return Splat<IV>(v); }
[[gnu::always_inline]] inline UV SplatU(uint32_t v) { return Splat<UV>(v); }

// Texel coordinates within 2^30 texels of the origin: the addressing takes them in 32-bit lanes
// and FoldTexelCoord leaves them alone. NaN is outside.
constexpr double kReach = 1073741824.0;
inline bool InReach(double v) { return v > -kReach && v < kReach; }

// v rounded down, for v in reach.
[[gnu::always_inline]] inline IV Floor(DV v) {
  // Truncated, one down where that went up; the masks stay as wide as the doubles.
  const DV t = ToDouble(ToInt(v));
  return ToInt(t > v ? t - SplatD(1.0) : t);
}

// ToChannel of values known to lie in (-0.5, 255.5): their rounding needs no clamp.
[[gnu::always_inline]] inline IV RoundChannels(DV v) { return ToInt(v + SplatD(0.5)); }
inline bool RoundsWithoutClamp(double v) { return v > -0.5 && v < 255.5; }

// ToChannel of each lane.
[[gnu::always_inline]] inline IV ToChannels(DV v) {
  DV c = v > SplatD(0.0) ? v : SplatD(0.0);  // NaN reads 0
  c = c >= SplatD(255.0) ? SplatD(255.0) : c;
  return ToInt(c + SplatD(0.5));
}

// One axis of a texture as AddressTexel takes it under WRAP or CLAMP, with its size and last
// texel in every lane.
struct Axis {
  int n;
  bool wrap, pow2;
  IV size, last;
};
inline Axis AxisOf(int n, DWORD mode) {
  return Axis{n, mode == D3DTADDRESS_WRAP, (n & (n - 1)) == 0, SplatI(n), SplatI(n - 1)};
}

// One stage's texture as the kernel addresses it.
struct Source {
  const BYTE* bits;
  int bpp, width, height;
  D3DFORMAT format;
  bool word;  // A8R8G8B8 or X8R8G8B8: one 32-bit load a texel
  bool linear;
  Axis u, v;
  IV pitch, bytes;     // in every lane: the pitch and the bytes of a texel
  UV high;             // or'd into the loaded texels: opaque X8R8G8B8
  DV widths, heights;  // the size in every lane
  // A filtered sample's rows and their weight where v does not change along the row.
  bool rowFixed = false;
  IV y0{}, y1{};
  DV wy{};
};
inline Source SourceOf(const StageConfig& s, DWORD filter) {
  const Texture& t = s.texture;
  Source o;
  o.bits = t.bits;
  o.bpp = BytesPerPixel(t.format);
  o.width = t.width;
  o.height = t.height;
  o.format = t.format;
  o.word = t.format == D3DFMT_A8R8G8B8 || t.format == D3DFMT_X8R8G8B8;
  o.linear = filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
  o.u = AxisOf(t.width, s.addressU);
  o.v = AxisOf(t.height, s.addressV);
  o.pitch = SplatI(t.pitch);
  o.bytes = SplatI(o.bpp);
  o.high = SplatU(t.format == D3DFMT_X8R8G8B8 ? 0xff000000u : 0u);
  o.widths = SplatD(static_cast<double>(t.width));
  o.heights = SplatD(static_cast<double>(t.height));
  return o;
}

// AddressTexel under WRAP or CLAMP.
[[gnu::always_inline]] inline IV Address(IV i, const Axis& a) {
  if (a.wrap) {
    if (a.pow2) return i & a.last;
    const IV m = i % a.size;
    return m < SplatI(0) ? m + a.size : m;
  }
  const IV low = i < SplatI(0) ? SplatI(0) : i;
  return low > a.last ? a.last : low;
}

// One channel (0..255) a vector: r, g, b, a (Channel order).
struct Channels {
  IV c[4];
};
[[gnu::always_inline]] inline Channels Split(UV argb) {
  const UV mask = SplatU(0xffu);
  return Channels{{__builtin_convertvector((argb >> 16) & mask, IV),
                   __builtin_convertvector((argb >> 8) & mask, IV),
                   __builtin_convertvector(argb & mask, IV),
                   __builtin_convertvector(argb >> 24, IV)}};
}

// Channels (each 0..255) as 0xAARRGGBB values.
[[gnu::always_inline]] inline UV Pack(const Channels& c) {
  const UV r = __builtin_convertvector(c.c[kR], UV), g = __builtin_convertvector(c.c[kG], UV);
  const UV b = __builtin_convertvector(c.c[kB], UV), a = __builtin_convertvector(c.c[kA], UV);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// The texels at addressed (tx, ty) as UnpackColor reads them.
[[gnu::always_inline]] inline UV Fetch(const Source& t, IV tx, IV ty) {
  UV out;
  if (t.word) {
    const IV offset = ty * t.pitch + (tx << 2);
    for (int l = 0; l < kLanes; ++l) {
      uint32_t v;
      std::memcpy(&v, t.bits + offset[l], 4);
      out[l] = v;
    }
    return out | t.high;
  }
  const IV offset = ty * t.pitch + tx * t.bytes;
  for (int l = 0; l < kLanes; ++l) out[l] = UnpackColor(t.format, t.bits + offset[l]);
  return out;
}

// A filtered sample's two texels along an axis at texel coordinate x (u times the width, or v
// times the height), addressed, and the second's weight.
[[gnu::always_inline]] inline void TapsAt(const Axis& a, DV x, IV* i0, IV* i1, DV* w) {
  const DV f = x - SplatD(0.5);
  const IV i = Floor(f);
  *w = f - ToDouble(i);
  *i0 = Address(i, a);
  *i1 = Address(i + SplatI(1), a);
}

// SampleTexture at (u, v) for every lane, their texel coordinates in reach.
[[gnu::always_inline]] inline void Sample(const Source& t, DV u, DV v, Channels* out) {
  const DV x = u * t.widths, y = v * t.heights;
  if (!t.linear) {
    *out = Split(Fetch(t, Address(Floor(x), t.u), Address(Floor(y), t.v)));
    return;
  }
  IV x0, x1;
  DV wx;
  TapsAt(t.u, x, &x0, &x1, &wx);
  IV y0 = t.y0, y1 = t.y1;
  DV wy = t.wy;
  if (!t.rowFixed) TapsAt(t.v, y, &y0, &y1, &wy);
  const Channels t00 = Split(Fetch(t, x0, y0)), t10 = Split(Fetch(t, x1, y0));
  const Channels t01 = Split(Fetch(t, x0, y1)), t11 = Split(Fetch(t, x1, y1));
  const DV one = SplatD(1.0);
  // Unrolled, the channels stay in registers (the loop indexes them in memory otherwise).
#pragma GCC unroll 4
  for (int c = 0; c < 4; ++c) {
    const DV top = ToDouble(t00.c[c]) * (one - wx) + ToDouble(t10.c[c]) * wx;
    const DV bottom = ToDouble(t01.c[c]) * (one - wx) + ToDouble(t11.c[c]) * wx;
    const DV value = top * (one - wy) + bottom * wy;
    out->c[c] = ToInt(value + SplatD(0.5));
  }
}

// SampleTexture of point-sampled texels at float coordinates (u, v), for a texture whose sizes
// are powers of two: u times the size is exact as a float as it is as a double, and a float
// within reach truncates to an integer it holds exactly.
[[gnu::always_inline]] inline UV SampleFloats(const Source& t, FV u, FV v) {
  auto floor = [](FV x) {
    const IV i = __builtin_convertvector(x, IV);
    return __builtin_convertvector(i, FV) > x ? i - 1 : i;
  };
  const FV x = u * static_cast<float>(t.width), y = v * static_cast<float>(t.height);
  return Fetch(t, Address(floor(x), t.u), Address(floor(y), t.v));
}

// SampleTexture's texels as 0xAARRGGBB values.
[[gnu::always_inline]] inline UV SampleArgb(const Source& t, DV u, DV v) {
  if (t.linear) {
    Channels c;
    Sample(t, u, v, &c);
    return Pack(c);
  }
  const DV x = u * t.widths, y = v * t.heights;
  return Fetch(t, Address(Floor(x), t.u), Address(Floor(y), t.v));
}

// The channels of kLanes pixels as floats in two vectors: with AVX2 the bytes of the first two
// and of the last two 0xAARRGGBB values in memory order (b, g, r, a a pixel), otherwise r and g
// in one, b and a in the other (kLanes pixels a channel). The interpreter's products take every
// channel at once, lane by lane.
static_assert(kLanes == 4, "the shuffles below part and join vectors of four pixels");
using F8 = float __attribute__((vector_size(8 * kLanes)));
using I8 = int32_t __attribute__((vector_size(8 * kLanes)));
struct Units {
  F8 lo, hi;
  Units operator*(const Units& o) const { return Units{lo * o.lo, hi * o.hi}; }
};

// x / 255.0f for each channel value x, as the interpreter reads a texel or the diffuse colour.
#ifdef TWO_STAGE_AVX2
[[gnu::always_inline]] inline Units UnitsOf(UV argb) {
  const __m128i bytes = (__m128i)argb;
  const I8 lo = (I8)_mm256_cvtepu8_epi32(bytes),
           hi = (I8)_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8));
  return Units{__builtin_convertvector(lo, F8) / 255.0f, __builtin_convertvector(hi, F8) / 255.0f};
}
#else
[[gnu::always_inline]] inline Units UnitsOf(const Channels& c) {
  const I8 lo = __builtin_shufflevector(c.c[kR], c.c[kG], 0, 1, 2, 3, 4, 5, 6, 7);
  const I8 hi = __builtin_shufflevector(c.c[kB], c.c[kA], 0, 1, 2, 3, 4, 5, 6, 7);
  return Units{__builtin_convertvector(lo, F8) / 255.0f, __builtin_convertvector(hi, F8) / 255.0f};
}
#endif

#ifdef TWO_STAGE_AVX2
// For each lane r of a product of units (0 <= r <= 1), 2 r 255 rounded down, from r's bits:
// r = m 2^(e - 150) makes it m 255 >> (149 - e), where a count of 32 or more (r < 2^-9) shifts
// every bit out. Halved rounding up, (q + 1) >> 1, it is ToChannel of r * 255.0, the doubles'
// floor(r 255 + 0.5) (checked for every float in [0, 1]); at most 510, it fits 16 bits.
[[gnu::always_inline]] inline __m256i DoubledProducts(F8 r) {
  const __m256i bits = (__m256i)r;
  const __m256i m = _mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x7fffff)),
                                    _mm256_set1_epi32(0x800000));
  const __m256i count = _mm256_sub_epi32(_mm256_set1_epi32(149), _mm256_srli_epi32(bits, 23));
  return _mm256_srlv_epi32(_mm256_sub_epi32(_mm256_slli_epi32(m, 8), m), count);
}

// The channels of products of units, packed.
[[gnu::always_inline]] inline UV ToArgb(const Units& u) {
  // 16-bit lanes lo 0-3, hi 0-3, lo 4-7, hi 4-7, put in order, halved rounding up (the average
  // with 0), then bytes.
  const __m256i doubled = _mm256_permute4x64_epi64(
      _mm256_packus_epi32(DoubledProducts(u.lo), DoubledProducts(u.hi)), 0xd8);
  const __m256i words = _mm256_avg_epu16(doubled, _mm256_setzero_si256());
  return (UV)_mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}
#else
// ToChannel of r * 255.0 for each lane r of a product of units (0 <= r <= 1).
[[gnu::always_inline]] inline IV RoundProducts(FV r) {
  return RoundChannels(ToDouble(r) * SplatD(255.0));
}

// The channels of products of units, packed.
[[gnu::always_inline]] inline UV ToArgb(const Units& u) {
  Channels c;
  c.c[kR] = RoundProducts(__builtin_shufflevector(u.lo, u.lo, 0, 1, 2, 3));
  c.c[kG] = RoundProducts(__builtin_shufflevector(u.lo, u.lo, 4, 5, 6, 7));
  c.c[kB] = RoundProducts(__builtin_shufflevector(u.hi, u.hi, 0, 1, 2, 3));
  c.c[kA] = RoundProducts(__builtin_shufflevector(u.hi, u.hi, 4, 5, 6, 7));
  return Pack(c);
}
#endif

// The channels of kLanes pixels as 16-bit lanes, b, g, r, a a pixel (the bytes of their
// 0xAARRGGBB values in memory order): the integer products take every channel at once.
using BV = uint8_t __attribute__((vector_size(4 * kLanes)));
using HV = uint16_t __attribute__((vector_size(8 * kLanes)));
[[gnu::always_inline]] inline HV Widen(UV argb) { return __builtin_convertvector((BV)argb, HV); }
[[gnu::always_inline]] inline UV Narrow(HV c) { return (UV) __builtin_convertvector(c, BV); }

// Mul of raster_shade.cpp, (x y + 127) / 255, on 16-bit lanes: t = x y + 127 stays below 2^16,
// and (t + 1 + (t >> 8)) >> 8 is t / 255 for every such t, as checked here.
constexpr bool QuotientsAgree() {
  for (uint32_t t = 0; t <= 255 * 255 + 127; ++t)
    if (((t + 1 + (t >> 8)) >> 8) != t / 255) return false;
  return true;
}
static_assert(QuotientsAgree());
[[gnu::always_inline]] inline HV Mul(HV x, HV y) {
  const HV t = x * y + 127;
  return (t + 1 + (t >> 8)) >> 8;
}

// A plane of the primitive along a step: (c + a dx) + b dy, b dy the row's.
struct Along {
  double c, a, bdy;
  DV cs, as, bdys;  // the same in every lane
  [[gnu::always_inline]] DV At(DV dx) const { return (cs + as * dx) + bdys; }
  double At(double dx) const { return (c + a * dx) + bdy; }
};
[[gnu::always_inline]] inline Along AlongRow(const Plane& p, double dy) {
  const double bdy = p.b * dy;
  return Along{p.c, p.a, bdy, SplatD(p.c), SplatD(p.a), SplatD(bdy)};
}

}  // namespace

bool Colours(const Pipeline& p, const Interp& in, int y, int x, int n, uint32_t* out) {
  const TwoStagePlan& plan = p.twoStage;
  const double dy = static_cast<double>(y) - in.y0;
  Along coords[2][2];
  for (int s = 0; s < 2; ++s)
    if (plan.samples[s])
      for (int k = 0; k < 2; ++k) coords[s][k] = AlongRow(in.tex[p.stages[s].texCoordIndex][k], dy);
  bool diffuseUsed = false;
  for (const auto& chain : plan.chain)
    for (StageFactor f : chain) diffuseUsed = diffuseUsed || f == StageFactor::kDiffuse;
  uint32_t flat = 0xffffffffu;
  const bool constant = !diffuseUsed || ConstantDiffuse(in, &flat);
  Along diffuse[4];
  if (!constant)
    for (int c = 0; c < 4; ++c) diffuse[c] = AlongRow(in.diffuse[c], dy);
  Source sources[2];
  for (int s = 0; s < 2; ++s)
    if (plan.samples[s]) sources[s] = SourceOf(p.stages[s], in.filter[s]);
  // Each group's chain as indices into the factors, up to its last factor that is not all ones
  // (products by all ones leave a value as it is, in either arithmetic).
  int chain[2][3], links[2];
  for (int g = 0; g < 2; ++g) {
    links[g] = 1;
    for (int k = 0; k < 3; ++k) {
      chain[g][k] = static_cast<int>(plan.chain[g][k]);
      if (k > 0 && plan.chain[g][k] != StageFactor::kOne) links[g] = k + 1;
    }
  }

  // Every value along a row is a monotonic function of the column (each rounding step is), so
  // the chunk's first and last pixels bound all of its pixels': their texel coordinates decide
  // whether the chunk is in reach, their diffuse channels whether it rounds without a clamp.
  const double ends[2] = {static_cast<double>(x) - in.x0, static_cast<double>(x + n - 1) - in.x0};
  for (int s = 0; s < 2; ++s) {
    if (!plan.samples[s]) continue;
    const double size[2] = {static_cast<double>(sources[s].width),
                            static_cast<double>(sources[s].height)};
    for (int k = 0; k < 2; ++k)
      for (double e : ends) {
        double t = coords[s][k].At(e);
        if (plan.shader) t = static_cast<float>(t);
        if (!InReach(t * size[k])) return false;
      }
  }
  // v fixed along the row (its plane's a is zero: a dx is a zero, which leaves the sum's value
  // alone, at most its sign, and floor and the weights read -0 as 0): the filtered samples' rows
  // and weights are the row's.
  for (int s = 0; s < 2; ++s) {
    Source& t = sources[s];
    if (!plan.samples[s] || !t.linear || coords[s][1].a != 0.0) continue;
    double v = coords[s][1].At(ends[0]);
    if (plan.shader) v = static_cast<float>(v);
    TapsAt(t.v, SplatD(v) * t.heights, &t.y0, &t.y1, &t.wy);
    t.rowFixed = true;
  }
  bool unclamped = !constant;
  for (int c = 0; c < 4 && unclamped; ++c)
    for (double e : ends) unclamped = unclamped && RoundsWithoutClamp(diffuse[c].At(e));

  const IV last = SplatI(x + n - 1);
  IV lane;
  for (int l = 0; l < kLanes; ++l) lane[l] = l;
  // The factors by StageFactor as 0xAARRGGBB values: texels of stages 0 and 1, diffuse,
  // TFACTOR, all ones.
  const int products = std::max(links[0], links[1]);
  const UV alphaBits = SplatU(0xff000000u);
  UV leaves[5];
  leaves[static_cast<int>(StageFactor::kTfactor)] = SplatU(
      (static_cast<uint32_t>(p.tfactor.c[kA]) << 24) |
      (static_cast<uint32_t>(p.tfactor.c[kR]) << 16) |
      (static_cast<uint32_t>(p.tfactor.c[kG]) << 8) | static_cast<uint32_t>(p.tfactor.c[kB]));
  leaves[static_cast<int>(StageFactor::kOne)] = SplatU(0xffffffffu);
  leaves[static_cast<int>(StageFactor::kDiffuse)] = SplatU(flat);
  // Every channel at once: factor k of the colour channels and of alpha, taken apart only where
  // the two chains differ there. Products by all ones (255, or 1.0f) leave a value as it is, so
  // the chain with fewer links runs to the longer one's length.
  auto factor = [&](int k) {
    const UV colour = leaves[chain[0][k]];
    return chain[0][k] == chain[1][k] ? colour
                                      : (colour & ~alphaBits) | (leaves[chain[1][k]] & alphaBits);
  };
  // Point-sampled textures of power-of-two sizes take float coordinates as floats: their
  // products by the size are exact in either precision, and so is the floor.
  bool floatSteps[2];
  for (int s = 0; s < 2; ++s)
    floatSteps[s] = plan.samples[s] && !sources[s].linear && sources[s].u.pow2 && sources[s].v.pow2;
  // The step at column x + i: each lane's dx (lanes past the row repeat its last pixel), and the
  // diffuse channels there.
  auto dxAt = [&](int i) {
    const IV column = SplatI(x + i) + lane;
    return ToDouble(column > last ? last : column) - SplatD(in.x0);
  };
  auto diffuseAt = [&](DV dx) {
    Channels d;
    for (int c = 0; c < 4; ++c)
      d.c[c] = unclamped ? RoundChannels(diffuse[c].At(dx)) : ToChannels(diffuse[c].At(dx));
    return d;
  };
  auto run = [&](auto shader) {
    for (int i = 0; i < n; i += kLanes) {
      const DV dx = dxAt(i);
      // Unrolled: each stage's texels stay in registers, its source's fields in place.
#pragma GCC unroll 2
      for (int s = 0; s < 2; ++s) {
        if (!plan.samples[s]) continue;
        DV u = coords[s][0].At(dx), v = coords[s][1].At(dx);
        if constexpr (shader) {  // the interpreter's coordinates are floats
          if (floatSteps[s]) {
            leaves[s] = SampleFloats(sources[s], ToFloat(u), ToFloat(v));
            continue;
          }
          u = ToDouble(ToFloat(u));
          v = ToDouble(ToFloat(v));
        }
        leaves[s] = SampleArgb(sources[s], u, v);
      }
      if (!constant) leaves[static_cast<int>(StageFactor::kDiffuse)] = Pack(diffuseAt(dx));
      UV argb;
      if constexpr (shader) {
#ifdef TWO_STAGE_AVX2
        Units r = UnitsOf(factor(0));
        for (int k = 1; k < products; ++k) r = r * UnitsOf(factor(k));
        argb = ToArgb(r);
#endif
      } else {
        HV r = Widen(factor(0));
        for (int k = 1; k < products; ++k) r = Mul(r, Widen(factor(k)));
        argb = Narrow(r);
      }
      std::memcpy(out + i, &argb, sizeof argb);  // out holds kChunk: whole steps fit
    }
  };
#ifdef TWO_STAGE_AVX2
  if (plan.shader) {
    run(std::true_type{});
    return true;
  }
#else
  if (plan.shader) {
    // The factors channel by channel as they are sampled and interpolated: the baseline's
    // vectors take them apart and put them together at a cost.
    Channels planes[5];
    for (int f = 2; f < 5; ++f) planes[f] = Split(leaves[f]);
    for (int i = 0; i < n; i += kLanes) {
      const DV dx = dxAt(i);
      // Unrolled, as in run.
#pragma GCC unroll 2
      for (int s = 0; s < 2; ++s) {
        if (!plan.samples[s]) continue;
        // The interpreter's coordinates are floats.
        const DV u = coords[s][0].At(dx), v = coords[s][1].At(dx);
        if (floatSteps[s])
          planes[s] = Split(SampleFloats(sources[s], ToFloat(u), ToFloat(v)));
        else
          Sample(sources[s], ToDouble(ToFloat(u)), ToDouble(ToFloat(v)), &planes[s]);
      }
      if (!constant) planes[static_cast<int>(StageFactor::kDiffuse)] = diffuseAt(dx);
      // A program's products are the same for colour and alpha (its r0 is written whole).
      Units r = UnitsOf(planes[chain[0][0]]);
      for (int k = 1; k < links[0]; ++k) r = r * UnitsOf(planes[chain[0][k]]);
      const UV argb = ToArgb(r);
      std::memcpy(out + i, &argb, sizeof argb);  // out holds kChunk: whole steps fit
    }
    return true;
  }
#endif
  run(std::false_type{});
  return true;
}

}  // namespace d3d8raster::detail::TWO_STAGE_NS
