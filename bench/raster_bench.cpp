// Frame workloads of the game through the device's software rasterizer (the entry point that
// DrawPrimitiveUP hands its draws to, with the engine's 2D state: linear filtering, stage 0
// modulating texture and diffuse, texel offset 0.5, screen offset -0.5) and through SDL2's own
// software renderer on a 640x480 ARGB8888 surface, and also through the same-work kernels of
// raster_bench_kernel.h. After the runs a table gives the times per frame, ours / SDL's and
// ours / the kernel's, and how far the kernel's picture is from ours (it must stay within its
// stated tolerance); for the turned sprites also the time a pixel. Single-threaded throughout.
//   bullets  - clear, three full-screen alpha-blended layers, 2,000 colour-modulated
//              alpha-blended 16x16 sprites from one sheet
//   rotated  - 1,000 rotated 32x32 alpha-blended sprites
//   additive - 2,000 additive (source alpha, one) 32x32 sprites
//   zoomed   - 300 colour-modulated alpha-blended 16x16 sprites drawn 64x64
//   tiny     - 20,000 colour-modulated alpha-blended 1x1 sprites: the fixed cost of a draw
//              (the table adds microseconds per draw)
// Each also into an X8R8G8B8 target, the game's back buffer, and an R5G6B5 one (ours only; the
// SDL column repeats its ARGB time).
// "layers" and "sprites" are the two halves of "bullets". --sse2 keeps our device on its SSE2
// kernels, as on a processor without AVX2.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/d3d8/raster.h"
#include "platform/d3d8/span.h"
#include "platform/d3d8/texel_blocks.h"
#include "raster_bench_kernel.h"

namespace {

constexpr int kW = 640, kH = 480;

struct TexVertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct Image {
  int w = 0, h = 0;  // none for a workload without full-screen layers
  std::vector<uint32_t> argb;
};

// Deterministic pictures with varied alpha.
Image MakeImage(int w, int h, uint32_t seed, bool soft) {
  Image im{w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h)};
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t noise = rng();
      const uint32_t a =
          soft ? (x * 3 + y * 5 + (noise & 31)) & 0xff : ((x % 16 + y % 16) * 8) & 0xff;
      im.argb[static_cast<size_t>(y) * w + x] = (a << 24) | (noise & 0xffffff);
    }
  return im;
}

struct Sprite {
  float x, y;
  int frame;
  uint32_t color;
  double angle;
};

struct Workload {
  std::string name;
  Image layer;  // full-screen layers (bullets only)
  Image sheet;  // sprite sheet of 16 frames in a row of cells of `cell` pixels
  int cell = 16, size = 16;
  int layers = 0;
  bool additive = false, rotated = false;
  std::vector<Sprite> sprites;
};

Workload MakeWorkload(const std::string& name) {
  Workload w;
  w.name = name;
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> px(-8.0f, kW - 8.0f), py(-8.0f, kH - 8.0f);
  int count = 0;
  if (name == "bullets" || name == "layers" || name == "sprites") {
    if (name != "sprites") {
      w.layer = MakeImage(kW, kH, 1, true);
      w.layers = 3;
    }
    count = name == "layers" ? 0 : 2000;
  } else if (name == "zoomed") {
    w.size = 64;
    count = 300;
  } else if (name == "tiny") {
    w.size = 1;
    count = 20000;
  } else if (name == "rotated") {
    w.cell = w.size = 32;
    w.rotated = true;
    count = 1000;
  } else {
    w.cell = w.size = 32;
    w.additive = true;
    count = 2000;
  }
  w.sheet = MakeImage(w.cell * 16, w.cell, 2, false);
  for (int i = 0; i < count; ++i) {
    Sprite s;
    s.x = std::floor(px(rng));
    s.y = std::floor(py(rng));
    s.frame = static_cast<int>(rng() % 16);
    s.color = 0x80000000u | (rng() & 0x7fffffffu);
    s.angle = (rng() % 3600) * 3.14159265358979 / 1800.0;
    w.sprites.push_back(s);
  }
  return w;
}

// The engine's corners of a destination (l, t, r, b) turned by angle about its centre, in the
// device's pixel space (screen offset -0.5), clockwise from the top left.
void Corners(float l, float t, float r, float b, double angle, float out[4][2]) {
  const float xy[4][2] = {
      {l - 0.5f, t - 0.5f}, {r - 0.5f, t - 0.5f}, {r - 0.5f, b - 0.5f}, {l - 0.5f, b - 0.5f}};
  const float cx = (l + r) * 0.5f, cy = (t + b) * 0.5f;
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  for (int i = 0; i < 4; ++i) {
    out[i][0] = xy[i][0];
    out[i][1] = xy[i][1];
    if (angle == 0.0) continue;
    const float dx = xy[i][0] - cx, dy = xy[i][1] - cy;
    out[i][0] = cx + dx * c - dy * s;
    out[i][1] = cy + dx * s + dy * c;
  }
}

// ---- our rasterizer ----

struct OurScene {
  const Workload& w;
  D3DFORMAT format;
  std::vector<BYTE> target, layerBits, sheetBits;
  d3d8raster::Target rt;
  d3d8raster::Texture layer, sheet;
  // As the device keeps them for a texture: the sheet's texels never change.
  uint64_t sheetChanges = 0;
  d3d8raster::TexelBlocks sheetBlocks{&sheetChanges};
  d3d8raster::DrawState state;

  OurScene(const Workload& work, D3DFORMAT fmt) : w(work), format(fmt) {
    rt.width = kW;
    rt.height = kH;
    rt.format = fmt;
    rt.pitch = kW * d3d8raster::BytesPerPixel(fmt);
    target.assign(static_cast<size_t>(rt.pitch) * kH, 0);
    rt.bits = target.data();
    layer = Upload(w.layer, &layerBits);
    sheet = Upload(w.sheet, &sheetBits);
    sheet.blocks = &sheetBlocks;
    d3d8raster::DefaultDrawState(&state, kW, kH, false);
    DWORD* rs = state.render;
    rs[D3DRS_CULLMODE] = D3DCULL_NONE;
    rs[D3DRS_LIGHTING] = FALSE;
    rs[D3DRS_ALPHABLENDENABLE] = TRUE;
    for (DWORD s = 0; s < 4; ++s) {
      DWORD* ts = state.stage[s];
      ts[D3DTSS_COLOROP] = ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
      ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = ts[D3DTSS_MIPFILTER] = D3DTEXF_LINEAR;
    }
  }

  static d3d8raster::Texture Upload(const Image& im, std::vector<BYTE>* bits) {
    d3d8raster::Texture t;
    if (im.argb.empty()) return t;
    bits->assign(im.argb.size() * 4, 0);
    std::memcpy(bits->data(), im.argb.data(), bits->size());
    t.bits = bits->data();
    t.width = im.w;
    t.height = im.h;
    t.pitch = im.w * 4;
    t.format = D3DFMT_A8R8G8B8;
    return t;
  }

  // The engine's textured quad: source (sl, st, sr, sb) into destination (l, t, r, b).
  void Draw(const d3d8raster::Texture& tex, float l, float t, float r, float b, int sl, int st,
            int sr, int sb, uint32_t color, double angle, DWORD src, DWORD dst) {
    const float iw = 1.0f / static_cast<float>(tex.width),
                ih = 1.0f / static_cast<float>(tex.height);
    const float u0 = (sl + 0.5f) * iw, u1 = (sr - 0.5f) * iw, v0 = (st + 0.5f) * ih,
                v1 = (sb - 0.5f) * ih;
    float at[4][2];
    Corners(l, t, r, b, angle, at);
    TexVertex q[4] = {{at[0][0], at[0][1], 0, 1, color, u0, v0},
                      {at[1][0], at[1][1], 0, 1, color, u1, v0},
                      {at[2][0], at[2][1], 0, 1, color, u1, v1},
                      {at[3][0], at[3][1], 0, 1, color, u0, v1}};
    // As the device does: a new generation only when a state really changes.
    const d3d8raster::Texture& was = state.textures[0];
    if (was.bits != tex.bits || was.width != tex.width || was.height != tex.height ||
        state.render[D3DRS_SRCBLEND] != src || state.render[D3DRS_DESTBLEND] != dst ||
        state.generation == 0) {
      state.textures[0] = tex;
      state.render[D3DRS_SRCBLEND] = src;
      state.render[D3DRS_DESTBLEND] = dst;
      state.generation = d3d8raster::NextGeneration();
    }
    d3d8raster::Draw(state, rt, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), kFvf);
  }

  void Frame() {
    d3d8raster::Fill(rt, RECT{0, 0, kW, kH}, 0xff102030);
    for (int i = 0; i < w.layers; ++i)
      Draw(layer, 0, 0, kW, kH, 0, 0, kW, kH, 0xffffffff, 0, D3DBLEND_SRCALPHA,
           D3DBLEND_INVSRCALPHA);
    const DWORD dst = w.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA;
    for (const Sprite& s : w.sprites)
      Draw(sheet, s.x, s.y, s.x + w.size, s.y + w.size, s.frame * w.cell, 0, (s.frame + 1) * w.cell,
           w.cell, s.color, w.rotated ? s.angle : 0.0, D3DBLEND_SRCALPHA, dst);
  }
};

// ---- SDL2's software renderer ----

struct SdlScene {
  const Workload& w;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* layer = nullptr;
  SDL_Texture* sheet = nullptr;

  explicit SdlScene(const Workload& work) : w(work) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    layer = Upload(w.layer);
    sheet = Upload(w.sheet);
    SDL_SetTextureBlendMode(sheet, w.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
  }
  ~SdlScene() {
    if (layer) SDL_DestroyTexture(layer);
    if (sheet) SDL_DestroyTexture(sheet);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Texture* Upload(const Image& im) {
    if (im.argb.empty()) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, im.w, im.h);
    SDL_UpdateTexture(t, nullptr, im.argb.data(), im.w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }
  void Frame() {
    SDL_SetRenderDrawColor(renderer, 0x10, 0x20, 0x30, 0xff);
    SDL_RenderClear(renderer);
    for (int i = 0; i < w.layers; ++i) SDL_RenderCopy(renderer, layer, nullptr, nullptr);
    for (const Sprite& s : w.sprites) {
      const SDL_Rect src{s.frame * w.cell, 0, w.cell, w.cell};
      const SDL_Rect dst{static_cast<int>(s.x), static_cast<int>(s.y), w.size, w.size};
      SDL_SetTextureColorMod(sheet, (s.color >> 16) & 0xff, (s.color >> 8) & 0xff, s.color & 0xff);
      SDL_SetTextureAlphaMod(sheet, s.color >> 24);
      if (w.rotated)
        SDL_RenderCopyEx(renderer, sheet, &src, &dst, s.angle * 180.0 / 3.14159265358979, nullptr,
                         SDL_FLIP_NONE);
      else
        SDL_RenderCopy(renderer, sheet, &src, &dst);
    }
    SDL_RenderFlush(renderer);
  }
};

// ---- the same-work kernel ----

struct KernelScene {
  const Workload& w;
  std::vector<uint32_t> target, layer, sheet;  // textures with a spare texel at the end

  explicit KernelScene(const Workload& work)
      : w(work),
        target(static_cast<size_t>(kW) * kH),
        layer(Padded(work.layer)),
        sheet(Padded(work.sheet)) {}
  // The vertical pass reads whole steps of eight texels: a row of slack after the last.
  static std::vector<uint32_t> Padded(const Image& im) {
    std::vector<uint32_t> v(im.argb);
    v.resize(v.size() + static_cast<size_t>(im.w) + 16, 0);
    return v;
  }
  void Frame() {
    std::fill(target.begin(), target.end(), 0xff102030u);
    const bench_kernel::Surface32 dst{target.data(), kW, kW, kH};
    const bench_kernel::Texture32 lt{layer.data(), w.layer.w, w.layer.w, w.layer.h};
    const bench_kernel::Texture32 st{sheet.data(), w.sheet.w, w.sheet.w, w.sheet.h};
    for (int i = 0; i < w.layers; ++i)
      bench_kernel::DrawQuad(dst, lt, 0, 0, kW, kH, 0, 0, kW, kH, 0xffffffffu, false);
    pixels = 0;
    // The turned quads read the sheet laid out in blocks, made again every frame so that the
    // frame's time holds its cost.
    if (w.rotated) bench_kernel::MakeTexelBlocks(st, &blocks);
    for (const Sprite& s : w.sprites) {
      if (w.rotated) {
        float at[4][2];
        Corners(s.x, s.y, s.x + w.size, s.y + w.size, s.angle, at);
        pixels += bench_kernel::DrawTurnedQuad(dst, blocks, at, s.frame * w.cell, 0,
                                               (s.frame + 1) * w.cell, w.cell, s.color, w.additive);
      } else {
        bench_kernel::DrawQuad(dst, st, static_cast<int>(s.x), static_cast<int>(s.y), w.size,
                               w.size, s.frame * w.cell, 0, (s.frame + 1) * w.cell, w.cell, s.color,
                               w.additive);
      }
    }
  }
  bench_kernel::TexelBlocks blocks;
  int64_t pixels = 0;  // the turned sprites' pixels of the last frame
};

// The pixels the turned sprites of a workload cover a frame (the kernel covers the device's).
int64_t TurnedPixels(const Workload& w) {
  KernelScene kernel(w);
  kernel.Frame();
  return kernel.pixels;
}

// Largest channel difference between a frame of ours (ARGB) and the kernel's.
int KernelDistance(const Workload& w) {
  OurScene ours(w, D3DFMT_A8R8G8B8);
  KernelScene kernel(w);
  ours.Frame();
  kernel.Frame();
  int worst = 0;
  for (size_t i = 0; i < kernel.target.size(); ++i) {
    uint32_t a, b = kernel.target[i];
    std::memcpy(&a, ours.target.data() + 4 * i, 4);
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                       static_cast<int>((b >> shift) & 255)));
  }
  return worst;
}

const Workload& GetWorkload(const std::string& name) {
  static std::map<std::string, Workload> cache;
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, MakeWorkload(name)).first;
  return it->second;
}

void BM_Ours(benchmark::State& st, std::string name, D3DFORMAT format) {
  OurScene scene(GetWorkload(name), format);
  for (auto _ : st) {
    scene.Frame();
    benchmark::DoNotOptimize(scene.target.data());
  }
}

void BM_Kernel(benchmark::State& st, std::string name) {
  KernelScene scene(GetWorkload(name));
  for (auto _ : st) {
    scene.Frame();
    benchmark::DoNotOptimize(scene.target.data());
  }
}

void BM_Sdl(benchmark::State& st, std::string name) {
  SdlScene scene(GetWorkload(name));
  for (auto _ : st) {
    scene.Frame();
    benchmark::DoNotOptimize(scene.surface->pixels);
  }
}

// Keeps each benchmark's CPU time per frame (ms) for the closing table: the median when the
// runs are repeated (--benchmark_repetitions), else the single run.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.str();
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        medians_[name] = r.GetAdjustedCPUTime();  // in the benchmark's unit, ms
      else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        ms[name] = r.cpu_accumulated_time / static_cast<double>(r.iterations) * 1e3;
    }
    for (const auto& [name, median] : medians_) ms[name] = median;
    ConsoleReporter::ReportRuns(runs);
  }

 private:
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  const char* names[] = {"bullets", "rotated", "additive", "layers", "sprites", "zoomed", "tiny"};
  const bool avx2 = __builtin_cpu_supports("avx2");
  for (const char* n : names) {
    benchmark::RegisterBenchmark((std::string("ours/") + n + "/argb").c_str(), BM_Ours, n,
                                 D3DFMT_A8R8G8B8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ours/") + n + "/xrgb").c_str(), BM_Ours, n,
                                 D3DFMT_X8R8G8B8)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ours/") + n + "/r5g6b5").c_str(), BM_Ours, n,
                                 D3DFMT_R5G6B5)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("sdl/") + n).c_str(), BM_Sdl, n)
        ->Unit(benchmark::kMillisecond);
    if (avx2)
      benchmark::RegisterBenchmark((std::string("kernel/") + n).c_str(), BM_Kernel, n)
          ->Unit(benchmark::kMillisecond);
  }
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--sse2") == 0) d3d8raster::detail::SetAvx2Allowed(false);
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-18s %9s %9s %9s %9s %9s %7s\n", "workload", "ours ms", "SDL2 ms", "kernel ms",
              "ours/SDL", "ours/kern", "diff");
  for (const char* n : names) {
    for (const char* fmt : {"argb", "xrgb", "r5g6b5"}) {
      const std::string ours = std::string("ours/") + n + "/" + fmt, sdl = std::string("sdl/") + n;
      const std::string kernel = std::string("kernel/") + n;
      if (!reporter.ms.count(ours) || !reporter.ms.count(sdl)) continue;
      const double a = reporter.ms[ours], b = reporter.ms[sdl];
      std::printf("%-18s %9.3f %9.3f", (std::string(n) + " " + fmt).c_str(), a, b);
      // The kernel draws A8R8G8B8 only: its columns stay empty on the other rows.
      if (reporter.ms.count(kernel) && std::strcmp(fmt, "argb") == 0) {
        const int diff = KernelDistance(GetWorkload(n));
        std::printf(
            " %9.3f %9.3f %9.3f %4d%s\n", reporter.ms[kernel], a / b, a / reporter.ms[kernel], diff,
            diff > bench_kernel::kKernelTolerance ? " (beyond the kernel's tolerance)" : "");
      } else {
        std::printf(" %9s %9.3f %9s %7s\n", "-", a / b, "-", "-");
      }
    }
    if (GetWorkload(n).rotated && avx2 && reporter.ms.count(std::string("ours/") + n + "/argb")) {
      // Per pixel of the turned sprites (the clear's share left in).
      const double pixels = static_cast<double>(TurnedPixels(GetWorkload(n)));
      std::printf("%-18s", n);
      for (const char* fmt : {"argb", "xrgb", "r5g6b5"}) {
        const std::string ours = std::string("ours/") + n + "/" + fmt;
        if (reporter.ms.count(ours)) std::printf(" %s %.2f", fmt, reporter.ms[ours] * 1e6 / pixels);
      }
      if (reporter.ms.count(std::string("kernel/") + n))
        std::printf(" kernel %.2f", reporter.ms[std::string("kernel/") + n] * 1e6 / pixels);
      std::printf(" ns a pixel (%.0f pixels a frame)\n", pixels);
    }
    if (std::strcmp(n, "tiny") == 0 && reporter.ms.count("ours/tiny/argb"))
      std::printf("%-18s %9.3f us per draw (ARGB, %zu draws a frame)\n", "tiny",
                  reporter.ms["ours/tiny/argb"] * 1000.0 /
                      static_cast<double>(GetWorkload("tiny").sprites.size()),
                  GetWorkload("tiny").sprites.size());
  }
  std::printf("kernel tolerance: %d per channel\n", bench_kernel::kKernelTolerance);
  benchmark::Shutdown();
  return 0;
}
