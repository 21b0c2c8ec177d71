// Two texture stages drawn in one pass a row chunk at a time: both stages' texels, the diffuse
// colour and their products for every pixel of the chunk (the integers and doubles of
// SampleTexture and RunStages, or the floats of the pixel-shader interpreter), then ShadeRow for
// the alpha test, the blend and the store. The kernel is one source (span_two_stage_kernel.h)
// compiled for the SSE2 baseline (span_two_stage.cpp) and for AVX2 (span_two_stage_avx2.cpp);
// neither contracts or reorders a floating-point step, so both give the general routine's pixels.
#pragma once

#include <cstdint>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {

// Fills p->twoStage (and p->fast's target and blend) for a draw of two stages or a pixel shader
// of the planned form; leaves twoStage.enabled false otherwise.
void PlanTwoStages(Pipeline* p);

// The span routine of a planned two-stage draw; rows it cannot take (perspective, coordinates
// too far out for its addressing) go to GeneralSpan.
void TwoStageSpan(const Pipeline& p, const Interp& in, int y, int x0, int x1);

// The stage result of pixels [x, x + n) of row y (n <= kChunk) as 0xAARRGGBB; false (out
// unspecified) when a texel coordinate lies outside what its addressing takes.
namespace two_stage_sse2 {
bool Colours(const Pipeline& p, const Interp& in, int y, int x, int n, uint32_t* out);
}
namespace two_stage_avx2 {
bool Colours(const Pipeline& p, const Interp& in, int y, int x, int n, uint32_t* out);
}

}  // namespace d3d8raster::detail
