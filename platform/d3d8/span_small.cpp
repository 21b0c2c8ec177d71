// Rectangles of a few pixels each way, pixel by pixel. Each pixel takes the integers of the
// row routines in one SSE2 register: the texel fetch of the routine RenderRect would choose
// (point, bilinear filtered down first as span_fetch.cpp does, or across first as
// span_rows.cpp does), the modulation, the planned blend and the store of span_shade.cpp.
// Nothing here depends on the kernel set, so both give the same pixels as the row routines.
#include <emmintrin.h>

#include <cstdlib>
#include <cstring>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {
namespace {

inline __m128i Wide(uint32_t c) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), _mm_setzero_si128());
}
inline uint32_t Narrow(__m128i v16) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v16, v16)));
}
inline __m128i Div255(__m128i t) {
  return _mm_srli_epi16(_mm_mulhi_epu16(t, _mm_set1_epi16(-32639)), 7);
}
inline __m128i Pair(int32_t pair) { return _mm_set1_epi32(pair); }
// (first (256 - w) + second w + 16384) >> 15 of four 16-bit channel pairs (each at most
// 255 * 128), as 16-bit channels: 0..255 without saturation, the four of Wide in the low half.
inline __m128i Weigh(__m128i first, __m128i second, __m128i pair) {
  const __m128i s = _mm_srai_epi32(
      _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(first, second), pair), _mm_set1_epi32(16384)),
      15);
  return _mm_packs_epi32(s, s);
}

// The texels of the stage-0 texture as 0xAARRGGBB, as the row routines load them.
struct Texels {
  const Texture& t;
  FastTexel kind;
  const BYTE* Row(int y) const { return t.bits + static_cast<ptrdiff_t>(y) * t.pitch; }
  uint32_t At(const BYTE* row, int x) const {
    if (kind == FastTexel::kOther) return UnpackColor(t.format, row + x * BytesPerPixel(t.format));
    uint32_t v;
    std::memcpy(&v, row + 4 * static_cast<ptrdiff_t>(x), 4);
    return kind == FastTexel::kXrgb ? (v | 0xff000000u) : v;
  }
  // The column's two texels of a row widened to 16-bit channels: x0's four, then x1's. Side
  // by side in a 32-bit texture they are read at once.
  __m128i Pair(const BYTE* row, const BilinearColumn& c) const {
    __m128i v;
    if (kind != FastTexel::kOther && c.x1 == c.x0 + 1) {
      v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * static_cast<ptrdiff_t>(c.x0)));
      if (kind == FastTexel::kXrgb)
        v = _mm_or_si128(v, _mm_set1_epi32(static_cast<int>(0xff000000u)));
    } else {
      v = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(At(row, c.x0))),
                             _mm_cvtsi32_si128(static_cast<int>(At(row, c.x1))));
    }
    return _mm_unpacklo_epi8(v, _mm_setzero_si128());
  }
};

// The two 16-bit halves of v (x0's channels, x1's) interleaved channel by channel.
inline __m128i Interleave(__m128i v) { return _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8)); }

// Texture rows filtered down first: (t0 (256 - wy) + t1 wy) >> 1 for the column's two texels,
// then across. 16-bit channels, as Weigh gives them.
__m128i DownFirst(const Texels& tx, const BilinearColumn& c, const BilinearColumn& r) {
  const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - r.w));
  const __m128i w1 = _mm_set1_epi16(static_cast<short>(r.w));
  const __m128i v = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(tx.Pair(tx.Row(r.x0), c), w0),
                                                 _mm_mullo_epi16(tx.Pair(tx.Row(r.x1), c), w1)),
                                   1);
  const __m128i s = _mm_srai_epi32(
      _mm_add_epi32(_mm_madd_epi16(Interleave(v), Pair(c.pair)), _mm_set1_epi32(16384)), 15);
  return _mm_packs_epi32(s, s);
}

// Texture rows filtered across first: (tl (256 - wx) + tr wx) >> 1 of each row, then down.
// A zero weight on the second row leaves it out. 16-bit channels, as Weigh gives them.
__m128i AcrossFirst(const Texels& tx, const BilinearColumn& c, const BilinearColumn& r) {
  const auto across = [&](int y) {
    const __m128i h =
        _mm_srli_epi32(_mm_madd_epi16(Interleave(tx.Pair(tx.Row(y), c)), Pair(c.pair)), 1);
    return _mm_packs_epi32(h, h);
  };
  const __m128i top = across(r.x0);
  const __m128i bottom = r.w == 0 ? top : across(r.x1);
  return Weigh(top, bottom, Pair(r.pair));
}

// The planned blend of one pixel, 16-bit channels.
inline __m128i BlendPixel(FastBlend mode, __m128i s, __m128i d) {
  const __m128i c127 = _mm_set1_epi16(127);
  const __m128i a = _mm_shufflelo_epi16(s, 0xff);
  switch (mode) {
    case FastBlend::kAlpha:
      return Div255(
          _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a),
                                      _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(255), a))),
                        c127));
    case FastBlend::kAdd: return _mm_add_epi16(s, d);  // saturated by the narrowing
    default:                                           // kAlphaAdd
      return _mm_add_epi16(Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), c127)), d);
  }
}

// An R5G6B5 pixel as the 16-bit channels of Wide(0xAARRGGBB), each field widened by repeating
// its top bits: blue moved up beside red, the fields masked at the top of their lanes, and
// (f << s) * m >> 16 = (f << 3) | (f >> 2) for five bits (m = 264, s = 11), (f << 2) | (f >> 4)
// for six (m = 8320, s = 5); alpha all ones.
inline __m128i Widen565(uint16_t v) {
  const __m128i x = _mm_shufflelo_epi16(_mm_cvtsi32_si128(v), 0);
  const __m128i fields =
      _mm_and_si128(_mm_mullo_epi16(x, _mm_setr_epi16(2048, 1, 1, 0, 0, 0, 0, 0)),
                    _mm_setr_epi16(-2048, 0x07e0, -2048, 0, 0, 0, 0, 0));
  return _mm_or_si128(_mm_mulhi_epu16(fields, _mm_setr_epi16(264, 8320, 264, 0, 0, 0, 0, 0)),
                      _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 0));
}
inline uint16_t Narrow565(uint32_t c) {
  return static_cast<uint16_t>(((c >> 8) & 0xf800) | ((c >> 5) & 0x07e0) | ((c >> 3) & 0x1f));
}

}  // namespace

bool DrawSmallRect(const Pipeline& p, const RectWork& w) {
  const FastPlan& f = p.fast;
  const int width = w.x1 - w.x0, height = w.y1 - w.y0;
  if (width > kSmallRect || height > kSmallRect || p.dither || f.target == FastTarget::kOther ||
      f.blend == FastBlend::kGeneric)
    return false;
  enum class Fetch { kNone, kPoint, kDownFirst, kAcrossFirst } fetch = Fetch::kNone;
  if (f.textured) {
    if (!w.linear || w.allCentred) {
      fetch = Fetch::kPoint;
    } else {
      // The choice RenderRect makes between its two filtering orders.
      const int texRows = std::abs(w.rows[height - 1].x0 - w.rows[0].x0) + 1;
      fetch = f.texel != FastTexel::kOther && 2 * height >= 3 * texRows ? Fetch::kAcrossFirst
                                                                        : Fetch::kDownFirst;
    }
  }
  const Texels tx{p.stages[0].texture, f.texel};
  const bool modulate = f.textured && Modulates(f, w.k);
  const __m128i k16 = Wide(w.k);
  const __m128i unread16 = Wide(~f.texMask);  // channels that take the constant alone
  const int bpp = p.bytesPerPixel;
  BYTE* line = p.target.bits + static_cast<ptrdiff_t>(w.y0) * p.target.pitch +
               static_cast<ptrdiff_t>(w.x0) * bpp;
  for (int j = 0; j < height; ++j, line += p.target.pitch) {
    for (int i = 0; i < width; ++i) {
      // The pixel's colour kept in 16-bit channels from fetch to blend.
      __m128i s16 = k16;
      switch (fetch) {
        case Fetch::kNone: break;
        case Fetch::kPoint: s16 = Wide(tx.At(tx.Row(w.rows[j].x0), w.columns[i].x0)); break;
        case Fetch::kDownFirst: s16 = DownFirst(tx, w.columns[i], w.rows[j]); break;
        case Fetch::kAcrossFirst: s16 = AcrossFirst(tx, w.columns[i], w.rows[j]); break;
      }
      if (modulate)
        s16 = Div255(
            _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(s16, unread16), k16), _mm_set1_epi16(127)));
      if (p.alphaTest &&
          !AlphaTestPasses(p.alphaFunc, _mm_extract_epi16(s16, 3) & 0xff, p.alphaRef))
        continue;
      BYTE* px = line + i * bpp;
      if (f.blend != FastBlend::kReplace) {
        __m128i d16;
        if (f.target == FastTarget::kRgb565) {
          uint16_t v;
          std::memcpy(&v, px, 2);
          d16 = Widen565(v);
        } else {
          uint32_t dst;
          std::memcpy(&dst, px, 4);
          if (f.target == FastTarget::kXrgb) dst |= 0xff000000u;
          d16 = Wide(dst);
        }
        s16 = BlendPixel(f.blend, s16, d16);
      }
      uint32_t src = Narrow(s16);
      if (f.target == FastTarget::kRgb565) {
        const uint16_t v = Narrow565(src);
        std::memcpy(px, &v, 2);
      } else {
        if (f.target == FastTarget::kXrgb) src |= 0xff000000u;
        std::memcpy(px, &src, 4);
      }
    }
  }
  return true;
}

}  // namespace d3d8raster::detail
