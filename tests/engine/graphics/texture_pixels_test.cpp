// Texture pixel operations: fills in each format, saved pictures read back, and the clipped
// copies between a texture and the render target, the back buffer and a surface.
#include <fstream>
#include <iterator>

#include "engine/graphics/texture_fixture.h"

namespace {

class TexturePixels : public TextureTest {
 protected:
  // A fresh device and a w x h texture of the format: the texture formats through the alpha
  // flag and the 32-bit request, the others as the back-buffer format of a desktop in it.
  VornTexture* Make(D3DFORMAT format, int32_t w, int32_t h) {
    TearDown();
    SetUp();
    const bool backBuffer =
        format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5;
    if (backBuffer) platform::testing::SetDesktopMode({1024, 768, 60, format});
    StartModules();
    if (format == D3DFMT_A8R8G8B8) VornGraphics::SetUse32BitTexture();
    VornTexture* t = backBuffer ? CreateTexture(w, h, nullptr)
                                : CreateTexture(w, h, format == D3DFMT_A1R5G5B5 ? 0u : 1u, nullptr);
    EXPECT_EQ(t->GetFormat(), format);
    return t;
  }

  // Every pixel of the backup, as 16- or 32-bit values.
  static std::vector<uint32_t> Pixels(VornTexture* t) {
    void* bits = nullptr;
    int32_t pitch = 0;
    std::vector<uint32_t> out;
    if (!t->Lock(&bits, &pitch)) return out;
    const int32_t bpp = static_cast<int32_t>(VornGraphics::GetFormatBytes(t->GetFormat()));
    for (int32_t y = 0; y < t->GetHeight(); ++y)
      for (int32_t x = 0; x < t->GetWidth(); ++x) {
        uint32_t p = 0;
        std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * bpp,
                    static_cast<size_t>(bpp));
        out.push_back(p);
      }
    t->Unlock();
    return out;
  }

  // Writes (x + 1) << 8 | y into every pixel of the backup (alpha set in 32-bit formats)
  // and uploads it.
  static void Code(VornTexture* t) {
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(t->Lock(&bits, &pitch), 1u);
    const size_t bpp = VornGraphics::GetFormatBytes(t->GetFormat());
    for (int32_t y = 0; y < t->GetHeight(); ++y)
      for (int32_t x = 0; x < t->GetWidth(); ++x) {
        const uint32_t v = (bpp == 4 ? 0xFF000000u : 0u) | Coded(x, y);
        std::memcpy(static_cast<uint8_t*>(bits) + y * pitch + x * static_cast<int32_t>(bpp), &v,
                    bpp);
      }
    t->Unlock();
    t->Update();
  }

  // A pixel of the back buffer in its own format (colour bits only for 32-bit formats).
  static uint32_t Target(int32_t x, int32_t y) {
    void* bits = nullptr;
    int32_t pitch = 0;
    EXPECT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    const size_t bpp = VornGraphics::GetFormatBytes(VornGraphics::GetBackBufferFormat());
    uint32_t p = 0;
    std::memcpy(&p, static_cast<uint8_t*>(bits) + y * pitch + x * static_cast<int32_t>(bpp), bpp);
    VornGraphics::UnlockBackBuffer();
    return bpp == 4 ? p & 0xFFFFFFu : p;
  }
  static uint32_t Coded(int32_t x, int32_t y) {
    return static_cast<uint32_t>(x + 1) << 8 | static_cast<uint32_t>(y);
  }
};

TEST_F(TexturePixels, FillsPackTheColourIntoEachFormat) {
  struct Case {
    D3DFORMAT format;
    uint32_t argb;
    uint32_t pixel;
  };
  // clang-format off
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0x00000000u, 0x00000000u}, {D3DFMT_A8R8G8B8, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {D3DFMT_A8R8G8B8, 0x20808080u, 0xFF808080u}, {D3DFMT_A8R8G8B8, 0x00FF0000u, 0xFFFF0000u},
      {D3DFMT_X8R8G8B8, 0xFF102030u, 0xFF102030u}, {D3DFMT_R5G6B5, 0x00000000u, 0x0000u},
      {D3DFMT_R5G6B5, 0xFFFFFFFFu, 0xFFFFu},       {D3DFMT_R5G6B5, 0xFF808080u, 0x8410u},
      {D3DFMT_R5G6B5, 0xFFFF0000u, 0xF800u},       {D3DFMT_R5G6B5, 0xFF000000u, 0x0000u},
      {D3DFMT_X1R5G5B5, 0xFF00FF00u, 0x83E0u},     {D3DFMT_A1R5G5B5, 0xFF808080u, 0xC210u},
      {D3DFMT_A1R5G5B5, 0xFF000000u, 0x8000u},     {D3DFMT_A1R5G5B5, 0x00000000u, 0x0000u},
      {D3DFMT_A4R4G4B4, 0xFF0000FFu, 0xF00Fu},     {D3DFMT_A4R4G4B4, 0xFFFFFFFFu, 0xFFFFu},
      {D3DFMT_A4R4G4B4, 0xFF808080u, 0xF888u},
  };
  // clang-format on
  for (const Case& c : cases) {
    // An odd width: rows are filled pixel by pixel, whatever the pitch.
    VornTexture* t = Make(c.format, 5, 3);
    t->Fill(c.argb);
    EXPECT_EQ(Pixels(t), std::vector<uint32_t>(15, c.pixel))
        << VornGraphics::GetFormatName(c.format) << " " << std::hex << c.argb;
  }
}

TEST_F(TexturePixels, AFilledTextureShowsItsColourOnceUpdated) {
  VornTexture* t = Make(D3DFMT_A8R8G8B8, 16, 16);
  t->Fill(0xFF336699u);
  t->Update();
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF000000u);
  RECT r{0, 0, 16, 16};
  t->Draw(&r, 0.0f, &r, 0xFFFFFFFFu, kVornBlendNone);
  VornGraphics::EndScene();
  EXPECT_EQ(BackPixel(8, 8), 0x336699u);
}

TEST_F(TexturePixels, SavedPicturesAre24BitBottomUpInEveryFormat) {
  for (D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5,
                           D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4}) {
    SCOPED_TRACE(VornGraphics::GetFormatName(format));
    VornTexture* t = Make(format, 32, 32);
    t->Fill(0xFFFF0000u);
    // The top row white: it is the file's last row.
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(t->Lock(&bits, &pitch), 1u);
    std::memset(bits, 0xFF, static_cast<size_t>(pitch));
    t->Unlock();
    const std::string path = dir_.File("saved.bmp");
    ASSERT_EQ(t->SaveFile(path.c_str()), 1u);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 3126u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(file[2] | file[3] << 8, 3126);
    EXPECT_EQ(file[10], 54);
    EXPECT_EQ(file[14], 40);
    EXPECT_EQ(file[18], 32);
    EXPECT_EQ(file[22], 32);
    EXPECT_EQ(file[28], 24);
    // Row 0 of the file is the bottom row (red: B 0, G 0, R 255); the last is the white one.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 57),
              (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(file.end() - 3, file.end()),
              (std::vector<uint8_t>{255, 255, 255}));
  }
}

TEST_F(TexturePixels, ASaveThatCannotBeWrittenReportsFailure) {
  VornTexture* t = Make(D3DFMT_A8R8G8B8, 4, 4);
  EXPECT_EQ(t->SaveFile(dir_.File("no/such/folder.bmp").c_str()), 0u);
}

TEST_F(TexturePixels, CopiesToTheTargetAreClippedOnBothSides) {
  for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5}) {
    SCOPED_TRACE(VornGraphics::GetFormatName(format));
    VornTexture* t = Make(format, 32, 32);
    Code(t);
    VornGraphics::Clear(0xFF000000u);
    t->CopyToTarget(-8, 0, 0, 0, 32, 32);
    EXPECT_EQ(Target(0, 5), Coded(8, 5));
    EXPECT_EQ(Target(23, 31), Coded(31, 31));
    EXPECT_EQ(Target(24, 5), 0u);
    // Past the target's right edge, and with a source rectangle reaching out of the texture.
    VornGraphics::Clear(0xFF000000u);
    t->CopyToTarget(630, 100, 20, -4, 40, 8);
    EXPECT_EQ(Target(630, 104), Coded(20, 0));
    EXPECT_EQ(Target(639, 111), Coded(29, 7));
    EXPECT_EQ(Target(630, 103), 0u);
    EXPECT_EQ(Target(630, 112), 0u);
  }
}

TEST_F(TexturePixels, CopiesFromTheTargetAndBackBufferReachTheVideoTexture) {
  VornTexture* t = Make(D3DFMT_X8R8G8B8, 16, 16);
  t->Fill(0xFF000000u);
  t->Update();
  VornGraphics::Clear(0xFF000000u);
  RECT red{10, 10, 20, 20};
  VornGraphics::ClearRect(&red, 0xFFFF0000u);
  t->CopyFromTarget(-2, 0, 10, 10, 30, 30);  // clipped: target (12..27, 10..25) to (0, 0)
  RECT blue{0, 0, 4, 4};
  VornGraphics::ClearRect(&blue, 0xFF0000FFu);
  t->CopyFromBackBuffer(12, 12, 0, 0, 4, 4);  // 4 x 4 at (12, 12)
  VornGraphics::Clear(0xFF00FF00u);
  t->CopyToTarget(100, 100, 0, 0, 16, 16);
  EXPECT_EQ(BackPixel(100, 100), 0xFF0000u);
  EXPECT_EQ(BackPixel(107, 109), 0xFF0000u);
  EXPECT_EQ(BackPixel(108, 100), 0u);
  EXPECT_EQ(BackPixel(112, 112), 0x0000FFu);
  EXPECT_EQ(BackPixel(115, 115), 0x0000FFu);
}

TEST_F(TexturePixels, CopiesFromASurfaceLandInTheBackupAndAreUploaded) {
  VornTexture* t = Make(D3DFMT_X8R8G8B8, 8, 8);
  t->Fill(0xFF000000u);
  VornTexture* source = CreateTexture(8, 8, nullptr);
  Code(source);
  ASSERT_EQ(source->SaveFile(dir_.File("coded.bmp").c_str()), 1u);
  VornSurface* s =
      CreateSurface(dir_.File("coded.bmp").c_str(), kVornSurfaceBackBuffer, 0u, nullptr);
  ASSERT_EQ(s->IsValid(), 1u);
  t->CopyFromSurface(-2, 1, 0, 0, 8, 8, s);
  const auto p = Pixels(t);
  EXPECT_EQ(p[1 * 8 + 0] & 0xFFFFFF, Coded(2, 0));
  EXPECT_EQ(p[7 * 8 + 5] & 0xFFFFFF, Coded(7, 6));
  EXPECT_EQ(p[0] & 0xFFFFFF, 0u);
  EXPECT_EQ(p[1 * 8 + 6] & 0xFFFFFF, 0u);
  VornGraphics::Clear(0xFF00FF00u);
  t->CopyToTarget(0, 0, 0, 0, 8, 8);
  EXPECT_EQ(BackPixel(0, 1), Coded(2, 0));

  // A surface of another format is not copied.
  VornSurface* other = CreateSurface(8, 8, kVornSurfaceA8R8G8B8, nullptr);
  ASSERT_NE(other->GetFormat(), t->GetFormat());
  t->Fill(0xFF000000u);
  t->CopyFromSurface(0, 0, 0, 0, 8, 8, other);
  EXPECT_EQ(Pixels(t), std::vector<uint32_t>(64, 0xFF000000u));
}

}  // namespace
