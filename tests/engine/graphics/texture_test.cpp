// Textures: creation from archive entries and empty, the fit to free texture memory, the
// backup that survives device loss, the video-memory count and the release.
#include <dlfcn.h>

#include <fstream>

#include "engine/graphics/texture_fixture.h"
#include "support/build_folders.h"

namespace {

// Follows textures from creation to release: from archives, plug-ins or empty, under limited
// memory and device capabilities, through device loss and up to the final reference. Most pictures
// carry four coloured quadrants, which DrawnQuadrants draws and reads back, so cropping, flipping
// or a wrong scale shows up as a wrong colour. Tests that limit texture memory or alter the
// adapter's capabilities do so before StartModules. Video-memory counts are compared with a value
// taken after the start, so what the device itself uses drops out.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu,
                   kWhite = 0xFFFFFFFFu;

// Four quadrants: red, green / blue, white.
uint32_t Quadrants(uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  // Integer halves split the picture: at 48 x 20, x below 24 and y below 10 is red.
  if (y < h / 2) return x < w / 2 ? kRed : kGreen;
  return x < w / 2 ? kBlue : kWhite;
}

// Compares what reaches the screen rather than what is stored, so the same check works for
// textures that were halved or stretched when created.
class TextureCreation : public TextureTest {
 protected:
  // Draws the whole picture onto (0, 0, w, h) of a black target and reads the centres of its
  // four quadrants.
  std::vector<uint32_t> DrawnQuadrants(VornTexture* t, int32_t w, int32_t h) {
    VornGraphics::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    VornGraphics::SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    VornGraphics::BeginScene();
    VornGraphics::Clear(0xFF000000u);
    RECT dest{0, 0, w, h};
    // The source is given in picture coordinates, not in texture size. A 512-pixel picture kept in
    // a 256-pixel texture is still addressed as 0 to 512.
    RECT source{0, 0, t->GetImageWidth(), t->GetImageHeight()};
    t->Draw(&dest, 0.0f, &source, 0xFFFFFFFFu, kVornBlendNone);
    VornGraphics::EndScene();
    return {BackPixel(w / 4, h / 4), BackPixel(3 * w / 4, h / 4), BackPixel(w / 4, 3 * h / 4),
            BackPixel(3 * w / 4, 3 * h / 4)};
  }
  // Alpha is masked off because BackPixel returns colour bits only.
  const std::vector<uint32_t> kQuadrantColours{kRed & 0xFFFFFF, kGreen & 0xFFFFFF, kBlue & 0xFFFFFF,
                                               kWhite & 0xFFFFFF};
};

TEST_F(TextureCreation, ArchiveEntriesTakeTheFormatOfTheirAlphaFlag) {
  struct Case {
    uint32_t alpha;
    bool fullColour;
    D3DFORMAT format;
    int32_t bytes;
  };
  // The device offers every colour format: normal A1R5G5B5, alpha A4R4G4B4, full A8R8G8B8.
  for (const Case& c : {Case{1, false, D3DFMT_A4R4G4B4, 2}, Case{0, false, D3DFMT_A1R5G5B5, 2},
                        Case{1, true, D3DFMT_A8R8G8B8, 4}, Case{0, true, D3DFMT_A8R8G8B8, 4}}) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " full " << c.fullColour);
    // Each case gets a fresh device, since the 32-bit request and the textures of the case before
    // would otherwise carry over. The temporary folder stays, and the archive in it is written
    // anew.
    TearDown();
    SetUp();
    StartModules();
    if (c.fullColour) VornGraphics::SetUse32BitTexture();
    const std::string path =
        Archive("title_menu",
                Picture(48, 20, [](uint32_t x, uint32_t y) { return Quadrants(x, y, 48, 20); }));
    const int32_t before = VornGraphics::GetVideoMemoryUse();
    // The entry was stored as "title_menu", so this also checks that the lookup ignores case.
    VornTexture* t = CreateTexture(path.c_str(), "TITLE_MENU", c.alpha, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->IsValid(), 1u);
    EXPECT_EQ(VornTexture::List().GetTop(), t);
    EXPECT_EQ(t->GetFormat(), c.format);
    EXPECT_EQ(t->GetWidth(), 48);
    EXPECT_EQ(t->GetHeight(), 20);
    EXPECT_EQ(t->GetImageWidth(), 48);
    EXPECT_FLOAT_EQ(t->GetInvWidth(), 1.0f / 48);
    EXPECT_FLOAT_EQ(t->GetInvHeight(), 1.0f / 20);
    // The size covers the device's texture and its backup, while the video-memory count below
    // takes in only one of them: at two bytes per pixel 3840 against 1920.
    EXPECT_EQ(t->GetByteSize(), static_cast<uint32_t>(48 * 20 * 2 * c.bytes));
    EXPECT_EQ(VornGraphics::GetVideoMemoryUse() - before, 48 * 20 * c.bytes);
    EXPECT_EQ(DrawnQuadrants(t, 48, 20), kQuadrantColours);
    EXPECT_EQ(t->Release(), 0);
    EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), before);
  }
}

TEST_F(TextureCreation, AnUnreadablePictureGivesAnInvalidTextureThatDoesNothing) {
  StartModules();
  const std::string path =
      Archive("present", Picture(4, 4, [](uint32_t, uint32_t) { return kRed; }));
  const int32_t before = VornGraphics::GetVideoMemoryUse();
  for (VornTexture* t : {CreateTexture(path.c_str(), "missing", 1, nullptr),
                         CreateTexture(dir_.File("none.dat").c_str(), "present", 1, nullptr),
                         CreateTexture(dir_.File("none.bmp").c_str(), 0u, 1, nullptr),
                         CreateTextureFromPlugin(dir_.Path().c_str(), "none.pic", 1, nullptr),
                         CreateTexture(0, 16, 1, nullptr)}) {
    // Failed creation still returns an object that sits on the texture list and has to be
    // released; callers must test IsValid, not the pointer.
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->IsValid(), 0u);
    EXPECT_EQ(t->GetOwnerList(), &VornTexture::List());
    platform::testing::RecordDraws(true);
    RECT r{0, 0, 4, 4};
    t->Draw(&r, 0.0f, &r, 0xFFFFFFFFu, kVornBlendNone);
    t->DrawRotate(&r, 0.0f, &r, 100, 0xFFFFFFFFu, kVornBlendSub);
    EXPECT_TRUE(platform::testing::RecordedDraws().empty());
    // Values other than null and zero, so that the checks can tell whether a failed Lock clears
    // its outputs.
    void* bits = reinterpret_cast<void*>(1);
    int32_t pitch = 7;
    EXPECT_EQ(t->Lock(&bits, &pitch), 0u);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(pitch, 0);
    t->Fill(0xFFFFFFFFu);
    EXPECT_EQ(t->SaveFile(dir_.File("out.bmp").c_str()), 0u);
    EXPECT_EQ(t->Release(), 0);
  }
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), before);
  // A refused save must not leave an empty file behind.
  EXPECT_FALSE(std::ifstream(dir_.File("out.bmp")).good());
}

TEST_F(TextureCreation, APictureIsHalvedUntilItFitsTheFreeTextureMemoryAndStillDrawsWhole) {
  // 512 x 512 x 4 bytes with the 10 % margin does not fit in 1 MB free; 256 x 256 does.
  platform::testing::SetTextureMemory(2u << 20);
  StartModules();
  VornGraphics::SetUse32BitTexture();
  const std::string path = Archive(
      "big", Picture(512, 512, [](uint32_t x, uint32_t y) { return Quadrants(x, y, 512, 512); }));
  int calls = 0;
  // The callback converts to a plain function pointer, so it can't capture the local count and
  // reaches it through a static pointer, which is set again on each run.
  static int* counter;
  counter = &calls;
  VornTexture* t =
      CreateTexture(path.c_str(), "big", 1, [](uint32_t) -> uint32_t { return ++*counter; });
  ASSERT_EQ(t->IsValid(), 1u);
  // At 512 x 512 the picture takes 1048576 bytes, 1153434 with the margin; one halving brings that
  // down to 262144 and 288358.
  EXPECT_EQ(t->GetWidth(), 256);
  EXPECT_EQ(t->GetHeight(), 256);
  EXPECT_EQ(t->GetImageWidth(), 512);
  // The inverse size follows the picture, not the stored texture, so source position 512 still
  // gives a coordinate of 1.0 and the whole texture is drawn.
  EXPECT_FLOAT_EQ(t->GetInvWidth(), 1.0f / 512);
  EXPECT_GT(calls, 5);
  EXPECT_EQ(DrawnQuadrants(t, 400, 400), kQuadrantColours);
}

TEST_F(TextureCreation, TooLittleFreeMemoryLeavesFittedTexturesInvalidButNotTheOthers) {
  platform::testing::SetTextureMemory(512u << 10);
  StartModules();
  const std::string path = Archive("small", Picture(8, 8, [](uint32_t, uint32_t) { return kRed; }));
  // An 8 x 8 texture takes 256 bytes at most, yet both creations that fit their size to free
  // memory fail here. The overload without an alpha flag and the render target don't depend on
  // that fitting.
  EXPECT_EQ(CreateTexture(path.c_str(), "small", 1, nullptr)->IsValid(), 0u);
  EXPECT_EQ(CreateTexture(8, 8, 0u, nullptr)->IsValid(), 0u);
  EXPECT_EQ(CreateTexture(8, 8, nullptr)->IsValid(), 1u);
  EXPECT_EQ(CreateRenderTargetTexture(8, 8, 1, nullptr)->IsValid(), 1u);
}

TEST_F(TextureCreation, PluginPicturesBecomeTexturesAndSurfaces) {
  // The build's test plug-in reads "TSPI" files: blue = 10 x, green = 10 y, red = 77. It
  // hands its picture back in the host's local memory, reachable when the program exports it.
  if (dlsym(RTLD_DEFAULT, "LocalAlloc") == nullptr) GTEST_SKIP();
  {
    // The plug-in is copied because the loader is given a folder to search. The enclosing block
    // closes both streams, so the copy is complete before it is loaded.
    std::ifstream in(BuildFolder() + "/tests/plugins/test_spi_0.spi", std::ios::binary);
    std::ofstream out(dir_.File("test.spi"), std::ios::binary);
    ASSERT_TRUE(in.good());
    out << in.rdbuf();
  }
  std::vector<char> file(4096, 0);
  // The signature is followed by width 6 and height 4 as little-endian 32-bit values.
  const char head[12] = {'T', 'S', 'P', 'I', 6, 0, 0, 0, 4, 0, 0, 0};
  std::copy(std::begin(head), std::end(head), file.begin());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the plug-in reads it.
  std::ofstream(dir_.File("pic.tsp"), std::ios::binary).write(file.data(), 4096);
  StartModules();
  VornGraphics::SetUse32BitTexture();
  const std::string picture = dir_.File("pic.tsp");
  VornTexture* t = CreateTextureFromPlugin(dir_.Path().c_str(), picture.c_str(), 1, nullptr);
  VornSurface* s =
      CreateSurfaceFromPlugin(dir_.Path().c_str(), picture.c_str(), kVornSurfaceA8R8G8B8, nullptr);
  ASSERT_EQ(t->IsValid(), 1u);
  ASSERT_EQ(s->IsValid(), 1u);
  EXPECT_EQ(t->GetImageWidth(), 6);
  EXPECT_EQ(s->GetHeight(), 4);
  void* bits = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(t->Lock(&bits, &pitch), 1u);
  // Pixel 2 of row 3, the last row: blue 10 * 2, green 10 * 3, red 77. A picture stored upside
  // down would have green 0 here. Reading whole 32-bit values relies on the 32-bit formats
  // requested above.
  EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + 3 * pitch)[2] & 0xFFFFFF,
            77u << 16 | 30u << 8 | 20u);
  t->Unlock();
  ASSERT_EQ(s->Lock(&bits, &pitch), 1u);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(bits) + 3 * pitch)[2] & 0xFFFFFF,
            77u << 16 | 30u << 8 | 20u);
  s->Unlock();
}

TEST_F(TextureCreation, AHugeFreeTextureMemoryKeepsTheFullSize) {
  // The largest unsigned value would be -1 if it were handled as a signed number, and adding a
  // margin to it could overflow; either would shrink or refuse the texture.
  platform::testing::SetTextureMemory(0xFFFFFFFFu);
  StartModules();
  VornTexture* t = CreateTexture(1024, 1024, 1, nullptr);
  EXPECT_EQ(t->IsValid(), 1u);
  EXPECT_EQ(t->GetWidth(), 1024);
}

TEST_F(TextureCreation, ADeviceThatRoundsUpStretchesThePictureOverTheWholeTexture) {
  D3DCAPS8 caps = platform::testing::GetAdapterCaps(D3DDEVTYPE_HAL);
  // With this capability set, texture sides must be powers of two, so 640 x 480 is rounded up to
  // 1024 x 512.
  caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
  platform::testing::SetAdapterCaps(D3DDEVTYPE_HAL, caps);
  StartModules();
  VornGraphics::SetUse32BitTexture();
  const std::string path =
      Archive("screen",
              Picture(640, 480, [](uint32_t x, uint32_t y) { return Quadrants(x, y, 640, 480); }));
  VornTexture* t = CreateTexture(path.c_str(), "screen", 1, nullptr);
  ASSERT_EQ(t->IsValid(), 1u);
  EXPECT_EQ(t->GetWidth(), 1024);
  EXPECT_EQ(t->GetHeight(), 512);
  // The picture keeps its own size for source rectangles: position 640 maps to coordinate 1.0, the
  // right edge of the 1024-pixel texture.
  EXPECT_EQ(t->GetImageWidth(), 640);
  EXPECT_EQ(DrawnQuadrants(t, 640, 480), kQuadrantColours);
}

TEST_F(TextureCreation, EmptyTexturesTakeTheirFormatAndKeepWhatIsWrittenIntoThem) {
  StartModules();
  VornTexture* alpha = CreateTexture(256, 128, 1, nullptr);
  EXPECT_EQ(alpha->GetFormat(), D3DFMT_A4R4G4B4);
  EXPECT_EQ(alpha->GetImageWidth(), 256);
  VornTexture* movie = CreateTexture(40, 30, nullptr);
  EXPECT_EQ(movie->GetFormat(), D3DFMT_X8R8G8B8);
  EXPECT_EQ(movie->IsRenderTarget(), 0u);
  VornTexture* target = CreateRenderTargetTexture(32, 32, 0, nullptr);
  EXPECT_EQ(target->GetFormat(), D3DFMT_X8R8G8B8);
  EXPECT_EQ(target->IsRenderTarget(), 1u);
  EXPECT_EQ(CreateRenderTargetTexture(32, 32, 1, nullptr)->GetFormat(), D3DFMT_A8R8G8B8);
  // Only textures created as render targets can take the drawing; others report 0.
  EXPECT_EQ(movie->SetRenderTarget(), 0u);

  // A render-target texture takes the drawing, and Reset of the render target gives it back.
  ASSERT_EQ(target->SetRenderTarget(), 1u);
  VornGraphics::Clear(0xFF123456u);
  VornGraphics::ResetRenderTarget();
  // Blackening the back buffer afterwards means the colour found at the end can only have come
  // from the texture. Had the first Clear gone to the back buffer, it would be wiped here.
  VornGraphics::Clear(0xFF000000u);
  VornGraphics::SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  VornGraphics::BeginScene();
  RECT dest{0, 0, 32, 32};
  target->Draw(&dest, 0.0f, &dest, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::EndScene();
  EXPECT_EQ(BackPixel(16, 16), 0x123456u);
}

TEST_F(TextureCreation, TexturesComeBackFromTheirBackupsAfterADeviceLoss) {
  StartModules();
  VornGraphics::SetUse32BitTexture();
  const std::string path = Archive(
      "pic", Picture(64, 64, [](uint32_t x, uint32_t y) { return Quadrants(x, y, 64, 64); }));
  VornTexture* t = CreateTexture(path.c_str(), "pic", 1, nullptr);
  VornTexture* target = CreateRenderTargetTexture(16, 16, 1, nullptr);
  const int32_t used = VornGraphics::GetVideoMemoryUse();
  platform::testing::LoseDevices(true);
  // Present is where the loss gets noticed and the device textures are dropped. The texture stays
  // valid meanwhile, because its backup can still restore it.
  VornGraphics::Present();
  EXPECT_EQ(t->GetTexture(), nullptr);
  EXPECT_EQ(target->GetTexture(), nullptr);
  EXPECT_EQ(t->IsValid(), 1u);
  RECT r{0, 0, 64, 64};
  t->Draw(&r, 0.0f, &r, 0xFFFFFFFFu, kVornBlendNone);  // bound while lost: nothing to draw

  platform::testing::ReleaseDeviceLoss();
  // With the device available again, this Present rebuilds the textures.
  VornGraphics::Present();
  ASSERT_NE(t->GetTexture(), nullptr);
  EXPECT_NE(target->GetTexture(), nullptr);
  EXPECT_EQ(target->IsRenderTarget(), 1u);
  // An equal count shows that rebuilt textures are neither counted twice nor left out.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), used);
  EXPECT_EQ(DrawnQuadrants(t, 64, 64), kQuadrantColours);
}

TEST_F(TextureCreation, AFailedRebuildLeavesTheTextureInvalidAndUncountedOnce) {
  StartModules();
  const int32_t before = VornGraphics::GetVideoMemoryUse();
  VornTexture* t = CreateTexture(32, 32, 1, nullptr);
  ASSERT_EQ(t->IsValid(), 1u);
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse() - before, 32 * 32 * 2);
  // The texture uses a two-byte format, so accepting only A8R8G8B8 makes its rebuild fail. A
  // single Present covers both the loss and the attempt to rebuild.
  platform::testing::SetAcceptedTextureFormats({D3DFMT_A8R8G8B8});
  platform::testing::LoseDevices(false);
  VornGraphics::Present();
  EXPECT_EQ(t->IsValid(), 0u);
  EXPECT_EQ(t->GetTexture(), nullptr);
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), before);
  t->Release();
  // The failed rebuild already took the 2048 bytes off the count; if Release took them off again,
  // the count would end below its start.
  EXPECT_EQ(VornGraphics::GetVideoMemoryUse(), before);
}

TEST_F(TextureCreation, AReleasedTextureIsNeverStillBound) {
  StartModules();
  VornTexture* t = CreateTexture(16, 16, 1, nullptr);
  RECT r{0, 0, 16, 16};
  t->Draw(&r, 0.0f, &r, 0xFFFFFFFFu, kVornBlendNone);
  VornTexture* bound = nullptr;
  // GetTexture adds a reference for the caller, so two releases are needed below: one for this
  // pointer and one for the creation.
  VornGraphics::GetTexture(&bound, 0);
  EXPECT_EQ(bound, t);
  bound->Release();
  t->Release();
  VornGraphics::GetTexture(&bound, 0);
  EXPECT_EQ(bound, nullptr);
  IDirect3DBaseTexture8* onDevice = nullptr;
  // The device is asked directly too, as the engine's own record could be cleared while the device
  // still held the texture.
  VornGraphics::GetDevice()->GetTexture(0, &onDevice);
  EXPECT_EQ(onDevice, nullptr);
}

TEST_F(TextureCreation, FinalizeReleasesEveryListedTextureOnce) {
  StartModules();
  VornTexture* kept = CreateTexture(8, 8, 1, nullptr);
  // With a second reference the texture outlives Finalize, which drops just one reference per
  // listed texture.
  kept->AddRef();
  CreateTexture(8, 8, 0u, nullptr);
  const uint32_t live = platform::testing::LiveD3D8Resources();
  VornTexture::Finalize();
  EXPECT_EQ(VornTexture::List().GetCount(), 0u);
  // Each texture holds two device resources. Finalize frees those of the unnamed texture, and the
  // final Release of the kept one frees the other two, making four.
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), live - 2);
  EXPECT_EQ(kept->Release(), 0);
  EXPECT_EQ(platform::testing::LiveD3D8Resources(), live - 4);
}

}  // namespace
