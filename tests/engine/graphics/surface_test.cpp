// Surfaces: image surfaces from archive entries, files and sizes; clipped blits and copies;
// render targets and depth buffers through device loss; the video-memory count.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/graphics/texture_fixture.h"
#include "platform/d3dx8.h"

namespace {

// Pixel (x, y) of the test pictures: x + 1 in red and green (never black), y in blue.
uint32_t Coded(uint32_t x, uint32_t y) {
  // The column needs more than 8 bits: x 639 gives 640 = 0x280, so red is 2 and green 0x80. Only
  // the low byte of y is kept, so rows 256 apart look alike: row 300 stores 44.
  return 0xFF000000u | ((x + 1) & 0xFFFF) << 8 | (y & 0xFF);
}

class SurfaceTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    StartModules();
  }

  // Puts a full-screen picture into a surface of the back buffer's format. Since each pixel
  // encodes its own position, a blit can be checked for where its pixels came from, not just that
  // something was drawn.
  VornSurface* Screen() {
    VornSurface* s = CreateSurface(Archive("bgp_re", Picture(640, 480, Coded)).c_str(), "bgp_re",
                                   kVornSurfaceBackBuffer, nullptr);
    EXPECT_EQ(s->IsValid(), 1u);
    return s;
  }

  // Blits onto a target cleared to 0 and returns, per target column of row `row`, the source
  // column it shows (-1 for untouched pixels).
  std::vector<int32_t> BlitColumns(VornSurface* s, int32_t x, int32_t y, RECT r, int32_t row) {
    VornGraphics::Clear(0xFF000000u);
    s->Blit(x, y, r.left, r.top, r.right, r.bottom);
    std::vector<int32_t> columns;
    for (int32_t tx = 0; tx < 640; ++tx) {
      // Undoes Coded: shifting out the blue byte leaves x + 1. Source column 0 therefore reads as
      // 1 and becomes 0, while a black pixel can only be one that was not drawn.
      const uint32_t p = BackPixel(tx, row);
      columns.push_back(p == 0 ? -1 : static_cast<int32_t>(p >> 8) - 1);
    }
    return columns;
  }
};

// Builds the row that BlitColumns should return: target columns from up to but not including to
// show consecutive source columns, the rest are -1. Equal bounds mean an empty row.
std::vector<int32_t> Expected(int32_t from, int32_t to, int32_t firstSource) {
  std::vector<int32_t> v(640, -1);
  for (int32_t x = from; x < to; ++x) v[static_cast<size_t>(x)] = firstSource + (x - from);
  return v;
}

TEST_F(SurfaceTest, ArchiveEntriesBecomeImageSurfacesOfTheirKind) {
  VornSurface* s = Screen();
  EXPECT_EQ(s->GetWidth(), 640);
  EXPECT_EQ(s->GetHeight(), 480);
  EXPECT_EQ(s->GetFormat(), VornGraphics::GetBackBufferFormat());
  // A new surface goes to the top of the list of surfaces.
  EXPECT_EQ(VornSurface::List().GetTop(), s);
  const std::string path = Archive("pic", Picture(4, 4, Coded));
  // Indexed by kind. Kinds begin at 1, so entry 0 only fills the gap.
  const D3DFORMAT kinds[] = {D3DFMT_UNKNOWN, VornGraphics::GetBackBufferFormat(), D3DFMT_A1R5G5B5,
                             D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8};
  for (uint32_t kind = 1; kind <= 4; ++kind) {
    VornSurface* k = CreateSurface(path.c_str(), "pic", kind, nullptr);
    EXPECT_EQ(k->GetFormat(), kinds[kind]) << kind;
    EXPECT_EQ(k->IsValid(), 1u) << kind;
  }
  // An unknown kind still returns an object, but one that reports itself invalid.
  EXPECT_EQ(CreateSurface(path.c_str(), "pic", 9, nullptr)->IsValid(), 0u);
}

TEST_F(SurfaceTest, BlitsAreClippedAgainstTheTargetAndTheirOwnSurface) {
  VornSurface* s = Screen();
  // Clipping has to move both sides together. Source -5 to 10 at x 20 loses five columns on the
  // left, so column 0 lands at 25 and the row ends at 35. Source 600 to 700 at x 630 is first cut
  // to 640 by the surface, then to ten columns by the target.
  struct Case {
    int32_t x, y;
    RECT source;
    std::vector<int32_t> row0;
  };
  // clang-format off
  const Case cases[] = {
      {0, 0, {0, 0, 640, 480}, Expected(0, 640, 0)},
      {-10, 0, {0, 0, 640, 480}, Expected(0, 630, 10)},
      {600, 0, {0, 0, 100, 480}, Expected(600, 640, 0)},
      {20, 0, {-5, 0, 10, 480}, Expected(25, 35, 0)},       // left of its own surface
      {630, 0, {600, 0, 700, 480}, Expected(630, 640, 600)},  // right of it, and of the target
      {700, 0, {0, 0, 10, 10}, Expected(0, 0, 0)},            // wholly outside the target
      {0, 0, {650, 0, 700, 480}, Expected(0, 0, 0)},          // wholly outside its surface
      {0, 0, {30, 0, 20, 480}, Expected(0, 0, 0)},            // inverted
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(BlitColumns(s, c.x, c.y, c.source, 0), c.row0)
        << c.x << " " << c.source.left << ".." << c.source.right;
  }
  // Vertically: at y -20 source row 20 reaches row 0; rows above the surface move the rest down.
  VornGraphics::Clear(0xFF000000u);
  s->Blit(0, -20, 0, 0, 640, 480);
  EXPECT_EQ(BackPixel(3, 0), Coded(3, 20) & 0xFFFFFF);
  // The last source row, 479, moves up to 479 - 20 = 459, so row 460 stays clear.
  EXPECT_EQ(BackPixel(3, 459), Coded(3, 479) & 0xFFFFFF);
  EXPECT_EQ(BackPixel(3, 460), 0u);
  VornGraphics::Clear(0xFF000000u);
  s->Blit(0, 0, 0, -30, 640, 480);
  EXPECT_EQ(BackPixel(3, 29), 0u);
  // Source row 0 keeps its distance from the requested top edge of -30 and lands on row 30; the
  // last target row then shows 479 - 30 = 449.
  EXPECT_EQ(BackPixel(3, 30), Coded(3, 0) & 0xFFFFFF);
  EXPECT_EQ(BackPixel(3, 479), Coded(3, 449) & 0xFFFFFF);
}

TEST_F(SurfaceTest, AnUnloadableSurfaceIsInvalidAndDoesNothing) {
  const std::string path = Archive("pic", Picture(4, 4, Coded));
  // Covers a missing archive entry, a missing file, a missing plug-in picture and sizes that are
  // zero or negative. The creators return an object in each case, so callers have to ask IsValid
  // instead of testing for null.
  for (VornSurface* s : {CreateSurface(path.c_str(), "missing", 1, nullptr),
                         CreateSurface(dir_.File("none.bmp").c_str(), 1u, 0u, nullptr),
                         CreateSurfaceFromPlugin(dir_.Path().c_str(), "x.pic", 1, nullptr),
                         CreateSurface(0, 10, 1, nullptr), CreateDepthBuffer(-1, 4, nullptr),
                         CreateRenderTarget(4, 0, nullptr)}) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->IsValid(), 0u);
    VornGraphics::Clear(0xFF000000u);
    s->Blit(0, 0, 0, 0, 4, 4);
    EXPECT_EQ(BackPixel(1, 1), 0u);
    // Starts with a non-null pointer to prove that a failed Lock clears it and does not leave the
    // caller with a stale address.
    void* bits = reinterpret_cast<void*>(1);
    int32_t pitch = 1;
    EXPECT_EQ(s->Lock(&bits, &pitch), 0u);
    EXPECT_EQ(bits, nullptr);
    s->CopyFromTarget(0, 0, 0, 0, 4, 4);
    EXPECT_EQ(s->SetRenderTarget(), 0u);
    EXPECT_EQ(s->SetDepthBuffer(), 0u);
    // An invalid surface is still an object with one reference, which its creator has to release.
    EXPECT_EQ(s->Release(), 0);
  }
}

TEST_F(SurfaceTest, ImageFilesLoadWithTheirColourKey) {
  // A 4 x 2 picture saved as a BMP file by a texture of the back-buffer format.
  VornTexture* t = CreateTexture(4, 2, nullptr);
  t->Fill(0xFF00FF00u);
  ASSERT_EQ(t->SaveFile(dir_.File("pic.bmp").c_str()), 1u);
  // A colour key of 0 switches keying off, so the green pixels survive. The second surface uses
  // that same green as its key, and its pixels become 0, alpha included.
  VornSurface* plain =
      CreateSurface(dir_.File("pic.bmp").c_str(), kVornSurfaceA8R8G8B8, 0u, nullptr);
  VornSurface* keyed =
      CreateSurface(dir_.File("pic.bmp").c_str(), kVornSurfaceA8R8G8B8, 0xFF00FF00u, nullptr);
  ASSERT_EQ(plain->IsValid(), 1u);
  ASSERT_EQ(keyed->IsValid(), 1u);
  EXPECT_EQ(plain->GetWidth(), 4);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(plain->Lock(&bits, &pitch), 1u);
  EXPECT_EQ(*static_cast<uint32_t*>(bits), 0xFF00FF00u);
  plain->Unlock();
  ASSERT_EQ(keyed->Lock(&bits, &pitch), 1u);
  EXPECT_EQ(*static_cast<uint32_t*>(bits), 0u);
  keyed->Unlock();
}

TEST_F(SurfaceTest, PictureFilesAreFoundBesideTheProgramFromAnyFolder) {
  char exe[4096] = {};
  // readlink writes no terminating zero. The zeroed buffer and the size reduced by one make sure
  // that the string ends.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  // The process id keeps test programs that run at the same time from sharing a file.
  const std::string name = "beside_" + std::to_string(getpid()) + ".bmp";
  const std::string beside = std::string(exe).substr(0, std::string(exe).rfind('/') + 1) + name;
  VornTexture* t = CreateTexture(4, 2, nullptr);
  t->Fill(0xFF0000FFu);
  ASSERT_EQ(t->SaveFile(beside.c_str()), 1u);
  char cwd[4096] = {};
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  for (int creator = 0; creator < 2; ++creator) {
    // The bare file name does not exist in this folder, so loading succeeds only through the
    // search beside the program.
    ASSERT_EQ(chdir(dir_.Path().c_str()), 0);  // another folder is current
    // Both creators are held through their common base so that one Release serves them; the cast
    // back below must follow the same creator number.
    VornObject* made = creator == 0
                           ? static_cast<VornObject*>(
                                 CreateSurface(name.c_str(), kVornSurfaceA8R8G8B8, 0u, nullptr))
                           : static_cast<VornObject*>(CreateTexture(name.c_str(), 0u, 1, nullptr));
    const uint32_t valid = creator == 0 ? static_cast<VornSurface*>(made)->IsValid()
                                        : static_cast<VornTexture*>(made)->IsValid();
    EXPECT_EQ(valid, 1u) << (creator == 0 ? "surface" : "texture");
    made->Release();
  }
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  EXPECT_EQ(chdir(cwd), 0);
  std::remove(beside.c_str());
}

TEST_F(SurfaceTest, CopiesFromTheTargetAreClippedToTheSurface) {
  VornSurface* s = CreateSurface(16, 16, kVornSurfaceBackBuffer, nullptr);
  ASSERT_EQ(s->IsValid(), 1u);
  VornSurface* screen = Screen();
  screen->Blit(0, 0, 0, 0, 640, 480);
  // Target x -4 cuts four columns, so the source starts at 104. The 16-row surface has room only
  // for rows 10 to 15, which take source rows 200 to 205; its last pixel (15, 15) comes from (119,
  // 205).
  s->CopyFromTarget(-4, 10, 100, 200, 120, 220);  // 16 x 6 land at (0, 10)
  VornGraphics::Clear(0xFF000000u);
  s->CopyFromBackBuffer(0, 0, 300, 300, 302, 302);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(s->Lock(&bits, &pitch), 1u);
  // Steps by pitch between rows, since a locked row may be longer than 16 pixels of 4 bytes, and
  // masks off the top byte.
  auto at = [&](int32_t x, int32_t y) {
    return *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + y * pitch + x * 4) & 0xFFFFFF;
  };
  EXPECT_EQ(at(0, 10), Coded(104, 200) & 0xFFFFFF);
  EXPECT_EQ(at(15, 15), Coded(119, 205) & 0xFFFFFF);
  EXPECT_EQ(at(1, 1), 0u);  // the cleared back buffer
  s->Unlock();
}

TEST_F(SurfaceTest, RenderTargetsAndDepthBuffersComeBackAfterADeviceLoss) {
  const int32_t before = VornGraphics::GetVideoMemoryUse();
  VornSurface* target = CreateRenderTarget(64, 32, nullptr);
  VornSurface* depth = CreateDepthBuffer(64, 32, nullptr);
  VornSurface* image = Screen();
  ASSERT_EQ(target->IsValid(), 1u);
  ASSERT_EQ(depth->IsValid(), 1u);
  EXPECT_EQ(target->IsRenderTarget(), 1u);
  EXPECT_EQ(depth->IsDepthBuffer(), 1u);
  EXPECT_EQ(depth->GetFormat(), D3DFMT_D16);
  // The count is 8192 bytes for the 32-bit target plus 4096 for the 16-bit depth buffer. The image
  // surface was created in between and adds nothing.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse() - before, 64 * 32 * 4 + 64 * 32 * 2);
  ASSERT_EQ(target->SetRenderTarget(), 1u);
  ASSERT_EQ(depth->SetDepthBuffer(), 1u);
  VornGraphics::ResetRenderTarget();
  ASSERT_EQ(depth->SetDepthBuffer(), 0u);  // smaller than the back buffer

  // Bind it to its own target again, so that recovery has a depth buffer to restore.
  ASSERT_EQ(target->SetRenderTarget(), 1u);
  ASSERT_EQ(depth->SetDepthBuffer(), 1u);
  VornGraphics::ResetRenderTarget();
  VornSurface* recorded = nullptr;
  // Resetting the target does not erase the record of the last depth buffer. The getter adds a
  // reference, which is released below.
  VornGraphics::GetDepthSurface(&recorded);
  EXPECT_EQ(recorded, depth);
  recorded->Release();

  platform::testing::LoseDevices(true);
  // Present notices the loss and drops the target and depth surfaces, which the device cannot be
  // reset with. The image surface survives.
  VornGraphics::Present();
  EXPECT_EQ(target->GetSurface(), nullptr);
  EXPECT_EQ(depth->GetSurface(), nullptr);
  EXPECT_NE(image->GetSurface(), nullptr);
  platform::testing::ReleaseDeviceLoss();
  // With the loss over, the next Present recovers the device and creates both surfaces again,
  // counting their memory once and not twice.
  VornGraphics::Present();
  EXPECT_NE(target->GetSurface(), nullptr);
  EXPECT_NE(depth->GetSurface(), nullptr);
  EXPECT_EQ(target->IsValid(), 1u);
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse() - before, 64 * 32 * 4 + 64 * 32 * 2);
  EXPECT_EQ(BlitColumns(image, 0, 0, RECT{0, 0, 640, 480}, 7), Expected(0, 640, 0));

  target->Release();
  depth->Release();
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), before);
  // Releasing the recorded depth buffer must also clear the record, which would otherwise point to
  // a destroyed object.
  VornGraphics::GetDepthSurface(&recorded);
  EXPECT_EQ(recorded, nullptr);
}

TEST_F(SurfaceTest, FinalizeReleasesEveryListedSurfaceOnce) {
  VornSurface* kept = CreateSurface(8, 8, 1, nullptr);
  // With a second reference, the surface outlives Finalize. The last Release returning 0 shows
  // that Finalize took exactly one.
  kept->AddRef();
  CreateRenderTarget(8, 8, nullptr);
  const int32_t used = VornGraphics::GetVideoMemoryUse();
  VornSurface::Finalize();
  EXPECT_EQ(VornSurface::List().GetCount(), 0u);
  // The render target had a single reference, so it is destroyed and gives back its 256 bytes.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), used - 8 * 8 * 4);
  EXPECT_EQ(kept->Release(), 0);
}

}  // namespace
