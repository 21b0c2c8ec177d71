// Textures and surfaces: creation rules, locking, the texture-memory budget, reference counts,
// CopyRects and UpdateTexture.
#include <cstring>

#include "d3d8_fixture.h"

namespace d3d8test {
namespace {

using platform::testing::LiveD3D8Resources;

// Gives each test a windowed device in device_. A fatal failure in SetUp keeps the test body from
// running without one. Tests may release the device and put another, or null, in its place.
class ResourceTest : public D3D8Test {
 protected:
  void SetUp() override {
    D3D8Test::SetUp();
    device_ = MakeWindowedDevice();
    ASSERT_NE(device_, nullptr);
  }
};

// Pairs a format with its bytes per pixel, which CheckLockLayout uses both to address pixels and
// to choose a 16-bit or 32-bit mask.
struct FormatCase {
  D3DFORMAT format;
  int bytes;
};
const FormatCase kColorFormats[] = {
    {D3DFMT_A8R8G8B8, 4}, {D3DFMT_X8R8G8B8, 4}, {D3DFMT_R5G6B5, 2},  {D3DFMT_X1R5G5B5, 2},
    {D3DFMT_A1R5G5B5, 2}, {D3DFMT_A4R4G4B4, 2}, {D3DFMT_X4R4G4B4, 2}};

// Writes a distinct value into every pixel of a locked w x h area, then reads it back through a
// second lock: any overlap of rows or a wrong pitch shows up. A texture level neither checks the
// lock rectangle nor minds an unlock too many.
void CheckLockLayout(IDirect3DSurface8* surface, UINT w, UINT h, int bytes, bool level) {
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  // The pitch must hold a whole row and be a multiple of four: 13 pixels of 2 bytes take 26, so
  // the pitch is at least 28.
  EXPECT_GE(locked.Pitch, static_cast<INT>(w) * bytes);
  EXPECT_EQ(locked.Pitch % 4, 0);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x) {
      // In a 13 x 9 area no two pixels share a value: a row spans 12 * 7 = 84, less than the 131
      // between rows. The largest value, 8 * 131 + 12 * 7 + 1 = 1133, fits in 16 bits.
      const uint32_t v = (y * 131 + x * 7 + 1) & (bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu);
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, &v,
                  static_cast<size_t>(bytes));
    }
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);

  // A sub-rectangle lock points at its first pixel with the same pitch.
  const RECT sub{3, 2, 7, 5};
  // The area must be at least 7 x 5 for this rectangle to lie inside it.
  D3DLOCKED_RECT part{};
  ASSERT_EQ(surface->LockRect(&part, &sub, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(part.Pitch, locked.Pitch);
  // The pointer from the first lock is only compared here, not read through. The check also
  // demands that the storage stays at the same address from one lock to the next. With a pitch of
  // 28 and 2-byte pixels the offset is 2 * 28 + 3 * 2 = 62.
  EXPECT_EQ(part.pBits, static_cast<uint8_t*>(locked.pBits) + 2 * locked.Pitch + 3 * bytes);
  // The refused lock must leave the first one in force, as the unlock that follows still has to
  // succeed.
  EXPECT_EQ(surface->LockRect(&part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(surface->UnlockRect(), D3D_OK);
  EXPECT_EQ(surface->UnlockRect(), level ? D3D_OK : D3DERR_INVALIDCALL);

  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  for (UINT y = 0; y < h; ++y)
    for (UINT x = 0; x < w; ++x)
      ASSERT_EQ(RawPixel(locked, static_cast<int>(x), static_cast<int>(y), bytes),
                (y * 131 + x * 7 + 1) & (bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu));
  surface->UnlockRect();
  // The right edge is one column past the surface, the smallest possible overrun.
  const RECT outside{0, 0, static_cast<LONG>(w) + 1, 1};
  EXPECT_EQ(surface->LockRect(&locked, &outside, 0), level ? D3D_OK : D3DERR_INVALIDCALL);
  // Only a texture level accepted the lock above, so only it has one to undo.
  if (level) surface->UnlockRect();
}

// Runs the layout check on seven formats times five kinds of storage: textures in three pools, an
// image surface and a lockable render target.
TEST_F(ResourceTest, EveryKindLocksInEveryFormat) {
  const UINT w = 13, h = 9;  // odd width: rows need padding in 16-bit formats
  for (const FormatCase& f : kColorFormats) {
    SCOPED_TRACE(f.format);
    for (D3DPOOL pool : {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM}) {
      IDirect3DTexture8* texture = nullptr;
      // Default-pool textures are lockable only when dynamic.
      const DWORD usage = pool == D3DPOOL_DEFAULT ? D3DUSAGE_DYNAMIC : 0;
      ASSERT_EQ(device_->CreateTexture(w, h, 1, usage, f.format, pool, &texture), D3D_OK);
      D3DSURFACE_DESC desc{};
      ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
      EXPECT_EQ(desc.Format, f.format);
      EXPECT_EQ(desc.Pool, pool);
      EXPECT_EQ(desc.Type, D3DRTYPE_SURFACE);
      EXPECT_EQ(desc.Width, w);
      EXPECT_EQ(desc.Height, h);
      IDirect3DSurface8* level = nullptr;
      ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
      CheckLockLayout(level, w, h, f.bytes, true);
      // A level holds a reference on its texture, so it has to go first for the texture's own
      // release to report 0.
      level->Release();
      EXPECT_EQ(texture->Release(), 0u);
    }
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device_->CreateImageSurface(w, h, f.format, &surface), D3D_OK);
    CheckLockLayout(surface, w, h, f.bytes, false);
    EXPECT_EQ(surface->Release(), 0u);
    ASSERT_EQ(device_->CreateRenderTarget(w, h, f.format, D3DMULTISAMPLE_NONE, TRUE, &surface),
              D3D_OK);
    CheckLockLayout(surface, w, h, f.bytes, false);
    EXPECT_EQ(surface->Release(), 0u);
  }
  // 24-bit image surfaces exist for loading pictures.
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(w, h, D3DFMT_R8G8B8, &surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  // Only the pitch is checked, at least 39 bytes here, because CheckLockLayout knows just 2-byte
  // and 4-byte pixels.
  EXPECT_GE(locked.Pitch, static_cast<INT>(w * 3));
  surface->UnlockRect();
  surface->Release();
}

TEST_F(ResourceTest, SurfacesThatCannotBeLocked) {
  D3DLOCKED_RECT locked{};
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth),
            D3D_OK);
  // D16 is the plain depth format; the lockable one is a format of its own, D3DFMT_D16_LOCKABLE.
  EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  D3DSURFACE_DESC desc{};
  depth->GetDesc(&desc);
  EXPECT_EQ(desc.Usage, D3DUSAGE_DEPTHSTENCIL);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  depth->Release();

  IDirect3DSurface8* target = nullptr;
  ASSERT_EQ(
      device_->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target),
      D3D_OK);
  // The FALSE above is the lockable argument; EveryKindLocksInEveryFormat passes TRUE and can lock
  // the same format.
  EXPECT_EQ(target->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  target->Release();

  // A back buffer created without the lockable flag.
  ASSERT_EQ(device_->Release(), 0u);
  D3DPRESENT_PARAMETERS p = WindowedParams(window_);
  // Zero leaves out D3DPRESENTFLAG_LOCKABLE_BACKBUFFER, whatever WindowedParams chose.
  p.Flags = 0;
  device_ = MakeDevice(p);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  back->Release();
}

// Each refused call breaks one rule: zero width, too great a width, a 24-bit texture, a render
// target outside the default pool, and too many levels.
TEST_F(ResourceTest, CreationRulesOfTextures) {
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(8192, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(16, 16, 1, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, &t),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_MANAGED, &t),
            D3DERR_INVALIDCALL);
  // A 16 x 16 chain is 16, 8, 4, 2, 1, five levels, so six is one too many.
  EXPECT_EQ(device_->CreateTexture(16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
            D3DERR_INVALIDCALL);
  // None of the refusals may have stored a texture.
  EXPECT_EQ(t, nullptr);

  // Level 0 asks for the whole chain.
  ASSERT_EQ(device_->CreateTexture(16, 4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &t), D3D_OK);
  // The sizes are 16x4, 8x2, 4x1, 2x1 and 1x1: a side that has reached 1 stays there while the
  // other goes on halving.
  EXPECT_EQ(t->GetLevelCount(), 5u);
  D3DSURFACE_DESC desc{};
  ASSERT_EQ(t->GetLevelDesc(4, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  EXPECT_EQ(t->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
  t->Release();

  ASSERT_EQ(device_->CreateTexture(32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                   D3DPOOL_DEFAULT, &t),
            D3D_OK);
  t->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Usage, D3DUSAGE_RENDERTARGET);
  t->Release();
}

TEST_F(ResourceTest, PowerOfTwoAndSquareOnlyCaps) {
  // The old device goes first, so that the one made below is created under the changed caps.
  ASSERT_EQ(device_->Release(), 0u);
  D3DCAPS8 caps = platform::testing::GetAdapterCaps(D3DDEVTYPE_HAL);
  // The two restrictions are added to the existing bits, leaving the adapter's other texture caps
  // as they were.
  caps.TextureCaps |= D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_SQUAREONLY;
  platform::testing::SetAdapterCaps(D3DDEVTYPE_HAL, caps);
  device_ = MakeWindowedDevice();
  IDirect3DTexture8* t = nullptr;
  EXPECT_EQ(device_->CreateTexture(640, 480, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &t),
            D3DERR_INVALIDCALL);
  // Both sides are powers of two, so this refusal comes from the square rule alone; 640 x 480
  // breaks both rules.
  EXPECT_EQ(device_->CreateTexture(1024, 512, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &t),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateTexture(1024, 1024, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &t), D3D_OK);
  t->Release();
}

// Only default-pool resources may count against the budget, textures and surfaces alike, and
// releasing them must give back every byte.
TEST_F(ResourceTest, DefaultPoolConsumesTheTextureMemoryBudget) {
  platform::testing::SetTextureMemory(4u << 20);
  EXPECT_EQ(device_->GetAvailableTextureMem(), 4u << 20);

  IDirect3DTexture8* video = nullptr;
  IDirect3DTexture8* backup = nullptr;
  IDirect3DTexture8* managed = nullptr;
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* depth = nullptr;
  ASSERT_EQ(device_->CreateTexture(256, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &video),
            D3D_OK);
  // 256 * 256 pixels of 2 bytes are 131072 bytes.
  EXPECT_EQ(device_->GetAvailableTextureMem(), (4u << 20) - 131072);
  ASSERT_EQ(device_->CreateTexture(256, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_SYSTEMMEM, &backup),
            D3D_OK);
  ASSERT_EQ(device_->CreateTexture(256, 256, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &managed),
            D3D_OK);
  // Neither the system-memory nor the managed texture has changed the figure.
  EXPECT_EQ(device_->GetAvailableTextureMem(), (4u << 20) - 131072);
  ASSERT_EQ(
      device_->CreateRenderTarget(128, 128, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target),
      D3D_OK);
  ASSERT_EQ(device_->CreateDepthStencilSurface(128, 128, D3DFMT_D16, D3DMULTISAMPLE_NONE, &depth),
            D3D_OK);
  // The render target takes 128 * 128 * 4 = 65536 bytes and the depth surface 128 * 128 * 2 =
  // 32768, which leaves 3964928.
  EXPECT_EQ(device_->GetAvailableTextureMem(), (4u << 20) - 131072 - 65536 - 32768);

  // More than the budget still creates (the report bottoms out at 0), so that a program can
  // measure and shrink.
  IDirect3DTexture8* big = nullptr;
  ASSERT_EQ(device_->CreateTexture(2048, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big),
            D3D_OK);
  // The texture needs 8 MB and less than 4 MB is left; an unsigned subtraction without a floor
  // would wrap round to a huge figure.
  EXPECT_EQ(device_->GetAvailableTextureMem(), 0u);
  big->Release();

  video->Release();
  target->Release();
  depth->Release();
  // The full budget is back while backup and managed are still alive, so neither was ever charged.
  EXPECT_EQ(device_->GetAvailableTextureMem(), 4u << 20);
  backup->Release();
  managed->Release();
  EXPECT_EQ(device_->ResourceManagerDiscardBytes(0), D3D_OK);
}

TEST_F(ResourceTest, ReferenceCountsReachZero) {
  // Later counts are compared with this one, so the test does not depend on how many resources the
  // device itself keeps.
  const unsigned base = LiveD3D8Resources();  // the back buffer
  IDirect3DTexture8* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t), D3D_OK);
  EXPECT_EQ(LiveD3D8Resources(), base + 1);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
  EXPECT_EQ(t->AddRef(), 3u);  // the creator's, the level's and this one
  EXPECT_EQ(t->Release(), 2u);
  IDirect3DDevice8* owner = nullptr;
  ASSERT_EQ(level->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  // GetDevice added a reference. Kept, it would stop the device's release further down from
  // returning 0.
  owner->Release();

  // A bound texture stays usable by the device after the program lets go of it.
  ASSERT_EQ(device_->SetTexture(0, t), D3D_OK);
  // The level shares its texture's count, so its release reports the one reference left, the
  // creator's.
  EXPECT_EQ(level->Release(), 1u);
  // The program's count is 0, yet the binding keeps the object alive, as the unchanged live count
  // shows. From here on t is valid only while it stays bound.
  EXPECT_EQ(t->Release(), 0u);
  EXPECT_EQ(LiveD3D8Resources(), base + 1);
  IDirect3DBaseTexture8* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, static_cast<IDirect3DBaseTexture8*>(t));
  // GetTexture raised the count from 0 to 1, so this returns it to 0, again without freeing the
  // bound texture.
  EXPECT_EQ(bound->Release(), 0u);
  // Unbinding drops the last hold, and only now does the live count fall.
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
  EXPECT_EQ(LiveD3D8Resources(), base);

  // The back buffer belongs to the device.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  // Like a bound texture, the back buffer survives a count of 0.
  EXPECT_EQ(back->Release(), 0u);
  EXPECT_EQ(LiveD3D8Resources(), base);
  EXPECT_EQ(device_->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);

  // Resources outliving their device keep working and are freed with their last reference.
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &image), D3D_OK);
  // The image surface is still alive but does not hold the device, whose count reaches 0.
  EXPECT_EQ(device_->Release(), 0u);
  // The pointer is cleared so that nothing uses the released device afterwards.
  device_ = nullptr;
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
  image->UnlockRect();
  EXPECT_EQ(image->Release(), 0u);
}

TEST_F(ResourceTest, CopyRectsCopiesAndRejectsRectanglesOutOfRange) {
  IDirect3DSurface8* src = nullptr;
  IDirect3DSurface8* dst = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_R5G6B5, &src), D3D_OK);
  ASSERT_EQ(device_->CreateImageSurface(6, 6, D3DFMT_R5G6B5, &dst), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(src->LockRect(&locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // Values run from 1 to 7 * 16 + 7 + 1 = 120 and tell the position. None is 0, so a 0 in the
      // destination means that nothing was written there.
      const uint16_t v = static_cast<uint16_t>(y * 16 + x + 1);
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 2, &v, 2);
    }
  src->UnlockRect();

  // A source rectangle and the destination point for its top left corner. The last case sets a
  // 2-row rectangle at y = 0x7FFFFFFF, where adding the height overflows a signed 32-bit number,
  // so the bounds check has to cope with that.
  struct Case {
    const char* what;
    RECT rect;
    POINT at;
  };
  // clang-format off
  const Case bad[] = {
      {"source past the right edge", {4, 0, 9, 2}, {0, 0}},
      {"source above the top", {0, -1, 2, 2}, {0, 0}},
      {"empty source", {2, 2, 2, 4}, {0, 0}},
      {"inverted source", {4, 4, 2, 2}, {0, 0}},
      {"destination past the bottom", {0, 0, 2, 3}, {0, 4}},
      {"destination left of 0", {0, 0, 2, 2}, {-1, 0}},
      {"destination at the largest coordinate", {0, 0, 2, 2}, {0, 0x7FFFFFFF}},
  };
  // clang-format on
  for (const Case& c : bad) {
    // A good rectangle first: nothing may be written when any rectangle is bad.
    const RECT rects[2] = {{0, 0, 1, 1}, c.rect};
    const POINT points[2] = {{0, 0}, c.at};
    EXPECT_EQ(device_->CopyRects(src, rects, 2, dst, points), D3DERR_INVALIDCALL) << c.what;
  }
  ASSERT_EQ(dst->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Source pixel (0, 0) holds 1; a copy made before the bad rectangle was noticed would show up
  // here.
  EXPECT_EQ(RawPixel(locked, 0, 0, 2), 0u);
  dst->UnlockRect();
  // The whole 8x8 source does not fit the 6x6 destination.
  EXPECT_EQ(device_->CopyRects(src, nullptr, 0, dst, nullptr), D3DERR_INVALIDCALL);

  // Right and bottom are exclusive, so this is 3 x 2 pixels. Placed at (3, 4) it ends at (5, 5),
  // the last pixel of the 6 x 6 destination: a copy that just fits.
  const RECT rect{2, 3, 5, 5};
  const POINT at{3, 4};
  ASSERT_EQ(device_->CopyRects(src, &rect, 1, dst, &at), D3D_OK);
  ASSERT_EQ(dst->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Destination (3, 4) comes from source (2, 3), value 51, and (5, 5) from source (4, 4), value
  // 69. The pixel left of the copied area must stay 0.
  EXPECT_EQ(RawPixel(locked, 3, 4, 2), 3u * 16 + 2 + 1);
  EXPECT_EQ(RawPixel(locked, 5, 5, 2), 4u * 16 + 4 + 1);
  EXPECT_EQ(RawPixel(locked, 2, 4, 2), 0u);
  dst->UnlockRect();

  // Formats must match; locked surfaces cannot be copied.
  IDirect3DSurface8* other = nullptr;
  ASSERT_EQ(device_->CreateImageSurface(8, 8, D3DFMT_X1R5G5B5, &other), D3D_OK);
  // Both surfaces are 8 x 8, so the format is the only reason to refuse.
  EXPECT_EQ(device_->CopyRects(src, nullptr, 0, other, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(src->LockRect(&locked, nullptr, 0), D3D_OK);
  // The same call succeeded above; only the lock on the source differs.
  EXPECT_EQ(device_->CopyRects(src, &rect, 1, dst, &at), D3DERR_INVALIDCALL);
  src->UnlockRect();
  other->Release();
  src->Release();
  dst->Release();
}

TEST_F(ResourceTest, UpdateTextureSendsTheDirtyRegion) {
  IDirect3DTexture8* backup = nullptr;
  IDirect3DTexture8* video = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &backup),
            D3D_OK);
  // Dynamic, so that the test can read it back.
  ASSERT_EQ(
      device_->CreateTexture(4, 4, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video),
      D3D_OK);
  // Fills level 0 with one value. The flags decide whether the lock marks the level dirty, which
  // is what UpdateTexture goes by.
  auto fill = [](IDirect3DTexture8* t, uint32_t value, DWORD flags) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, flags), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
    t->UnlockRect(0);
  };
  auto at = [](IDirect3DTexture8* t, int x, int y) {
    D3DLOCKED_RECT locked{};
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t v = RawPixel(locked, x, y, 4);
    t->UnlockRect(0);
    return v;
  };
  fill(backup, 0x11111111, 0);
  ASSERT_EQ(device_->UpdateTexture(backup, video), D3D_OK);
  EXPECT_EQ(at(video, 3, 3), 0x11111111u);

  // Changes written without marking them stay behind until a dirty rectangle names them.
  fill(backup, 0x22222222, D3DLOCK_NO_DIRTY_UPDATE);
  ASSERT_EQ(device_->UpdateTexture(backup, video), D3D_OK);
  // The first update used up the dirty region and the second fill added none, so this update had
  // nothing to send.
  EXPECT_EQ(at(video, 0, 0), 0x11111111u);
  const RECT corner{0, 0, 2, 2};
  ASSERT_EQ(backup->AddDirtyRect(&corner), D3D_OK);
  ASSERT_EQ(device_->UpdateTexture(backup, video), D3D_OK);
  EXPECT_EQ(at(video, 1, 1), 0x22222222u);
  // The rectangle ends before column 2 and row 2, so (1, 1) is its last pixel and (2, 2) the first
  // one outside.
  EXPECT_EQ(at(video, 2, 2), 0x11111111u);
  // Null marks the whole level, which brings over the pixels still waiting.
  ASSERT_EQ(backup->AddDirtyRect(nullptr), D3D_OK);
  ASSERT_EQ(device_->UpdateTexture(backup, video), D3D_OK);
  EXPECT_EQ(at(video, 3, 3), 0x22222222u);

  // Only system memory to default pool, between formats it can copy, from a source that fits
  // or has a level of the destination's size.
  IDirect3DTexture8* wrong = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_DEFAULT, &wrong), D3D_OK);
  // Size and pools are right here, so only the format is refused; the next call fails for its
  // swapped pools.
  EXPECT_EQ(device_->UpdateTexture(backup, wrong), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->UpdateTexture(video, backup), D3DERR_INVALIDCALL);
  wrong->Release();
  ASSERT_EQ(device_->CreateTexture(3, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &wrong), D3D_OK);
  // The format matches now, but the 4 x 4 source is larger than 3 x 3 and its single level has no
  // such size.
  EXPECT_EQ(device_->UpdateTexture(backup, wrong), D3DERR_INVALIDCALL);
  wrong->Release();
  backup->Release();
  video->Release();
}

}  // namespace
}  // namespace d3d8test
