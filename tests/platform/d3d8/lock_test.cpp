// Locks: what a refused lock hands back, texture levels taking any rectangle and any unlock,
// default-pool textures locked only when dynamic, and managed textures drawing what was last
// marked dirty.
#include <cstdint>
#include <functional>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

// Gives each test a 4 by 4 back buffer. SetUp is the place for it because the base must have made
// the window and the Direct3D object first.
class LockTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    device_ = MakeWindowedDevice(4, 4, D3DFMT_X8R8G8B8);
    ASSERT_NE(device_, nullptr);
  }
  IDirect3DTexture8* Texture(UINT size, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    IDirect3DTexture8* t = nullptr;
    // A failed creation is only recorded, and the null pointer goes back to the test.
    EXPECT_EQ(device_->CreateTexture(size, size, 1, usage, format, pool, &t), D3D_OK);
    return t;
  }
};

// Runs each kind of refused lock through the same checks: the call fails, and both fields of the
// result are cleared.
TEST_F(LockTest, ARefusedLockHandsBackNoPointerAndNoPitch) {
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
  IDirect3DSurface8* target = nullptr;
  ASSERT_EQ(device_->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target),
            D3D_OK);
  IDirect3DTexture8* video = Texture(8, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DTexture8* drawable = Texture(8, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
  IDirect3DTexture8* managed = Texture(8, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  IDirect3DSurface8* videoLevel = nullptr;
  ASSERT_EQ(video->GetSurfaceLevel(0, &videoLevel), D3D_OK);

  // Its right edge of 9 is one past the 8-pixel width, while the other edges are in range.
  const RECT outside{4, 4, 9, 8};
  // Left equals right, so the width is 0 although the rectangle lies inside the surface.
  const RECT empty{4, 4, 4, 8};
  struct Case {
    const char* what;
    std::function<HRESULT(D3DLOCKED_RECT*)> lock;
  };
  // clang-format off
  const Case cases[] = {
      {"rectangle leaving an image surface", [&](D3DLOCKED_RECT* l) { return image->LockRect(l, &outside, 0); }},
      {"empty rectangle on an image surface", [&](D3DLOCKED_RECT* l) { return image->LockRect(l, &empty, 0); }},
      {"image surface already locked",
       [&](D3DLOCKED_RECT* l) {
         // This first lock is meant to succeed and stay open, so that the next one is refused for
         // that reason alone. The loop's unlock closes it.
         D3DLOCKED_RECT first{};
         EXPECT_EQ(image->LockRect(&first, nullptr, 0), D3D_OK);
         return image->LockRect(l, nullptr, 0);
       }},
      {"render target created not lockable", [&](D3DLOCKED_RECT* l) { return target->LockRect(l, nullptr, 0); }},
      {"default-pool texture", [&](D3DLOCKED_RECT* l) { return video->LockRect(0, l, nullptr, 0); }},
      {"level of a default-pool texture", [&](D3DLOCKED_RECT* l) { return videoLevel->LockRect(l, nullptr, 0); }},
      {"render-target texture", [&](D3DLOCKED_RECT* l) { return drawable->LockRect(0, l, nullptr, 0); }},
      {"texture level that does not exist", [&](D3DLOCKED_RECT* l) { return managed->LockRect(1, l, nullptr, 0); }},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Filled with a non-zero pitch and a non-null pointer, so the zero and null expected below can
    // only come from the refused call.
    D3DLOCKED_RECT locked{0x7777, &locked};
    EXPECT_EQ(c.lock(&locked), D3DERR_INVALIDCALL) << c.what;
    EXPECT_EQ(locked.pBits, nullptr) << c.what;
    EXPECT_EQ(locked.Pitch, 0) << c.what;
    // Closes the lock left by the already-locked case, which would otherwise make later cases fail
    // for the wrong reason. After the other cases nothing is locked, so the results are ignored.
    image->UnlockRect();
    managed->UnlockRect(0);
  }
  videoLevel->Release();
  managed->Release();
  drawable->Release();
  video->Release();
  target->Release();
  image->Release();
}

// A level of a managed or system-memory texture that is already locked refuses a second lock
// and leaves what the caller passed as it was; a dynamic default-pool level hands back null.
TEST_F(LockTest, ASecondLockOfATextureLevelIsRefused) {
  struct Kind {
    D3DPOOL pool;
    DWORD usage;
    // True where the refused call must leave the caller's structure alone, false where it must
    // clear it.
    bool untouched;
  };
  for (const Kind& k : {Kind{D3DPOOL_MANAGED, 0, true}, Kind{D3DPOOL_SYSTEMMEM, 0, true},
                        Kind{D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, false}}) {
    SCOPED_TRACE(k.pool);
    IDirect3DTexture8* t = Texture(8, k.usage, D3DFMT_A8R8G8B8, k.pool);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    D3DLOCKED_RECT first{};
    ASSERT_EQ(t->LockRect(0, &first, nullptr, 0), D3D_OK);
    // Door 0 locks through the texture and door 1 through its level surface. Both must see the one
    // lock taken above, so the two share their lock state.
    for (int door = 0; door < 2; ++door) {
      // Preset to recognisable values, so that left alone and cleared can be told apart.
      D3DLOCKED_RECT again{0x7777, &again};
      EXPECT_EQ(
          door == 0 ? t->LockRect(0, &again, nullptr, 0) : level->LockRect(&again, nullptr, 0),
          D3DERR_INVALIDCALL);
      EXPECT_EQ(again.Pitch, k.untouched ? 0x7777 : 0) << door;
      EXPECT_EQ(again.pBits, k.untouched ? static_cast<void*>(&again) : nullptr) << door;
    }
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    D3DLOCKED_RECT after{};
    EXPECT_EQ(t->LockRect(0, &after, nullptr, 0), D3D_OK);  // unlocked, it locks again
    // The same address shows that the level's memory did not move between two locks.
    EXPECT_EQ(after.pBits, first.pBits);
    t->UnlockRect(0);
    level->Release();
    t->Release();
  }
}

// Texture levels do not check the rectangle: the pointer is worked out from its left and top
// alone, and unlocking a level that is not locked succeeds. Each rectangle is tried through the
// texture and through the level surface, which must agree.
TEST_F(LockTest, TextureLevelsTakeAnyRectangleAndAnyUnlock) {
  struct Case {
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
    int bytes;
  };
  const Case kinds[] = {{D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 0, 4},
                        {D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, 0, 2},
                        {D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, D3DUSAGE_DYNAMIC, 2}};
  // The first pixel plus top * pitch + left * bytes per pixel, inside or not.
  const RECT rects[] = {{2, 3, 6, 7}, {6, 6, 12, 12}, {5, 1, 2, 0}};
  for (const Case& k : kinds) {
    SCOPED_TRACE(k.format);
    IDirect3DTexture8* t = Texture(8, k.usage, k.format, k.pool);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
    // A lock of the whole level gives the base address and pitch from which the expected pointers
    // are computed.
    D3DLOCKED_RECT whole{};
    ASSERT_EQ(t->LockRect(0, &whole, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    const auto base = reinterpret_cast<intptr_t>(whole.pBits);
    for (const RECT& r : rects) {
      // Right and bottom play no part. For {5, 1, 2, 0}, whose edges are reversed, a 4-byte format
      // gives base + pitch + 20 and a 2-byte format base + pitch + 10.
      const intptr_t expected = base + r.top * whole.Pitch + r.left * k.bytes;
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(t->LockRect(0, &locked, &r, D3DLOCK_READONLY), D3D_OK) << r.left << "," << r.top;
      EXPECT_EQ(reinterpret_cast<intptr_t>(locked.pBits), expected);
      EXPECT_EQ(locked.Pitch, whole.Pitch);
      ASSERT_EQ(t->UnlockRect(0), D3D_OK);
      ASSERT_EQ(level->LockRect(&locked, &r, D3DLOCK_READONLY), D3D_OK);
      EXPECT_EQ(reinterpret_cast<intptr_t>(locked.pBits), expected);
      ASSERT_EQ(level->UnlockRect(), D3D_OK);
    }
    // Not locked: harmless through either door; a level that does not exist is refused.
    EXPECT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(level->UnlockRect(), D3D_OK);
    // The texture has one level, so index 1 is the first that does not exist.
    EXPECT_EQ(t->UnlockRect(1), D3DERR_INVALIDCALL);
    level->Release();
    t->Release();
  }
  // Other surfaces still check both.
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &image), D3D_OK);
  // The image surface was never locked, and unlike a texture level it reports that as an error.
  EXPECT_EQ(image->UnlockRect(), D3DERR_INVALIDCALL);
  image->Release();
}

// The field order must match the vertex format set in the test below: transformed position,
// diffuse colour, one pair of texture coordinates. The size, 16 + 4 + 8 = 28 bytes, is passed as
// the stride.
struct TexturedVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// A managed texture has a copy the program locks and one that is drawn. The steps show that only
// marked areas pass from the first to the second when the texture is next used.
TEST_F(LockTest, AManagedTextureDrawsWhatWasLastMarkedDirty) {
  IDirect3DTexture8* t = Texture(2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
  ASSERT_EQ(device_->SetTexture(0, t), D3D_OK);
  ASSERT_EQ(device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  // Pixel centres lie on whole coordinates in Direct3D 8, so running from -0.5 to 3.5 covers
  // pixels 0 to 3 exactly. White vertices leave the texture's colour unchanged under the default
  // modulate.
  const TexturedVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                                  {3.5f, -0.5f, 0, 1, 0xFFFFFFFF, 1, 0},
                                  {3.5f, 3.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                                  {-0.5f, 3.5f, 0, 1, 0xFFFFFFFF, 0, 1}};
  // Clears to black first, so a draw that did nothing cannot pass for a texture colour. Pixel (2,
  // 2) has u = v = 2.5 / 4 = 0.625, which falls in texel (1, 1) of the 2 by 2 texture.
  const auto drawn = [&] {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0.0f, 0), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(TexturedVertex)), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return platform::testing::LastPresentedFrame().At(2, 2);
  };
  // Covers texel (0, 0) only, which the sampled pixel does not show.
  const RECT corner{0, 0, 1, 1};
  // The steps depend on their order, as each starts from what the last one left. Red is written
  // unmarked in the second step and appears only in the fourth, when the whole texture is marked;
  // green, also unmarked, appears after the managed copies are discarded.
  struct Step {
    const char* what;
    std::function<void()> act;
    uint32_t pixel;
  };
  // clang-format off
  const Step steps[] = {
      {"a plain lock shows at once", [&] { FillLevel(t, 0, 0xFF0000FF); }, 0xFF0000FFu},
      {"a lock without dirty update does not", [&] { FillLevel(t, 0, 0xFFFF0000, D3DLOCK_NO_DIRTY_UPDATE); },
       0xFF0000FFu},
      {"a dirty rectangle elsewhere leaves the pixel", [&] { ASSERT_EQ(t->AddDirtyRect(&corner), D3D_OK); },
       0xFF0000FFu},
      {"the whole texture marked dirty shows it", [&] { ASSERT_EQ(t->AddDirtyRect(nullptr), D3D_OK); },
       0xFFFF0000u},
      {"again unmarked", [&] { FillLevel(t, 0, 0xFF00FF00, D3DLOCK_NO_DIRTY_UPDATE); }, 0xFFFF0000u},
      {"a reload takes the whole texture", [&] { ASSERT_EQ(device_->ResourceManagerDiscardBytes(0), D3D_OK); },
       0xFF00FF00u},
  };
  // clang-format on
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(drawn(), s.pixel) << s.what;
  }
  // The stage holds its own reference, so it is cleared before the test drops the last one.
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  t->Release();
}

}  // namespace
}  // namespace d3d8test
