// Texel blocks (texel_blocks.h): made four texels at a time, each 16-byte block the bytes of two
// rows interleaved, then the words of the texel and its right neighbour.
#include <emmintrin.h>

#include <cstring>

#include "platform/d3d8/raster.h"
#include "platform/d3d8/texel_blocks.h"

namespace d3d8raster {

const uint8_t* TexelBlocks::For(const Texture& t, int64_t pixels) {
  const uint64_t now = *changes_;
  if (now & 1) return nullptr;  // locked: the texels may change under the draw
  if (now != seen_ || t.bits != bits_ || t.pitch != pitch_ || t.width != width_ ||
      t.height != height_) {
    seen_ = now;
    bits_ = t.bits;
    pitch_ = t.pitch;
    width_ = t.width;
    height_ = t.height;
    drawn_ = 0;
    ready_ = false;
  }
  if (ready_) return reinterpret_cast<const uint8_t*>(blocks_.get());
  const int64_t texels = int64_t{t.width} * t.height;
  // The blocks span whole rows of the pitch.
  if (t.width < 2 || t.height < 2 || t.pitch % 4 != 0 ||
      int64_t{t.pitch / 4} * t.height > kMostTexels)
    return nullptr;
  drawn_ += pixels;
  if (drawn_ < texels) return nullptr;
  Make(t);
  ready_ = true;
  return reinterpret_cast<const uint8_t*>(blocks_.get());
}

void TexelBlocks::Make(const Texture& t) {
  const int row = t.pitch / 4;
  const size_t count = static_cast<size_t>(row) * static_cast<size_t>(t.height);
  if (capacity_ < count) {
    blocks_.reset(new Block[count]);
    capacity_ = count;
  }
  for (int y = 0; y < t.height; ++y) {
    const uint8_t* top = t.bits + static_cast<ptrdiff_t>(y) * t.pitch;
    // The last row's neighbours below are the first row's, as a wrapped axis reads them.
    const uint8_t* bottom = y + 1 < t.height ? top + t.pitch : t.bits;
    Block* out = blocks_.get() + static_cast<size_t>(y) * static_cast<size_t>(row);
    const auto load = [](const uint8_t* at) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    // Texels x to x + 3 of both rows and their right neighbours (ar, br) as four blocks.
    const auto four = [&](int x, __m128i ar, __m128i br) {
      const __m128i a = load(top + 4 * x), b = load(bottom + 4 * x);
      // Each channel's texel above the one below, left and right.
      const __m128i left01 = _mm_unpacklo_epi8(a, b), left23 = _mm_unpackhi_epi8(a, b);
      const __m128i right01 = _mm_unpacklo_epi8(ar, br), right23 = _mm_unpackhi_epi8(ar, br);
      __m128i* to = reinterpret_cast<__m128i*>(out + x);
      _mm_store_si128(to + 0, _mm_unpacklo_epi16(left01, right01));
      _mm_store_si128(to + 1, _mm_unpackhi_epi16(left01, right01));
      _mm_store_si128(to + 2, _mm_unpacklo_epi16(left23, right23));
      _mm_store_si128(to + 3, _mm_unpackhi_epi16(left23, right23));
    };
    int x = 0;
    // Texels x to x + 4 of both rows are read: x + 4 < width.
    for (; x + 4 < t.width; x += 4) four(x, load(top + 4 * x + 4), load(bottom + 4 * x + 4));
    // The last four of a row, the first texel their last one's neighbour.
    if (x + 4 == t.width) {
      const auto wrapped = [&](const uint8_t* line) {
        return _mm_or_si128(_mm_srli_si128(load(line + 4 * x), 4), _mm_slli_si128(load(line), 12));
      };
      four(x, wrapped(top), wrapped(bottom));
      x += 4;
    }
    // The last column's neighbours to the right are the first column's (wrapped).
    for (; x < t.width; ++x) {
      const int right = x + 1 < t.width ? x + 1 : 0;
      for (int c = 0; c < 4; ++c) {
        uint8_t* block = out[x].bytes + 4 * c;
        block[0] = top[4 * x + c];
        block[1] = bottom[4 * x + c];
        block[2] = top[4 * right + c];
        block[3] = bottom[4 * right + c];
      }
    }
  }
  ++made_;
}

}  // namespace d3d8raster
