// What the rasterizer keeps from one draw to the next: the compiled pipeline (kept until a
// state that selects it changes) and the texel tables of rectangle axes (kept per texture size,
// address mode, filter and mapping). A kept plan or table must never show in the pixels: each
// draw here is compared with the same draw made from nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>

#include "platform/d3d8/raster_internal.h"
#include "platform/d3d8/span.h"
#include "raster_fixture.h"

// Heap allocations of this thread, for the test that draws allocate nothing once warm.
namespace {
thread_local uint64_t gAllocations = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The compiler cannot see that every operator new of the program is the one above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace raster_test {
namespace {

constexpr int kW = 40, kH = 32;

std::vector<D3DCOLOR> RandomTexels(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<D3DCOLOR> v(static_cast<size_t>(n));
  for (D3DCOLOR& c : v) c = static_cast<D3DCOLOR>(rng());
  return v;
}

// Draws a quad (fan) into a surface filled with a fixed pattern.
void DrawQuad(const d3d8raster::DrawState& st, Surface* s, const TexVertex q[4],
              DWORD fvf = kTexFvf) {
  if (fvf == kShapeFvf) {
    ShapeVertex sv[4];
    for (int i = 0; i < 4; ++i) sv[i] = {q[i].x, q[i].y, q[i].z, q[i].rhw, q[i].diffuse};
    d3d8raster::Draw(st, s->target, D3DPT_TRIANGLEFAN, 2, sv, sizeof(ShapeVertex), fvf);
    return;
  }
  d3d8raster::Draw(st, s->target, D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex), fvf);
}

Surface Patterned(D3DFORMAT format = D3DFMT_A8R8G8B8) {
  Surface s(kW, kH, format);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      d3d8raster::PackColor(format, 0x80000000u | (0x030507u * static_cast<uint32_t>(x + 3 * y)),
                            s.PixelAddress(x, y));
  return s;
}

// Forgets the kept pipeline by drawing something unrelated into a scratch target.
void Unsettle() {
  Surface scratch(2, 2, D3DFMT_X8R8G8B8);
  d3d8raster::DrawState st;
  d3d8raster::DefaultDrawState(&st, 2, 2, false);
  st.render[D3DRS_FILLMODE] = D3DFILL_POINT;
  TexVertex q[4];
  Quad(q, 0, 0, 1, 1, 0xFFFFFFFF);
  DrawQuad(st, &scratch, q);
}

struct Fixture {
  TextureData a{16, 16, D3DFMT_A8R8G8B8, RandomTexels(16 * 16, 1)};
  TextureData b{16, 16, D3DFMT_A8R8G8B8, RandomTexels(16 * 16, 2)};
  TextureData wide{32, 8, D3DFMT_X8R8G8B8, RandomTexels(32 * 8, 3)};
  d3d8raster::DrawState Base() const {
    auto st = EngineState(kW, kH);
    st.textures[0] = a.texture;
    st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
    return st;
  }
};

// Each change between two draws shows in the second draw exactly as if the pipeline had been
// compiled for it alone; changes to states that select nothing keep the compiled pipeline.
TEST(RasterReuse, AStateChangeBetweenTwoDrawsTakesEffect) {
  Fixture fx;
  struct Case {
    const char* name;
    std::function<void(d3d8raster::DrawState*)> change;
    bool recompiles;
    DWORD fvf = kTexFvf;
    bool visible = true;  // the change shows in the picture
  } cases[] = {
      {"blend factors", [](auto* s) { s->render[D3DRS_DESTBLEND] = D3DBLEND_ONE; }, true},
      {"blending off", [](auto* s) { s->render[D3DRS_ALPHABLENDENABLE] = FALSE; }, true},
      {"texture factor",
       [](auto* s) {
         s->render[D3DRS_TEXTUREFACTOR] = 0x80402010;
         s->stage[0][D3DTSS_COLORARG2] = D3DTA_TFACTOR;
       },
       true},
      {"only the texture factor", [](auto* s) { s->render[D3DRS_TEXTUREFACTOR] = 0x80402010; },
       true, kTexFvf, false},
      {"alpha test",
       [](auto* s) {
         s->render[D3DRS_ALPHATESTENABLE] = TRUE;
         s->render[D3DRS_ALPHAREF] = 0x80;
         s->render[D3DRS_ALPHAFUNC] = D3DCMP_GREATER;
       },
       true},
      {"colour operation", [](auto* s) { s->stage[0][D3DTSS_COLOROP] = D3DTOP_ADD; }, true},
      {"filter", [](auto* s) { s->stage[0][D3DTSS_MAGFILTER] = D3DTEXF_LINEAR; }, true},
      {"address mode", [](auto* s) { s->stage[0][D3DTSS_ADDRESSU] = D3DTADDRESS_MIRROR; }, true},
      {"another texture of the same size", [&fx](auto* s) { s->textures[0] = fx.b.texture; }, true},
      {"a texture of another size and format", [&fx](auto* s) { s->textures[0] = fx.wide.texture; },
       true},
      {"texture unbound", [](auto* s) { s->textures[0] = d3d8raster::Texture{}; }, true},
      {"second stage enabled",
       [](auto* s) {
         s->stage[1][D3DTSS_COLOROP] = D3DTOP_SELECTARG2;
         s->stage[1][D3DTSS_COLORARG2] = D3DTA_TFACTOR;
         s->render[D3DRS_TEXTUREFACTOR] = 0xFF00FF00;
       },
       true},
      {"viewport", [](auto* s) { s->viewport = D3DVIEWPORT8{4, 3, 20, 10, 0.0f, 1.0f}; }, true},
      {"cull mode", [](auto* s) { s->render[D3DRS_CULLMODE] = D3DCULL_CW; }, true},
      {"fill mode", [](auto* s) { s->render[D3DRS_FILLMODE] = D3DFILL_WIREFRAME; }, true},
      {"vertices without texture coordinates", [](auto*) {}, true, kShapeFvf},
      {"fog", [](auto* s) { s->render[D3DRS_FOGENABLE] = TRUE; }, true},
      // Nothing here is read by the pipeline: it stays.
      {"fog colour without fog", [](auto* s) { s->render[D3DRS_FOGSTART] = 0x3F000000; }, false,
       kTexFvf, false},
      {"disabled second stage's arguments",
       [](auto* s) { s->stage[1][D3DTSS_COLORARG1] = D3DTA_TFACTOR; }, false, kTexFvf, false},
      {"texture of a disabled stage", [&fx](auto* s) { s->textures[1] = fx.b.texture; }, false,
       kTexFvf, false},
  };
  TexVertex q[4];
  Quad(q, 2.5f, 1.5f, 30.5f, 25.5f, 0xC0FFA040, 0.1f, 0.05f, 1.3f, 0.9f);
  // Snapshots without a generation are compared; with one (as the device keeps them), each
  // change comes with a new generation.
  for (bool generations : {false, true})
    for (bool fast : {true, false}) {
      d3d8raster::detail::SetFastPaths(fast);
      for (const Case& c : cases) {
        auto base = fx.Base();
        auto changed = fx.Base();
        c.change(&changed);
        if (generations) {
          base.generation = d3d8raster::NextGeneration();
          changed.generation = d3d8raster::NextGeneration();
        }
        Surface unchanged = Patterned(), expected = Patterned();
        Unsettle();
        DrawQuad(base, &unchanged, q);
        Unsettle();
        DrawQuad(changed, &expected, q, c.fvf);

        Surface s = Patterned();
        DrawQuad(base, &s, q);
        const std::vector<BYTE> before = s.memory;
        const uint64_t compiles = d3d8raster::detail::PipelineCompiles();
        DrawQuad(changed, &s, q, c.fvf);
        const std::string what = std::string(c.name) + (fast ? ", fast" : ", general") +
                                 (generations ? ", generations" : "");
        EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, c.recompiles ? 1u : 0u)
            << what;
        // The second draw, over the first, as the lone draw of the changed state over the same.
        Surface lone = Patterned();
        lone.memory = before;
        lone.target.bits = lone.memory.data();
        Unsettle();
        DrawQuad(changed, &lone, q, c.fvf);
        EXPECT_TRUE(s.memory == lone.memory) << what;
        EXPECT_EQ(expected.memory != unchanged.memory, c.visible)
            << what << ": whether the change shows";
      }
    }
  d3d8raster::detail::SetFastPaths(true);
}

TEST(RasterReuse, TheSameStateKeepsThePlan) {
  Fixture fx;
  const auto st = fx.Base();
  Surface s = Patterned();
  TexVertex q[4];
  Quad(q, 0.5f, 0.5f, 16.5f, 16.5f, 0xFFFFFFFF);
  Unsettle();
  uint64_t compiles = d3d8raster::detail::PipelineCompiles();
  for (int i = 0; i < 5; ++i) DrawQuad(st, &s, q);
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, 1u) << "five draws, one plan";
  // A copy of the state (another snapshot with the same values) selects the same plan.
  const auto copy = st;
  compiles = d3d8raster::detail::PipelineCompiles();
  DrawQuad(copy, &s, q);
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, 0u);
  // Another surface is another target.
  Surface other = Patterned();
  DrawQuad(copy, &other, q);
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, 1u);

  // With generations: a new generation of the same values keeps the plan (and later draws of it
  // skip the comparison); switching the fast paths redoes it under the same generation.
  auto kept = st;
  kept.generation = d3d8raster::NextGeneration();
  compiles = d3d8raster::detail::PipelineCompiles();
  for (int i = 0; i < 3; ++i) DrawQuad(kept, &other, q);
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, 0u);
  kept.generation = d3d8raster::NextGeneration();
  DrawQuad(kept, &other, q);
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, 0u);
  d3d8raster::detail::SetFastPaths(false);
  DrawQuad(kept, &other, q);
  d3d8raster::detail::SetFastPaths(true);
  DrawQuad(kept, &other, q);
  EXPECT_EQ(d3d8raster::detail::PipelineCompiles() - compiles, 2u) << "off and on again";
}

// Rectangles of one kind share their axis tables; a table is never taken for a texture of
// another size, another address mode or filter, or another mapping. Every draw matches the
// general routine (point sampling: to the bit).
TEST(RasterReuse, AxisTablesAreSharedOnlyWhereTheyAreTheSame) {
  TextureData big(32, 32, D3DFMT_A8R8G8B8, RandomTexels(32 * 32, 4));
  TextureData small(16, 16, D3DFMT_A8R8G8B8, RandomTexels(16 * 16, 5));
  TextureData narrow(16, 32, D3DFMT_A8R8G8B8, RandomTexels(16 * 32, 6));
  struct Draw {
    const char* name;
    const d3d8raster::Texture* texture;
    float x, y;    // top left corner of a 12 x 10 quad
    float u0, u1;  // horizontal mapping (v runs 0.1 .. 0.6)
    DWORD addressU, filter;
    int reused;  // of its two tables (columns, rows), how many earlier draws made
  } draws[] = {
      {"first", &big.texture, 1.5f, 1.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP, D3DTEXF_POINT, 0},
      {"moved by whole pixels", &big.texture, 20.5f, 15.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP,
       D3DTEXF_POINT, 2},
      {"a smaller texture", &small.texture, 1.5f, 1.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP, D3DTEXF_POINT,
       0},
      {"as tall, narrower", &narrow.texture, 1.5f, 1.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP,
       D3DTEXF_POINT, 2},
      {"another mapping", &big.texture, 1.5f, 1.5f, 0.2f, 0.6f, D3DTADDRESS_WRAP, D3DTEXF_POINT, 1},
      {"moved by a sub-pixel step", &big.texture, 1.75f, 1.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP,
       D3DTEXF_POINT, 1},
      {"linear", &big.texture, 1.5f, 1.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 0},
      {"linear, moved", &big.texture, 25.5f, 3.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP, D3DTEXF_LINEAR, 2},
      {"outside, wrapped", &big.texture, 1.5f, 1.5f, -0.4f, 0.3f, D3DTADDRESS_WRAP, D3DTEXF_POINT,
       1},
      {"outside, clamped", &big.texture, 1.5f, 1.5f, -0.4f, 0.3f, D3DTADDRESS_CLAMP, D3DTEXF_POINT,
       1},
      {"partly off the target", &big.texture, -5.5f, 1.5f, 0.1f, 0.5f, D3DTADDRESS_WRAP,
       D3DTEXF_POINT, 1},
  };
  for (bool avx2 : {true, false}) {
    d3d8raster::detail::SetAvx2Allowed(avx2);
    for (const Draw& d : draws) {
      auto st = EngineState(kW, kH);
      st.textures[0] = *d.texture;
      st.stage[0][D3DTSS_ADDRESSU] = d.addressU;
      st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = d.filter;
      TexVertex q[4];
      Quad(q, d.x, d.y, d.x + 12, d.y + 10, 0xFFFFFFFF, d.u0, 0.1f, d.u1, 0.6f);
      const auto before = d3d8raster::detail::AxisTableStats();
      Surface fast = Patterned();
      DrawQuad(st, &fast, q);
      const auto after = d3d8raster::detail::AxisTableStats();
      d3d8raster::detail::SetFastPaths(false);
      Surface general = Patterned();
      DrawQuad(st, &general, q);
      d3d8raster::detail::SetFastPaths(true);
      const std::string what = std::string(d.name) + (avx2 ? ", avx2" : ", sse2");
      EXPECT_EQ(after.located + after.reused - before.located - before.reused, 2u)
          << what << ": a rectangle";
      // The second kernel pass finds every table of the first: both locate alike.
      EXPECT_EQ(after.reused - before.reused, avx2 ? static_cast<uint64_t>(d.reused) : 2u) << what;
      int worst = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          worst = std::max(worst, ChannelDistance(fast.At(x, y), general.At(x, y)));
      EXPECT_LE(worst, d.filter == D3DTEXF_POINT ? 0 : 2) << what;
    }
  }
  d3d8raster::detail::SetAvx2Allowed(true);
}

// Rectangles of one shape share their plane slopes, wherever they are drawn: a rectangle of
// another shape right after one (wider, taller, mirrored, turned round) must never draw with the
// slopes of the one before. Point sampling, so a wrong slope shows as a wrong texel.
TEST(RasterReuse, RectangleSlopesFollowEachShape) {
  TextureData tex(32, 32, D3DFMT_A8R8G8B8, RandomTexels(32 * 32, 8));
  struct Shape {
    const char* name;
    float l, t, r, b;
  } shapes[] = {
      {"12 x 10", 1.5f, 1.5f, 13.5f, 11.5f},
      {"the same, elsewhere", 20.5f, 17.5f, 32.5f, 27.5f},
      {"10 x 12", 3.5f, 2.5f, 13.5f, 14.5f},
      {"mirrored", 25.5f, 3.5f, 13.5f, 13.5f},
      {"upside down", 4.5f, 28.5f, 16.5f, 18.5f},
      {"12 x 10 again", 7.5f, 9.5f, 19.5f, 19.5f},
      {"sub-pixel corner", 2.25f, 3.75f, 14.25f, 13.75f},
  };
  for (bool avx2 : {true, false}) {
    d3d8raster::detail::SetAvx2Allowed(avx2);
    for (const Shape& sh : shapes) {
      auto st = EngineState(kW, kH);
      st.textures[0] = tex.texture;
      st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
      TexVertex q[4];
      Quad(q, sh.l, sh.t, sh.r, sh.b, 0xFFFFFFFF, 0.05f, 0.1f, 0.9f, 0.7f);
      Surface fast = Patterned();
      DrawQuad(st, &fast, q);
      d3d8raster::detail::SetFastPaths(false);
      Surface general = Patterned();
      DrawQuad(st, &general, q);
      d3d8raster::detail::SetFastPaths(true);
      int worst = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          worst = std::max(worst, ChannelDistance(fast.At(x, y), general.At(x, y)));
      EXPECT_EQ(worst, 0) << sh.name << (avx2 ? ", avx2" : ", sse2");
    }
  }
  d3d8raster::detail::SetAvx2Allowed(true);
}

// A quad drawn whole is kept, and its copies moved by whole pixels are drawn from what its setup
// found: a copy must draw exactly what the general routine draws, and anything that tells it
// apart from the kept one (a sub-pixel step, another mapping, a clipped copy, a state change, a
// table since filled for other quads) must take the full setup. Each kind of two-triangle draw
// (fan, strip, list) on one target, point and linear sampling, both kernel sets.
TEST(RasterReuse, CopiesOfAKeptQuadDrawAsTheGeneralRoutine) {
  TextureData tex(32, 32, D3DFMT_A8R8G8B8, RandomTexels(32 * 32, 9));
  TextureData other(32, 32, D3DFMT_A8R8G8B8, RandomTexels(32 * 32, 10));
  enum Change { kNone, kCorner, kTexels, kTexture, kCrowd };
  struct Step {
    const char* name;
    float x, y;  // top left corner of a 12 x 10 quad
    float u0, u1;
    DWORD color;
    Change change;
    bool again;  // drawn from the kept quad
  } steps[] = {
      {"first", 1.5f, 1.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, false},
      {"moved by whole pixels", 20.5f, 15.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, true},
      {"in another colour", 5.5f, 3.5f, 0.1f, 0.5f, 0x80C04020, kNone, true},
      {"one corner's colour differs", 6.5f, 3.5f, 0.1f, 0.5f, 0x80C04020, kCorner, false},
      {"moved by a sub-pixel step", 1.75f, 1.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, false},
      {"partly off the target", -5.5f, 1.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, false},
      {"wholly off the target", -12.5f, 1.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, true},
      {"wholly below it", 3.5f, 1000.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, true},
      {"wholly inside again", 3.5f, 20.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, true},
      {"mirrored", 3.5f, 20.5f, 0.5f, 0.1f, 0xFFFFFFFF, kNone, false},
      {"its texels rewritten in place", 9.5f, 9.5f, 0.1f, 0.5f, 0xFFFFFFFF, kTexels, true},
      {"after its tables went to others", 14.5f, 2.5f, 0.1f, 0.5f, 0xFFFFFFFF, kCrowd, false},
      {"and again", 14.5f, 12.5f, 0.1f, 0.5f, 0xFFFFFFFF, kNone, true},
      {"another texture bound", 9.5f, 9.5f, 0.1f, 0.5f, 0xFFFFFFFF, kTexture, false},
  };
  const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLEFAN, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLELIST};
  const Surface pattern = Patterned();
  for (bool avx2 : {true, false})
    for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)})
      for (D3DPRIMITIVETYPE type : types) {
        d3d8raster::detail::SetAvx2Allowed(avx2);
        auto st = EngineState(kW, kH);
        st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = filter;
        // The quad of a step in the layout of the primitive type.
        auto vertices = [&](const Step& s) {
          TexVertex q[4];
          Quad(q, s.x, s.y, s.x + 12, s.y + 10, s.color, s.u0, 0.1f, s.u1, 0.6f);
          if (s.change == kCorner) q[2].diffuse ^= 0x00010000;
          if (type == D3DPT_TRIANGLEFAN) return std::vector<TexVertex>(q, q + 4);
          if (type == D3DPT_TRIANGLESTRIP) return std::vector<TexVertex>{q[0], q[1], q[3], q[2]};
          return std::vector<TexVertex>{q[1], q[2], q[0], q[2], q[3], q[0]};
        };
        // Every step drawn on one target (so that the pipeline stays), each result kept.
        auto run = [&](Surface* target) {
          TextureData sheet = tex;
          sheet.texture.bits = sheet.memory.data();
          std::vector<std::vector<BYTE>> results;
          std::vector<uint64_t> again;
          for (const Step& s : steps) {
            st.textures[0] = s.change == kTexture ? other.texture : sheet.texture;
            if (s.change == kTexels)
              for (BYTE& b : sheet.memory) b = static_cast<BYTE>(b * 7 + 1);
            if (s.change == kCrowd)  // partly off the target: their tables are kept, they not
              for (int i = 0; i < 300; ++i) {
                const float u = 0.001f * static_cast<float>(i + 1);
                const std::vector<TexVertex> v =
                    vertices(Step{"", -4.5f, 20.5f, u, u + 0.4f, 0xFFFFFFFF, kNone, false});
                d3d8raster::Draw(st, target->target, type, 2, v.data(), sizeof(TexVertex), kTexFvf);
              }
            std::memcpy(target->memory.data(), pattern.memory.data(), target->memory.size());
            const uint64_t before = d3d8raster::detail::QuadsDrawnAgain();
            const std::vector<TexVertex> v = vertices(s);
            d3d8raster::Draw(st, target->target, type, 2, v.data(), sizeof(TexVertex), kTexFvf);
            again.push_back(d3d8raster::detail::QuadsDrawnAgain() - before);
            results.push_back(target->memory);
          }
          return std::make_pair(results, again);
        };
        Surface fast = Patterned(), general = Patterned();
        const auto [fastResults, again] = run(&fast);
        d3d8raster::detail::SetFastPaths(false);
        const auto [generalResults, unused] = run(&general);
        d3d8raster::detail::SetFastPaths(true);
        for (size_t i = 0; i < std::size(steps); ++i) {
          const Step& s = steps[i];
          const std::string what = std::string(s.name) + (avx2 ? ", avx2" : ", sse2") +
                                   (filter == D3DTEXF_POINT ? ", point" : ", linear") + ", type " +
                                   std::to_string(type);
          EXPECT_EQ(again[i], s.again ? 1u : 0u) << what;
          std::memcpy(fast.memory.data(), fastResults[i].data(), fast.memory.size());
          std::memcpy(general.memory.data(), generalResults[i].data(), general.memory.size());
          int worst = 0;
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
              worst = std::max(worst, ChannelDistance(fast.At(x, y), general.At(x, y)));
          EXPECT_LE(worst, filter == D3DTEXF_POINT ? 0 : 2) << what;
        }
      }
  d3d8raster::detail::SetAvx2Allowed(true);
}

// A kept quad is told apart from its copies by every byte of their vertices but the position
// and the colour, whatever the vertex size: a copy whose only change is the last word of its
// last vertex (the texture set the stage reads) is drawn from its own setup, an unchanged copy
// from the kept quad.
TEST(RasterReuse, ACopyChangedInItsLastVertexWordIsNotTheKeptQuad) {
  struct Vertex {
    float x, y, z, rhw;
    DWORD diffuse;
    float tex[3][2];
  };
  TextureData tex(16, 16, D3DFMT_A8R8G8B8, RandomTexels(16 * 16, 11));
  for (int sets = 1; sets <= 3; ++sets) {
    const DWORD fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | (static_cast<DWORD>(sets) << 8);
    const UINT size = 20 + 8 * static_cast<UINT>(sets);
    auto st = EngineState(kW, kH);
    st.textures[0] = tex.texture;
    st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = D3DTEXF_POINT;
    st.stage[0][D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(sets - 1);
    // The quad at (l, t), its vertices packed at their format's size.
    auto quad = [&](float l, float t, float lastV) {
      TexVertex q[4];
      Quad(q, l - 0.5f, t - 0.5f, l + 5.5f, t + 4.5f, 0xC0FFFFFF, 0.1f, 0.2f, 0.6f, 0.5f);
      std::vector<BYTE> bytes(4 * size);
      for (int i = 0; i < 4; ++i) {
        Vertex v{q[i].x, q[i].y, 0, 1, q[i].diffuse, {{0.7f, 0.3f}, {0.9f, 0.1f}, {0.4f, 0.8f}}};
        v.tex[sets - 1][0] = q[i].u;
        v.tex[sets - 1][1] = i == 3 ? lastV : q[i].v;
        std::memcpy(bytes.data() + i * size, &v, size);
      }
      return bytes;
    };
    Surface fast = Patterned(), general = Patterned();
    const struct {
      float l, t, lastV;
      uint64_t again;
    } draws[] = {{2, 2, 0.5f, 0}, {12, 9, 0.5f, 1}, {20, 16, 0.9f, 0}, {28, 3, 0.5f, 1}};
    // All on one pipeline, then all again by the general routine.
    for (const auto& d : draws) {
      const std::vector<BYTE> v = quad(d.l, d.t, d.lastV);
      const uint64_t before = d3d8raster::detail::QuadsDrawnAgain();
      d3d8raster::Draw(st, fast.target, D3DPT_TRIANGLEFAN, 2, v.data(), size, fvf);
      EXPECT_EQ(d3d8raster::detail::QuadsDrawnAgain() - before, d.again)
          << sets << " sets, at " << d.l << ", " << d.t;
    }
    d3d8raster::detail::SetFastPaths(false);
    for (const auto& d : draws) {
      const std::vector<BYTE> v = quad(d.l, d.t, d.lastV);
      d3d8raster::Draw(st, general.target, D3DPT_TRIANGLEFAN, 2, v.data(), size, fvf);
    }
    d3d8raster::detail::SetFastPaths(true);
    EXPECT_TRUE(fast.memory == general.memory) << sets << " sets";
  }
}

// Once a thread has drawn each kind of primitive, drawing them again takes no heap memory:
// rectangles small and large, magnified and rotated quads, untextured ones, lines.
TEST(RasterReuse, DrawsAllocateNothingOnceWarm) {
  TextureData tex(16, 16, D3DFMT_A8R8G8B8, RandomTexels(16 * 16, 7));
  Surface s(320, 200, D3DFMT_A8R8G8B8);
  auto round = [&]() {
    for (DWORD filter : {DWORD(D3DTEXF_POINT), DWORD(D3DTEXF_LINEAR)}) {
      auto st = EngineState(320, 200);
      st.textures[0] = tex.texture;
      st.stage[0][D3DTSS_MAGFILTER] = st.stage[0][D3DTSS_MINFILTER] = filter;
      TexVertex q[4];
      Quad(q, 3.5f, 2.5f, 19.5f, 18.5f, 0x80FFC040, 0.03f, 0.03f, 0.97f, 0.97f);  // a sprite
      DrawQuad(st, &s, q);
      Quad(q, -0.5f, -0.5f, 319.5f, 199.5f, 0xFFFFFFFF);  // a layer
      DrawQuad(st, &s, q);
      Quad(q, 10.5f, 10.5f, 150.5f, 190.5f, 0xFFFFFFFF, 0.2f, 0.2f, 0.5f, 0.5f);  // magnified
      DrawQuad(st, &s, q);
      Quad(q, 40, 40, 90, 70, 0xFF808080);
      q[1].x += 3;  // no longer a rectangle
      DrawQuad(st, &s, q);
      DrawQuad(st, &s, q, kShapeFvf);
      d3d8raster::Draw(st, s.target, D3DPT_LINELIST, 1, q, sizeof(TexVertex), kTexFvf);
    }
  };
  round();
  const uint64_t before = gAllocations;
  round();
  EXPECT_EQ(gAllocations - before, 0u);
}

}  // namespace
}  // namespace raster_test
