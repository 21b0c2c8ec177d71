// Vertex-shader speed on the software device, single-threaded:
//   static_light - the interpreter over the (STATIC, LIGHT, UV, FOG_NONE) program, vertices/s
//   longest      - the longest generated program (MORPH_SKIN, HEMISPHERE, TOON_REFLECT, RANGE)
//   lit_frame    - a 640 x 480 frame of a lit 10,000-triangle mesh: every triangle's three
//                  vertices through the STATIC/LIGHT program (as an indexed draw gathers them),
//                  then clipping and rasterization
// The goal: 2 million vertices a second for the STATIC program.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/scene/shader.h"
#include "platform/d3d8/raster.h"
#include "platform/d3d8/vshader.h"
#include "platform/d3dx8.h"

namespace {

// What the measured loops need for one combination of fragments: the decoded program to run, the
// layout its inputs are read with, and the bytes from one vertex to the next. Compile fills it
// before timing starts, so assembling is left out of the figures.
struct Compiled {
  d3d8vs::Program program;
  d3d8vs::Declaration declaration;
  // Stays 0 when assembling fails, since Compile then returns before it reads the declaration.
  UINT stride = 0;
};

// Joins the four fragments' text in the order transform, color, texture, fog, assembles it as one
// program and decodes the result for the interpreter.
Compiled Compile(uint32_t transform, uint32_t color, uint32_t texture, uint32_t fog) {
  const std::string text = std::string(vorn_shader::TransformFragment(transform)) +
                           vorn_shader::ColorFragment(color) +
                           vorn_shader::TextureFragment(texture) + vorn_shader::FogFragment(fog);
  Compiled c;
  LPD3DXBUFFER code = nullptr;
  if (FAILED(D3DXAssembleShader(text.data(), static_cast<UINT>(text.size()), 0, nullptr, &code,
                                nullptr)))
    return c;
  d3d8vs::DecodeProgram(static_cast<const DWORD*>(code->GetBufferPointer()), D3DVS_VERSION(1, 1),
                        &c.program);
  // Released only after decoding, which reads the tokens straight from this buffer.
  code->Release();
  VornShaderDesc desc{transform, color, texture, fog, 0};
  VornVertexShader probe;
  // The layout is asked of the engine's shader class for the same four choices, so the vertices
  // built from it follow what the engine declares for this combination.
  d3d8vs::ParseDeclaration(reinterpret_cast<const DWORD*>(probe.GetDeclaration(&desc)),
                           &c.declaration);
  c.stride = c.declaration.size;
  return c;
}

// Constants of a plausible frame: c0, lights, material, an identity-like transform.
std::vector<float> Constants() {
  // 96 registers of four floats in one flat array; register r starts at r * 4, so c26 begins at
  // float 104.
  std::vector<float> c(96 * 4, 0.0f);
  auto set = [&](int r, float x, float y, float z, float w) {
    c[r * 4] = x, c[r * 4 + 1] = y, c[r * 4 + 2] = z, c[r * 4 + 3] = w;
  };
  set(0, 0.5f, -0.5f, 1.0f, 765.01f);
  set(2, 0, 0, -5, 0.1f);
  set(3, 0, 0, -1, 0);
  set(4, 0, 1, 0, 0);
  set(7, 0.8f, 0.8f, 0.8f, 1);
  set(8, 0.2f, 0.2f, 0.3f, 1);
  set(11, 1, 1, 1, 1);
  set(13, 1, 0, 0, 0), set(14, 0, 1, 0, 0), set(15, 0, 0, 1, 0);
  set(16, 1, 0, 0, 0), set(17, 0, 1, 0, 0), set(18, 0, 0, 1, 0), set(19, 0, 0, 0, 1);
  set(20, 1, 0, 0, 0), set(21, 0, 1, 0, 0), set(22, 0, 0, 0.5f, 0), set(23, 0, 0, 0, 1);
  // Twenty-three matrices of three rows each, all identity, from c26 on. The last (b = 22) takes
  // c92 to c94, still inside the 96 registers; one more would run past the end.
  for (int b = 0; b < 23; ++b)
    set(26 + 3 * b, 1, 0, 0, 0), set(27 + 3 * b, 0, 1, 0, 0), set(28 + 3 * b, 0, 0, 1, 0);
  return c;
}

// n vertices of the declaration's layout: a grid `columns` wide over -1..1, facing the viewer.
std::vector<uint8_t> Vertices(const Compiled& c, int n, int columns = 100) {
  // Zero-filled, so an element of a type not handled below reads as zeros.
  std::vector<uint8_t> bytes(static_cast<size_t>(n) * c.stride, 0);
  for (int i = 0; i < n; ++i) {
    uint8_t* v = bytes.data() + static_cast<size_t>(i) * c.stride;
    for (const auto& e : c.declaration.elements) {
      if (e.type == D3DVSDT_FLOAT3) {
        const float step = 2.0f / (columns - 1);
        // With 101 columns the step is 0.02: vertex 5150, the last of 101 x 51, has column 100 and
        // row 50, giving x = 1 and y = 50 * 0.02 * 2 - 1 = 1. Rows are twice as far apart as
        // columns, so 51 of them span the height.
        const float f[3] = {(i % columns) * step - 1, (i / columns % columns) * step * 2 - 1, 0.6f};
        std::memcpy(v + e.offset, f, sizeof f);
      } else if (e.type == D3DVSDT_D3DCOLOR) {
        // Register 5 gets the small distinct bytes 0 to 3, every other color element one opaque
        // color.
        const uint32_t color = e.reg == 5 ? 0x00010203u : 0xFFC08040u;
        std::memcpy(v + e.offset, &color, 4);
      } else if (e.type == D3DVSDT_FLOAT2) {
        const float uv[2] = {0.25f, 0.5f};
        std::memcpy(v + e.offset, uv, sizeof uv);
      }
    }
  }
  return bytes;
}

void RunProgram(benchmark::State& state, const Compiled& c) {
  const std::vector<float> constants = Constants();
  // Views the flat array as rows of four, the form Run takes; the vector must outlive this
  // pointer.
  const auto* k = reinterpret_cast<const float(*)[4]>(constants.data());
  constexpr int kBatch = 4096;
  const std::vector<uint8_t> vertices = Vertices(c, kBatch);
  float inputs[d3d8vs::kInputCount][4];
  d3d8vs::Outputs out;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      d3d8vs::LoadInputs(c.declaration, vertices.data() + static_cast<size_t>(i) * c.stride,
                         inputs);
      d3d8vs::Run(c.program, k, 96, inputs, &out);
    }
    benchmark::DoNotOptimize(out);
  }
  // Counts vertices, 4096 to an iteration, so the reported items per second are vertices per
  // second.
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_static_light(benchmark::State& state) {
  RunProgram(state, Compile(VS_TRANSFORM_STATIC, VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE));
}
BENCHMARK(BM_static_light);

void BM_longest(benchmark::State& state) {
  RunProgram(state, Compile(VS_TRANSFORM_MORPH_SKIN, VS_COLOR_HEMISPHERE, VS_TEXTURE_TOON_REFLECT,
                            VS_FOG_RANGE));
}
BENCHMARK(BM_longest);

void BM_lit_frame(benchmark::State& state) {
  const Compiled c = Compile(VS_TRANSFORM_STATIC, VS_COLOR_LIGHT, VS_TEXTURE_UV, VS_FOG_NONE);
  const std::vector<float> constants = Constants();
  const auto* k = reinterpret_cast<const float(*)[4]>(constants.data());
  // A 101 x 51 grid of vertices: 100 x 50 quads, 10,000 triangles over the whole screen.
  const std::vector<uint8_t> grid = Vertices(c, 101 * 51, 101);
  std::vector<int> indices;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 100; ++x) {
      // The quad's corners: a and b on one row, d and e on the next. The last quad (x = 99, y =
      // 49) gives 5048, 5049, 5149 and 5150, the final vertex of the grid.
      const int a = y * 101 + x, b = a + 1, d = a + 101, e = d + 1;
      indices.insert(indices.end(), {a, b, d, b, e, d});
    }
  std::vector<uint8_t> pixels(640 * 480 * 4);
  d3d8raster::Target target{pixels.data(), 640 * 4, 640, 480, D3DFMT_X8R8G8B8};
  static d3d8raster::DrawState draw;
  d3d8raster::DefaultDrawState(&draw, 640, 480, false);
  // With culling off both windings are drawn, so no triangle is dropped for its facing.
  draw.render[D3DRS_CULLMODE] = D3DCULL_NONE;
  // One entry per index, not per grid vertex, and allocated outside the timed loop.
  std::vector<d3d8raster::ShadedVertex> shaded(indices.size());
  float inputs[d3d8vs::kInputCount][4];
  d3d8vs::Outputs out;
  for (auto _ : state) {
    // Nothing is reused between triangles: a shared corner is run again for each index, 30,000
    // program runs for 5,151 vertices.
    for (size_t i = 0; i < indices.size(); ++i) {
      d3d8vs::LoadInputs(c.declaration, grid.data() + static_cast<size_t>(indices[i]) * c.stride,
                         inputs);
      d3d8vs::Run(c.program, k, 96, inputs, &out);
      d3d8vs::ToShaded(out, &shaded[i]);
    }
    // The triangle count must stay a third of the index count, here 30,000 / 3.
    d3d8raster::DrawShaded(draw, target, D3DPT_TRIANGLELIST, 10000, shaded.data());
    benchmark::DoNotOptimize(pixels.data());
  }
  // One item is a whole frame here, unlike RunProgram, so items per second are frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_lit_frame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
