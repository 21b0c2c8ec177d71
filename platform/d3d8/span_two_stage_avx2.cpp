// The two-stage kernel (span_two_stage_kernel.h) for processors with AVX2: four doubles a
// register where the baseline takes two (texels are loaded one by one: on the processors
// measured that beats a gather). No FMA: every product is rounded before its sum, as the
// general routine rounds it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/span.h"
#include "platform/d3d8/span_two_stage.h"

#pragma GCC push_options
#pragma GCC target("avx2")
#define TWO_STAGE_NS two_stage_avx2
#define TWO_STAGE_AVX2
#include "platform/d3d8/span_two_stage_kernel.h"
#undef TWO_STAGE_AVX2
#undef TWO_STAGE_NS
#pragma GCC pop_options
