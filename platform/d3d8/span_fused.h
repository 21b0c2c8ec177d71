// The per-draw planning shared by the one-pass filtered rectangle rows: span_fused.cpp draws
// them eight pixels a step with AVX2, span_fused_sse2.cpp four a step (each planned step in two
// halves) with SSE2, both with the same integers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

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
