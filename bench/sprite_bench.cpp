// The sprite batch against drawing one by one: 10,000 16x16 alpha-blended sprites a frame from
// one texture, queued into one batch and flushed with a single draw, beside the same sprites
// drawn one at a time with VornTexture::Draw; and the queueing alone, whose time per sprite is
// the batch's own cost. Headless software device, 640x480 X8R8G8B8, single-threaded.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/app_state.h"
#include "engine/graphics/effect.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "engine/sprite/sprite.h"
#include "platform/testing.h"
#include "platform/win32.h"

namespace {

// This count sizes the batch, the rectangle and colour lists and the per-sprite counters alike, so
// a change here keeps the three benchmarks comparable.
constexpr int kSprites = 10000;

struct Scene {
  VornTexture* texture = nullptr;
  VornSprite* batch = nullptr;
  std::vector<RECT> dest;
  std::vector<uint32_t> colour;
};

// The scene is built by the first call and shared by all three benchmarks. Each fetches it before
// its timing loop, so setup stays out of the figures and the sprites are the same for each.
Scene& TheScene() {
  static Scene scene = [] {
    Scene s;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::testing::SetDesktopMode({1024, 768, 60, D3DFMT_X8R8G8B8});
    VornApp::SetScreenSize(640, 480);
    VornApp::SetWindowMode(1);
    VornGraphics::SetUse32BitTexture();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "spritebench";
    RegisterClassA(&wc);
    vorn_app::S().window = CreateWindowExA(0, "spritebench", "spritebench", WS_POPUP, 0, 0, 640,
                                           480, nullptr, nullptr, nullptr, nullptr);
    // Every later step needs the device, so a failed start ends the process instead of timing
    // nothing.
    if (!VornGraphics::Initialize()) std::abort();
    VornTexture::Initialize();
    VornEffect::Initialize();
    VornSprite::Initialize();
    VornGraphics::SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    s.texture = CreateTexture(64, 64, 1, nullptr);
    void* bits = nullptr;
    int32_t pitch = 0;
    s.texture->Lock(&bits, &pitch);
    // The fixed seed makes the texels, positions and colours the same on every run.
    std::mt19937 rng(7);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // The low 24 bits are random colour and the top byte is an alpha ramp that wraps at 256.
        // Inside the cell that kSource cuts out it runs from 16 * 4 + 16 * 2 = 96 to 31 * 4 + 31 *
        // 2 = 186, so each drawn texel is partly transparent.
        const uint32_t c = (rng() & 0xFFFFFF) | ((x * 4 + y * 2) & 0xFF) << 24;
        // Rows are stepped by the pitch that Lock reports, which may be more than the 64 * 4 = 256
        // bytes of texels in a row.
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * 4, &c, 4);
      }
    s.texture->Unlock();
    s.texture->Update();
    s.batch = CreateSprite(kSprites, 1, kVornBlendNormal, nullptr);
    s.batch->SetTexture(s.texture, 0);
    for (int i = 0; i < kSprites; ++i) {
      // The limits are 640 - 16 and 480 - 16. The largest x is 623, whose right edge is 639, so
      // each sprite lies wholly on the screen.
      const LONG x = static_cast<LONG>(rng() % 624), y = static_cast<LONG>(rng() % 464);
      s.dest.push_back(RECT{x, y, x + 16, y + 16});
      s.colour.push_back(0xFF000000u | (rng() & 0xFFFFFF));
    }
    return s;
  }();
  return scene;
}

// The source cell is 16x16 like the destination rectangles, so the sprites are drawn without
// scaling.
const RECT kSource{16, 16, 32, 32};

// The reset comes first so that each pass queues its kSprites squares into an emptied batch;
// without it they would pile up on those of the pass before.
void Queue(Scene& s) {
  s.batch->ResetBuffer();
  for (int i = 0; i < kSprites; ++i)
    s.batch->DrawSquare(&s.dest[i], 0.0f, &kSource, s.colour[i], 1);
}

void BM_BatchFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    VornGraphics::BeginScene();
    Queue(s);
    s.batch->Rendering();
    VornGraphics::EndScene();
  }
  // The rate flag divides the sprite total by the measured time and the invert flag turns that
  // into time per sprite: 100 frames are 1,000,000 sprites, and over 2 s that gives 2 microseconds
  // each.
  state.counters["per_sprite"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_OneByOneFrame(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    VornGraphics::BeginScene();
    for (int i = 0; i < kSprites; ++i)
      s.texture->Draw(&s.dest[i], 0.0f, &kSource, s.colour[i], kVornBlendNormal);
    VornGraphics::EndScene();
  }
  state.counters["per_sprite"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_QueueOnly(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) Queue(s);
  state.counters["per_sprite"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSprites,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BatchFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneByOneFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueueOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
