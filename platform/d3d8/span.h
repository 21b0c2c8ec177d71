// Specialised span routines: the fast paths beside the general routine of raster_span.cpp.
//
// A planned draw (FastPlan, raster_internal.h) is drawn a row chunk at a time in three steps:
//   fetch   - the stage-0 texel of every pixel as 0xAARRGGBB (span_fetch.cpp), taken from
//             per-column and per-row tables for axis-aligned rectangles (span_rect.cpp) or from
//             the primitive's planes for every other primitive (FastSpan);
//   shade   - texel times the draw's constant, the alpha test, the blend with the target and the
//             store in the target's format (span_shade.cpp).
// With AVX2, rows of primitives other than rectangles take both steps in one pass, eight pixels
// at a time in registers (span_turned.cpp, on the shared pieces of span_avx2.h).
// Every step has an SSE2 form, the baseline, and the hot ones an AVX2 form chosen at run time
// (UseAvx2): the texel tables of rectangles, bilinear rows, fetches along the rows of other
// primitives, modulation, the planned blends and the R5G6B5 conversions. Both forms compute
// the same integers, so they give identical pixels.
// Texel coordinates are evaluated with the same double arithmetic as the general routine, so
// texel choice, point sampling, stage operations, blending and packing give identical pixels.
// Bilinear filtering uses 8-bit weights: each filtered channel may differ by one from the
// general routine's rounding of the exact weights. Rectangles of 32-bit textures filter
// across first and keep those rows for the next output row (span_rows.cpp); every other
// bilinear fetch filters down first (span_fetch.cpp). The other filtered rectangles of 32-bit
// textures under a planned blend go from texture rows to the target in one pass per row, fetch
// and shade together (span_fused.cpp with AVX2, span_fused_sse2.cpp with SSE2).
#pragma once

#include <atomic>

#include "platform/d3d8/raster_internal.h"

namespace d3d8raster::detail {

constexpr int kChunk = 64;  // pixels per shading step

// Whether the AVX2 kernels run: the CPU has AVX2 and they are not switched off. SSE2 is the
// baseline every x86-64 processor has; tests switch AVX2 off to compare both with the general
// routine on one machine.
bool UseAvx2();
void SetAvx2Allowed(bool allowed);
bool CpuHasAvx2();

// The kernels' switches (SetAvx2Allowed, SetTurnedRowsFused) as one word, read at every draw:
// a draw takes a kernel its pipeline planned (FastPlan::turnedKernels) where the switch is on.
enum KernelSwitch : uint8_t { kTurnedFused = 1, kAvx2Allowed = 2 };
extern std::atomic<uint8_t> gKernelSwitches;
inline unsigned KernelSwitches() { return gKernelSwitches.load(std::memory_order_relaxed); }

// One row of a WIDTH-pixel back buffer of FORMAT as opaque 0xAARRGGBB (the presented picture
// kept for read-back); 32-bit formats four pixels a step, R5G6B5 eight (span_shade.cpp).
void PresentRow(D3DFORMAT format, const BYTE* row, int width, uint32_t* out);

// Whether turned primitives' rows are fetched and shaded in one pass (span_turned*.cpp); off,
// they take the fetch and the shading step apart, as the routines they stand in for (tests).
// TurnedQuadsDrawn: how many quads the turned-quad routine drew on this thread.
void SetTurnedRowsFused(bool fused);
uint64_t TurnedQuadsDrawn();

// Fills p->fast; fast.enabled tells whether the specialised routines can draw it.
void PlanFastPaths(Pipeline* p);
// Whether the one-pass rows of turned primitives (FusesTurnedRows, FusesTurnedRowsSse2) can take
// the draws of a planned pipeline, whatever their switches say: its texture, alpha test, blend
// and target.
bool PlansTurnedRows(const Pipeline& p);

// The diffuse colour of a primitive whose colours do not vary, as GeneralSpan reads it; false
// when they vary.
bool ConstantDiffuse(const Interp& in, uint32_t* out);

// The specialised span routine for any primitive of a planned draw; rows it cannot take (varying
// colours, perspective) go to GeneralSpan.
void FastSpan(const Pipeline& p, const Interp& in, int y, int x0, int x1);

// What DrawFastRect found for a rectangle it drew whole (nothing clipped): enough to draw the
// same rectangle again, moved by whole pixels, without its setup.
struct RectKeep {
  bool valid = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the pixels drawn
  bool linear = false, allCentred = false;
  const void* tables[2] = {nullptr, nullptr};  // its axis tables (textured plans)
  uint64_t fills[2] = {0, 0};                  // and which filling of each it read
};

// Draws two triangles (snapped by SnapQuad) that together form an axis-aligned rectangle with
// the same interpolants on both halves as one rectangle; false (nothing drawn) when they do not.
// With kept, also tells what a moved copy of it may reuse (kept->valid false: nothing).
bool DrawFastRect(const Pipeline& p, const SnappedTriangle s[2], const Vertex& flat1,
                  const Vertex& flat2, RectKeep* kept = nullptr);
// Draws a kept rectangle moved by (dx, dy) pixels with the pipeline it was kept under, in the
// diffuse colour `diffuse` (0xAARRGGBB; all ones when the plan does not read it); false (nothing
// drawn) when the moved copy would be partly clipped or a table it read was filled again since.
// A copy wholly outside the clip rectangle covers nothing: true.
bool DrawKeptRect(const Pipeline& p, const RectKeep& kept, uint32_t diffuse, int dx, int dy);

// A quad of two triangles (a fan or strip of four vertices, a list of six) of a planned draw
// that is a copy, moved by whole pixels, of one the rectangle routine drew whole before under
// the same pipeline: same shape, same place within a pixel, same vertex values but for the
// position and one diffuse colour shared by all. True when it drew it so. Otherwise *kept is
// where the rectangle routine may keep this quad for its copies (nullptr: it cannot be kept),
// and where corners is given and the four corners are on no axis-aligned rectangle, *corners
// those corners snapped (corners->valid set; left alone otherwise).
bool DrawQuadAgain(const Pipeline& p, const FvfLayout& layout, DWORD fvf, D3DPRIMITIVETYPE type,
                   const BYTE* vertices, UINT stride, RectKeep** kept,
                   QuadCorners* corners = nullptr);
// Keeps the quad DrawQuadAgain last refused if the rectangle routine has since filled its kept.
void KeepQuad();
// How many quads DrawQuadAgain drew on this thread (tests).
uint64_t QuadsDrawnAgain();

// How many axis texel tables DrawFastRect located and how many it found again (this thread).
struct AxisTableCounts {
  uint64_t located, reused;
};
AxisTableCounts AxisTableStats();

struct BilinearColumn;

// A rectangle after its setup: the pixels [x0, x1) x [y0, y1) (clipped), the stage constant,
// and for textured plans the texel of each column and row.
struct RectWork {
  int x0, y0, x1, y1;
  uint32_t k;
  bool linear = false, allCentred = true;  // allCentred: every weight 0
  const BilinearColumn* columns = nullptr;
  const BilinearColumn* rows = nullptr;
  const int32_t* ranges = nullptr;  // of the columns' chunks; nullptr: found here
};

// Sprites of a few pixels each way (sparks, particles, the dots of a pattern) cost more in the
// row machinery's set-up than in their pixels: a rectangle of at most kSmallRect pixels each
// way is drawn pixel by pixel, fetched, shaded and blended with the same integers as the row
// routines the rectangle routine would choose for it. False (nothing drawn) for what it does
// not take: larger rectangles, other targets and blends, dithering.
constexpr int kSmallRect = 4;
bool DrawSmallRect(const Pipeline& p, const RectWork& w);

// Asks for the target pixels of a small rectangle [x0, x1) x [y0, y1) (clipped) to be brought
// into the cache: a sprite lands anywhere on a target larger than the cache, and without this
// its rows are read at full memory latency one after another. Larger areas are left to the
// hardware's own prefetching of sequential rows.
void PrefetchTarget(const Pipeline& p, int x0, int y0, int x1, int y1);

// The stage constant of a primitive whose diffuse colour is `diffuse` (0xAARRGGBB).
uint32_t StageConstant(const Pipeline& p, uint32_t diffuse);
// Works out once for a planned pipeline what StageConstant takes from where, where no group
// multiplies (FastPlan::kPicks).
void PlanStageConstant(Pipeline* p);
// Whether the texels of a textured plan must be multiplied by its stage constant k: an all-ones
// constant leaves them as they are (Mul(t, 255) = t), but only where every channel takes the
// texel; the others take the constant alone.
inline bool Modulates(const FastPlan& f, uint32_t k) {
  return k != 0xffffffffu || f.texMask != 0xffffffffu;
}

// Shades pixels [x0, x0 + n) of row y (n <= kChunk) from their texels (ignored when the plan
// is untextured) and the stage constant k.
void ShadeRow(const Pipeline& p, const uint32_t* texels, uint32_t k, int y, int x0, int n);

// Texel fetch of the stage-0 texture of a planned draw. Column and row entries are addressed
// texel indices; weights are 0..256 (the share of the second texel).
struct BilinearColumn {
  int32_t x0, x1;
  int32_t w;
  int32_t pair;  // (w << 16) | (256 - w): the weights of x0 and x1 as two 16-bit lanes
};
// Sets w and pair; a full weight on x1 becomes x1 alone.
inline void SetWeight(BilinearColumn* c, int w) {
  if (w >= 256) {
    c->x0 = c->x1;
    w = 0;
  }
  c->w = w;
  c->pair = static_cast<int32_t>((static_cast<uint32_t>(w) << 16) | static_cast<uint32_t>(256 - w));
}
// A fractional position in [0, 1) as a bilinear weight 0..256.
inline int BilinearWeight(double w) { return static_cast<int>(w * 256.0 + 0.5); }
void FetchPoint(const Pipeline& p, const int32_t* columns, int row, int n, uint32_t* out);
// lo and hi bound every texel index of the n columns; adjacent tells that every column has
// x1 = x0 + 1 or a zero weight on x1.
void FetchBilinear(const Pipeline& p, const BilinearColumn* columns, int lo, int hi, bool adjacent,
                   int row0, int row1, int wy, int n, uint32_t* out);
// Horizontally filtered texture rows of a chunk of rectangle columns (n <= kChunk), kept for
// the output rows after the one that filtered them; row -1: nothing kept.
struct FilteredRows {
  int row[2] = {-1, -1};
  alignas(32) int16_t h[2][kChunk * 4];
};
// Bilinear texels of n columns between texture rows row0 and row1 (weight wy on row1), for
// 32-bit textures, filtering each texture row across once while it stays in keep.
void FetchBilinearKept(const Pipeline& p, const BilinearColumn* columns, int n, int row0, int row1,
                       int wy, FilteredRows* keep, uint32_t* out);
// The same texels shaded straight into pixels [x0, x0 + n) of row y, as ShadeRow shades them with
// the stage constant k, without storing them first. False (nothing drawn, nothing filtered)
// where it does not take the row: it takes planned blends into X8R8G8B8 targets without an alpha
// test, at least eight pixels, with AVX2.
bool ShadeBilinearKept(const Pipeline& p, const BilinearColumn* columns, int n, int row0, int row1,
                       int wy, FilteredRows* keep, uint32_t k, int y, int x0);
// Draws pixels [x0, x1) x [y0, y1) of a bilinear rectangle of a planned draw from a 32-bit
// texture, texture rows to target in one pass per row (the texels of FetchBilinear, shaded as
// ShadeRow shades them with the stage constant k); columns and rows are the rectangle's texel
// tables. False (nothing drawn) where it does not take the plan: it takes the planned blends
// into A8R8G8B8, X8R8G8B8 and R5G6B5 targets (the last two undithered) without an alpha test.
bool DrawBilinearRectFused(const Pipeline& p, const BilinearColumn* columns,
                           const BilinearColumn* rows, int x0, int y0, int x1, int y1, uint32_t k);
// Texels of pixels [x, x + n) of row y of a primitive: point samples at coordinates from its
// planes exactly as GeneralSpan evaluates them, bilinear ones at positions stepped along the
// row in fixed point from the first pixel's (drifting by under 2^-33 texel a pixel); false
// (nothing written) when they lie too far out for the fast addressing, for FetchAt to take.
bool FetchAlongRow(const Pipeline& p, const Interp& in, int y, int x, int n, uint32_t* out);
// One texel at (u, v) texture coordinates with the stage's filter, as SampleTexture gives it
// (bilinear within the 8-bit weight rounding).
uint32_t FetchAt(const Pipeline& p, DWORD filter, double u, double v);

}  // namespace d3d8raster::detail
