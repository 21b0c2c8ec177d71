// Texel blocks: their layout, when they are made, and that a texture's blocks follow every way
// its texels change between two draws through the device (a turned sprite drawn from blocks
// after the change must match one drawn from a new texture holding the new texels).
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "d3d8_fixture.h"
#include "platform/d3d8/raster.h"
#include "platform/d3d8/texel_blocks.h"
#include "platform/d3d8/texture.h"

namespace d3d8test {
namespace {

// A w x h texture of random bytes whose rows are padded past their texels.
struct Texels {
  std::vector<uint8_t> memory;
  d3d8raster::Texture texture;
  Texels(int w, int h, unsigned seed) {
    texture.width = w;
    texture.height = h;
    texture.pitch = 4 * w + 8;
    texture.format = D3DFMT_A8R8G8B8;
    memory.resize(static_cast<size_t>(texture.pitch) * h);
    for (uint8_t& b : memory) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    texture.bits = memory.data();
  }
};

TEST(TexelBlocks, EachBlockHoldsItsTexelsNeighbours) {
  // Widths whose rows end on the four-texel steps and past them.
  for (int w : {2, 5, 7, 9, 12}) {
    const Texels t(w, 4, 17u * w);
    uint64_t changes = 0;
    d3d8raster::TexelBlocks blocks(&changes);
    const uint8_t* made = blocks.For(t.texture, d3d8raster::TexelBlocks::kMostTexels);
    ASSERT_NE(made, nullptr);
    const auto texel = [&](int x, int y, int c) {
      return t.memory[y * t.texture.pitch + 4 * x + c];
    };
    // Every texel has a block: past the last column and row, the first ones (wrapped).
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 4; ++c) {
          const int right = (x + 1) % w, below = (y + 1) % 4;
          const uint8_t* b = made + 16 * (y * t.texture.pitch / 4 + x) + 4 * c;
          const uint8_t want[4] = {texel(x, y, c), texel(x, below, c), texel(right, y, c),
                                   texel(right, below, c)};
          ASSERT_EQ(std::memcmp(b, want, 4), 0)
              << "width " << w << ", texel " << x << ", " << y << ", channel " << c;
        }
  }
}

TEST(TexelBlocks, MadeOnceDrawnEnoughAndAgainAfterEachChange) {
  const Texels t(16, 8, 5);  // 128 texels
  const Texels moved(16, 8, 6);
  uint64_t changes = 0;
  d3d8raster::TexelBlocks blocks(&changes);
  struct Step {
    const char* what;
    uint64_t changes;
    const d3d8raster::Texture* texture;
    int64_t pixels;
    bool blocks;
    uint64_t made;
  };
  const Step steps[] = {
      {"fewer pixels than texels", 0, &t.texture, 100, false, 0},
      {"as many pixels as texels in all", 0, &t.texture, 28, true, 1},
      {"kept", 0, &t.texture, 1, true, 1},
      {"locked: none while the lock is held", 1, &t.texture, 1000, false, 1},
      {"unlocked: counted afresh", 2, &t.texture, 100, false, 1},
      {"made again", 2, &t.texture, 100, true, 2},
      {"the texels moved", 2, &moved.texture, 1000, true, 3},
      {"written", 4, &moved.texture, 1000, true, 4},
  };
  for (const Step& s : steps) {
    changes = s.changes;
    const uint8_t* got = blocks.For(*s.texture, s.pixels);
    EXPECT_EQ(got != nullptr, s.blocks) << s.what;
    EXPECT_EQ(blocks.Made(), s.made) << s.what;
  }
  // None for a texture too large or too small.
  const Texels large(512, 129, 7), thin(1, 64, 8);
  for (const Texels* x : {&large, &thin}) {
    changes += 2;
    EXPECT_EQ(blocks.For(x->texture, int64_t{1} << 40), nullptr) << x->texture.width;
  }
}

struct TexVertex {
  float x, y, z, rhw;
  DWORD diffuse;
  float u, v;
};

constexpr int kSize = 32;
// The texels before and after a change (texel (x, y) of each).
DWORD Before(int x, int y) { return 0xFF000000u | (x * 8u) << 16 | (y * 8u) << 8 | 0x40u; }
DWORD After(int x, int y) { return 0x80000000u | (255u - y * 8u) << 16 | 0x3000u | (x * 7u); }

class TexelBlocksDeviceTest : public D3D8Test {
 public:
  IDirect3DDevice8* Device() { return device_; }
  // Every texel of level 0 through a lock with `flags`.
  static void Fill(IDirect3DTexture8* tex, DWORD (*color)(int, int), DWORD flags = 0) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, flags), S_OK);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const DWORD c = color(x, y);
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &c, 4);
      }
    ASSERT_EQ(tex->UnlockRect(0), S_OK);
  }
  IDirect3DTexture8* Make(DWORD usage, D3DPOOL pool) {
    IDirect3DTexture8* tex = nullptr;
    EXPECT_EQ(device_->CreateTexture(kSize, kSize, 1, usage, D3DFMT_A8R8G8B8, pool, &tex), S_OK);
    return tex;
  }
  // A default-pool texture sent the texels by UpdateTexture.
  IDirect3DTexture8* Sent(DWORD (*color)(int, int)) {
    IDirect3DTexture8* from = Make(0, D3DPOOL_SYSTEMMEM);
    Fill(from, color);
    IDirect3DTexture8* tex = Make(0, D3DPOOL_DEFAULT);
    EXPECT_EQ(device_->UpdateTexture(from, tex), S_OK);
    from->Release();
    return tex;
  }
  // The back buffer cleared, then a turned 40 x 40 sprite of the whole texture drawn, filtered,
  // into it.
  std::vector<DWORD> Draw(IDirect3DTexture8* tex) {
    SetEngineSpriteState(device_);
    device_->SetTexture(0, tex);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    const float cx = 32, cy = 24, half = 20, u0 = 0.5f / kSize, u1 = (kSize - 0.5f) / kSize;
    TexVertex q[4] = {{-half, -half, 0, 1, 0xFFF0E0D0u, u0, u0},
                      {half, -half, 0, 1, 0xFFF0E0D0u, u1, u0},
                      {half, half, 0, 1, 0xFFF0E0D0u, u1, u1},
                      {-half, half, 0, 1, 0xFFF0E0D0u, u0, u1}};
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    for (TexVertex& v : q) {
      const float x = v.x, y = v.y;
      v.x = cx + x * c - y * s - 0.5f;
      v.y = cy + x * s + y * c - 0.5f;
    }
    EXPECT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), S_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, q, sizeof(TexVertex)), S_OK);
    device_->SetTexture(0, nullptr);
    return BackBufferRgb();
  }
  static uint64_t Made(IDirect3DTexture8* tex) {
    return static_cast<d3d8dev::Texture*>(tex)->Blocks()->Made();
  }
  // The sprite drawn from a new managed texture holding After's texels.
  std::vector<DWORD> Expected() {
    IDirect3DTexture8* fresh = Make(0, D3DPOOL_MANAGED);
    Fill(fresh, &After);
    std::vector<DWORD> out = Draw(fresh);
    fresh->Release();
    return out;
  }
};

TEST_F(TexelBlocksDeviceTest, BlocksFollowEveryChangeOfTheTexels) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  struct Case {
    const char* what;
    std::function<IDirect3DTexture8*(TexelBlocksDeviceTest&)> make;
    std::function<void(TexelBlocksDeviceTest&, IDirect3DTexture8*)> change;
  };
  const Case cases[] = {
      {"managed, locked and written",
       [](TexelBlocksDeviceTest& f) {
         IDirect3DTexture8* t = f.Make(0, D3DPOOL_MANAGED);
         Fill(t, &Before);
         return t;
       },
       [](TexelBlocksDeviceTest&, IDirect3DTexture8* t) { Fill(t, &After); }},
      {"managed, written unseen, then its dirty rectangle added",
       [](TexelBlocksDeviceTest& f) {
         IDirect3DTexture8* t = f.Make(0, D3DPOOL_MANAGED);
         Fill(t, &Before);
         return t;
       },
       [](TexelBlocksDeviceTest& f, IDirect3DTexture8* t) {
         Fill(t, &After, D3DLOCK_NO_DIRTY_UPDATE);
         f.Draw(t);  // still Before's texels
         const RECT all{0, 0, kSize, kSize};
         EXPECT_EQ(t->AddDirtyRect(&all), S_OK);
       }},
      {"dynamic, locked and written",
       [](TexelBlocksDeviceTest& f) {
         IDirect3DTexture8* t = f.Make(D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
         Fill(t, &Before);
         return t;
       },
       [](TexelBlocksDeviceTest&, IDirect3DTexture8* t) { Fill(t, &After); }},
      {"sent again by UpdateTexture", [](TexelBlocksDeviceTest& f) { return f.Sent(&Before); },
       [](TexelBlocksDeviceTest& f, IDirect3DTexture8* t) {
         IDirect3DTexture8* from = f.Make(0, D3DPOOL_SYSTEMMEM);
         Fill(from, &After);
         EXPECT_EQ(f.Device()->UpdateTexture(from, t), S_OK);
         from->Release();
       }},
      {"copied into by CopyRects", [](TexelBlocksDeviceTest& f) { return f.Sent(&Before); },
       [](TexelBlocksDeviceTest& f, IDirect3DTexture8* t) {
         IDirect3DTexture8* from = f.Make(0, D3DPOOL_SYSTEMMEM);
         Fill(from, &After);
         IDirect3DSurface8 *src = nullptr, *dst = nullptr;
         from->GetSurfaceLevel(0, &src);
         t->GetSurfaceLevel(0, &dst);
         EXPECT_EQ(f.Device()->CopyRects(src, nullptr, 0, dst, nullptr), S_OK);
         src->Release();
         dst->Release();
         from->Release();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device_ = MakeWindowedDevice();
    const std::vector<DWORD> expected = Expected();
    IDirect3DTexture8* t = c.make(*this);
    const std::vector<DWORD> before = Draw(t);
    ASSERT_EQ(Made(t), 1u) << "the first draw makes the blocks";
    c.change(*this, t);
    const std::vector<DWORD> after = Draw(t);
    EXPECT_NE(before, expected);
    EXPECT_EQ(after, expected);
    EXPECT_EQ(Made(t), 2u);
    t->Release();
    device_->Release();
    device_ = nullptr;
  }
}

// A texture drawn into as the render target: cleared, and a sprite drawn from another texture
// into it, each between two draws from it.
TEST_F(TexelBlocksDeviceTest, BlocksFollowDrawsIntoTheTexture) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  device_ = MakeWindowedDevice();
  IDirect3DTexture8* target = Make(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  IDirect3DSurface8 *level = nullptr, *back = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &level), S_OK);
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), S_OK);
  IDirect3DTexture8* source = Make(0, D3DPOOL_MANAGED);
  Fill(source, &After);
  const auto into = [&](const std::function<void()>& draw) {
    ASSERT_EQ(device_->SetRenderTarget(level, nullptr), S_OK);
    draw();
    ASSERT_EQ(device_->SetRenderTarget(back, nullptr), S_OK);
  };
  into([&] { device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF40C020u, 1.0f, 0); });
  const std::vector<DWORD> green = Draw(target);
  ASSERT_EQ(Made(target), 1u);
  into([&] { device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC02040u, 1.0f, 0); });
  const std::vector<DWORD> red = Draw(target);
  EXPECT_NE(green, red);
  EXPECT_EQ(Made(target), 2u);
  // A sprite into the texture, against the same drawn into a texture that was not drawn from.
  into([&] { Draw(source); });
  const std::vector<DWORD> drawn = Draw(target);
  EXPECT_EQ(Made(target), 3u);
  IDirect3DTexture8* other = Make(D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
  IDirect3DSurface8* otherLevel = nullptr;
  ASSERT_EQ(other->GetSurfaceLevel(0, &otherLevel), S_OK);
  ASSERT_EQ(device_->SetRenderTarget(otherLevel, nullptr), S_OK);
  Draw(source);
  ASSERT_EQ(device_->SetRenderTarget(back, nullptr), S_OK);
  EXPECT_EQ(Draw(other), drawn);
  EXPECT_NE(drawn, red);
  for (IDirect3DSurface8* s : {otherLevel, level, back}) s->Release();
  for (IDirect3DTexture8* t : {other, source, target}) t->Release();
}

// A reset: the default-pool texture let go, the device reset, a new one made (on the storage
// the old one left) with other texels.
TEST_F(TexelBlocksDeviceTest, ATextureMadeAgainAfterAResetDrawsItsOwnTexels) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2";
  device_ = MakeWindowedDevice();
  const std::vector<DWORD> expected = Expected();
  IDirect3DTexture8* t = Make(D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  Fill(t, &Before);
  const std::vector<DWORD> before = Draw(t);
  ASSERT_EQ(Made(t), 1u);
  t->Release();
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  ASSERT_EQ(device_->Reset(&p), S_OK);
  t = Make(D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
  Fill(t, &After);
  EXPECT_EQ(Draw(t), expected);
  EXPECT_NE(before, expected);
  t->Release();
}

}  // namespace
}  // namespace d3d8test
