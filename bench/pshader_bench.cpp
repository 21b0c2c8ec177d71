// Pixel-shader speed on the software rasterizer, one core: a 640 x 480 quad with two textures
// and the diffuse colour, modulated
//   shader  - by the four-instruction ps.1.1 program tex t0; tex t1; mul; mul
//   cascade - by the texture stages (stage 0 texture x diffuse, stage 1 texture x current)
// point sampled, and again filtered (bilinear). Each iteration draws the whole quad once;
// per_pixel is the time of one pixel. --sse2 keeps the device on its SSE2 kernels, as on a
// processor without AVX2.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/pshader.h"
#include "platform/d3d8/raster.h"
#include "platform/d3d8/span.h"
#include "platform/d3dx8.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

struct Vertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u0, v0, u1, v1;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

std::vector<DWORD> Texels(DWORD seed) {
  std::vector<DWORD> t(64 * 64);
  for (size_t i = 0; i < t.size(); ++i) t[i] = seed * 2654435761u + static_cast<DWORD>(i) * 7919u;
  return t;
}

void Draw(benchmark::State& state, bool shader, bool filtered) {
  std::vector<BYTE> pixels(size_t{kWidth} * kHeight * 4);
  d3d8raster::Target target{pixels.data(), kWidth * 4, kWidth, kHeight, D3DFMT_X8R8G8B8};
  static d3d8raster::DrawState draw;
  d3d8raster::DefaultDrawState(&draw, kWidth, kHeight, false);
  draw.render[D3DRS_CULLMODE] = D3DCULL_NONE;
  const std::vector<DWORD> t0 = Texels(1), t1 = Texels(2);
  draw.textures[0] = {reinterpret_cast<const BYTE*>(t0.data()), 64 * 4, 64, 64, D3DFMT_A8R8G8B8};
  draw.textures[1] = {reinterpret_cast<const BYTE*>(t1.data()), 64 * 4, 64, 64, D3DFMT_A8R8G8B8};
  draw.stage[1][D3DTSS_TEXCOORDINDEX] = 1;
  if (filtered)
    for (int s = 0; s < 2; ++s)
      draw.stage[s][D3DTSS_MAGFILTER] = draw.stage[s][D3DTSS_MINFILTER] = D3DTEXF_LINEAR;
  d3d8ps::Program program;
  if (shader) {
    const char text[] = "ps.1.1\ntex t0\ntex t1\nmul r0, t0, t1\nmul r0, r0, v0\n";
    LPD3DXBUFFER code = nullptr;
    if (FAILED(D3DXAssembleShader(text, sizeof text - 1, 0, nullptr, &code, nullptr)) ||
        !d3d8ps::DecodeProgram(static_cast<const DWORD*>(code->GetBufferPointer()), &program)) {
      state.SkipWithError("the program does not assemble");
      return;
    }
    code->Release();
    draw.pixelShader = &program;
  } else {
    draw.stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    draw.stage[1][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    draw.stage[1][D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    draw.stage[1][D3DTSS_COLORARG2] = D3DTA_CURRENT;
  }
  draw.generation = d3d8raster::NextGeneration();
  const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFF8040u, 0, 0, 0, 0},
                          {kWidth, 0, 0.5f, 1, 0xFF40FF80u, 4, 0, 2, 0},
                          {kWidth, kHeight, 0.5f, 1, 0xFF8040FFu, 4, 3, 2, 1.5f},
                          {0, kHeight, 0.5f, 1, 0xFFFFFFFFu, 0, 3, 0, 1.5f}};
  for (auto _ : state) {
    d3d8raster::Draw(draw, target, D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex), kFvf);
    benchmark::DoNotOptimize(pixels.data());
  }
  draw.pixelShader = nullptr;
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["per_pixel"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Shader(benchmark::State& state) { Draw(state, true, false); }
void BM_Cascade(benchmark::State& state) { Draw(state, false, false); }
void BM_ShaderFiltered(benchmark::State& state) { Draw(state, true, true); }
void BM_CascadeFiltered(benchmark::State& state) { Draw(state, false, true); }

BENCHMARK(BM_Shader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cascade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShaderFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeFiltered)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--sse2") == 0) d3d8raster::detail::SetAvx2Allowed(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
