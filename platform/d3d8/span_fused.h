// The per-draw planning shared by the one-pass filtered rectangle rows: span_fused.cpp draws
// them eight pixels a step with AVX2, span_fused_sse2.cpp four a step (each planned step in two
// halves) with SSE2, both with the same integers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/d3d8/span.h"

namespace d3d8raster::detail {

enum class StepKind : int32_t { kInOrder, kPicked, kGathered };

// Where the texels of one step of eight pixels lie in a texture row, and their weights across.
struct alignas(32) Step {
  int32_t pick[8];  // kPicked: each pixel's left texel, counted from base
  int32_t left[8];  // kGathered: each pixel's texels
  int32_t right[8];
  int32_t pairs[4][8];  // (256 - wx, wx) of pixels k and k + 4, each over four lanes
  int32_t base;         // the first texel the step reads (kInOrder, kPicked)
  StepKind kind;
};

// The step of `live` (1..8) pixels from column c onwards in a texture `width` texels wide.
// Lanes past the live pixels repeat the last one (with no weight across): their results are
// never stored, and their texels stay within what the live ones read.
inline void PlanStep(const BilinearColumn* c, int live, int width, Step* s) {
  const int base = c[0].x0;
  bool window = base + 8 < width;  // texels base .. base + 8 exist
  bool inOrder = true;
  int32_t pair[8];
  for (int i = 0; i < 8; ++i) {
    const BilinearColumn& col = c[std::min(i, live - 1)];
    const int offset = col.x0 - base;
    if (i < live) {
      window = window && offset >= 0 && offset < 8 && (col.x1 == col.x0 + 1 || col.w == 0);
      inOrder = inOrder && offset == i;
    }
    s->pick[i] = offset;
    s->left[i] = col.x0;
    s->right[i] = col.x1;
    pair[i] = i < live ? col.pair : 256;
  }
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) {
      s->pairs[k][j] = pair[k];
      s->pairs[k][4 + j] = pair[k + 4];
    }
  s->base = base;
  s->kind = !window ? StepKind::kGathered : inOrder ? StepKind::kInOrder : StepKind::kPicked;
}

// Wide rows are filtered across first: each texture row a rectangle reads is filtered across
// once, for every column of the rectangle, and kept while the output rows go on reading it (at up
// to one texel a pixel down, two output rows read each texture row); each output row is then
// the pair of its filtered texture rows filtered down. Both kernel sets take this path for the
// same rows and compute the same integers:
//   across  H = tl (256 - wx) + tr wx, per channel (at most 255 * 256 = 65280: exact in an
//           unsigned 16-bit lane, as each product and their sum are);
//   down    out = (hi(H0 * ((256 - wy) << 8)) + hi(H1 * (wy << 8)) + 128) >> 8, hi the upper
//           16 bits of the 32-bit product; out = (H0 + 128) >> 8 where wy = 0.
// The weights are 0..255 (SetWeight), so for wy > 0 both a << 8 fit a lane, and
// hi(H (a << 8)) = floor(H a / 256): the sum S of the two lies in (E - 2, E] for
// E = (H0 (256 - wy) + H1 wy) / 256 <= 65280, and S + 128 <= 65408 fits the lane. The exact
// bilinear value is V = E / 256 in [0, 255]; (S + 128) >> 8 is the rounding of a value in (V -
// 2/256, V], so it is within one of V and never above 255. Where wy = 0 it is V rounded.
constexpr int kAcrossFirstPixels = 64;
inline bool FiltersAcrossFirst(int n) { return n >= kAcrossFirstPixels; }

// A texture row filtered across holds, for each step of eight pixels, 32 16-bit lanes: the four
// channels (as bytes B G R A of the texel) of pixels 0 1, 4 5, 2 3 and 6 7, the order in which
// unpacking the bytes of eight pixels in two 128-bit halves leaves them. Each step's weights
// across come in the same lanes.
constexpr int kAcrossLanes = 32;
struct alignas(32) AcrossWeights {
  uint16_t inv[kAcrossLanes];  // 256 - wx
  uint16_t w[kAcrossLanes];    // wx
};
inline void PlanAcrossWeights(const Step& s, AcrossWeights* out) {
  for (int lane = 0; lane < kAcrossLanes; ++lane) {
    const int chunk = lane / 8;
    const int pixel = (chunk & 1) * 4 + (chunk >> 1) * 2 + (lane % 8) / 4;
    const auto pair = static_cast<uint32_t>(s.pairs[pixel % 4][(pixel / 4) * 4]);
    out->inv[lane] = static_cast<uint16_t>(pair & 0xffffu);
    out->w[lane] = static_cast<uint16_t>(pair >> 16);
  }
}

// The two texture rows filtered across that the output rows of a rectangle read, kept while
// they are read again. Rows(r0, r1, both) gives the filtered rows r0 and (if both) r1, filtering
// across with fill(row, out) only those not kept.
class AcrossRowPair {
 public:
  // For a rectangle of `count` steps: plans their weights across, forgets the rows kept.
  void Begin(const Step* steps, int count) {
    lanes_ = static_cast<size_t>(count) * kAcrossLanes;
    if (buffer_.size() < 2 * lanes_ + 16) buffer_.resize(2 * lanes_ + 16);
    if (weights_.size() < static_cast<size_t>(count)) weights_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) PlanAcrossWeights(steps[i], &weights_[static_cast<size_t>(i)]);
    tag_[0] = tag_[1] = -1;
  }
  const AcrossWeights* Weights() const { return weights_.data(); }
  template <class Fill>
  void Rows(int r0, int r1, bool both, Fill&& fill, const uint16_t** h0, const uint16_t** h1) {
    const int s0 = Slot(r0, both ? r1 : r0, fill);
    *h0 = Row(s0);
    *h1 = both ? Row(Slot(r1, r0, fill)) : *h0;
  }

 private:
  // The slot holding row r, filled in a slot not holding `keep` where r is not kept.
  template <class Fill>
  int Slot(int r, int keep, Fill& fill) {
    if (tag_[0] == r) return 0;
    if (tag_[1] == r) return 1;
    const int slot = tag_[0] == keep ? 1 : 0;
    tag_[slot] = r;
    fill(r, Row(slot));
    return slot;
  }
  uint16_t* Row(int slot) {
    // 32-byte aligned within the buffer.
    auto at = reinterpret_cast<uintptr_t>(buffer_.data());
    auto aligned = reinterpret_cast<uint16_t*>((at + 31) & ~static_cast<uintptr_t>(31));
    return aligned + static_cast<size_t>(slot) * lanes_;
  }
  std::vector<uint16_t> buffer_;
  std::vector<AcrossWeights> weights_;
  size_t lanes_ = 0;
  int tag_[2] = {-1, -1};
};

// The texture rows kept for the rectangle being drawn on this thread (one for every form).
inline AcrossRowPair& KeptAcrossRows() {
  static thread_local AcrossRowPair kept;
  return kept;
}

// The rows of a rectangle filtered across first: for output row y, draw(y, w, h0, h1) with its
// weight down and its two texture rows filtered across (h1 = h0 where w = 0), each texture row
// filtered by filter(steps, count, weights, texels, out) for the rectangle's count steps only
// when it is not kept from the rows before.
template <class Filter, class Draw>
void RowsAcrossFirst(const Texture& t, const Step* steps, int n, const BilinearColumn* rows,
                     int height, Filter&& filter, Draw&& draw) {
  AcrossRowPair& kept = KeptAcrossRows();
  const int count = (n + 7) / 8;
  kept.Begin(steps, count);
  auto fill = [&](int y, uint16_t* out) {
    filter(steps, count, kept.Weights(), t.bits + static_cast<ptrdiff_t>(y) * t.pitch, out);
  };
  for (int y = 0; y < height; ++y) {
    const BilinearColumn& r = rows[y];
    const uint16_t *h0, *h1;
    kept.Rows(r.x0, r.x1, r.w != 0, fill, &h0, &h1);
    draw(y, r.w, h0, h1);
  }
}

// The forms of the rows: blend, whether the texels are modulated, whether their alpha is taken
// as all ones (X8R8G8B8 texels), target. Form i: blend i / 12, modulated (i / 6 odd),
// X8R8G8B8 texels (i / 3 odd), target i % 3.
constexpr FastBlend kFusedBlends[] = {FastBlend::kAlpha, FastBlend::kAdd, FastBlend::kAlphaAdd};
constexpr FastTarget kFusedTargets[] = {FastTarget::kArgb, FastTarget::kXrgb, FastTarget::kRgb565};
constexpr size_t kFusedForms = 36;

// The rows of a rectangle in form `form` with SSE2: n pixels from dst on, height rows, the
// steps planned for its columns, rows its texel rows, k the stage constant.
void FusedRowsSse2(size_t form, const Pipeline& p, const Step* steps, int n,
                   const BilinearColumn* rows, int height, BYTE* dst, uint32_t k);

}  // namespace d3d8raster::detail
