// Back-buffer locking and screenshots: the BMP file byte for byte for each back-buffer format,
// the written size of a full screen, and a failed write that leaves nothing behind.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics_fixture.h"
#include "temp_dir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(Bytes* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The 54 header bytes of a 24-bit bottom-up BMP of w x h.
Bytes Header(uint32_t w, uint32_t h) {
  const uint32_t row = (w * 3 + 3) & ~3u;
  Bytes b = {'B', 'M'};
  Put(&b, 54 + row * h, 4);
  Put(&b, 0, 4);
  Put(&b, 54, 4);
  Put(&b, 40, 4);
  Put(&b, w, 4);
  Put(&b, h, 4);
  Put(&b, 1, 2);
  Put(&b, 24, 2);
  for (int i = 0; i < 6; ++i) Put(&b, 0, 4);
  return b;
}

class ScreenshotTest : public GraphicsTest {
 protected:
  // A windowed device whose back buffer has the desktop's format and the given size.
  void StartWith(D3DFORMAT format, int32_t w, int32_t h) {
    platform::testing::SetDesktopMode({1024, 768, 60, format});
    VornApp::SetScreenSize(w, h);
    Start();
    ASSERT_EQ(VornGraphics::GetBackBufferFormat(), format);
  }

  // Writes pixels (row by row, `bytes` each) into the locked back buffer.
  void Fill(const std::vector<uint32_t>& pixels, int32_t w, int bytes) {
    void* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(VornGraphics::LockBackBuffer(&bits, &pitch), 1u);
    for (size_t i = 0; i < pixels.size(); ++i) {
      uint8_t* p = static_cast<uint8_t*>(bits) + static_cast<int32_t>(i / w) * pitch +
                   static_cast<int32_t>(i % w) * bytes;
      std::memcpy(p, &pixels[i], static_cast<size_t>(bytes));
    }
    VornGraphics::UnlockBackBuffer();
  }

  TempDir dir_;
};

TEST_F(ScreenshotTest, EachBackBufferFormatIsWrittenAsBottomUpBgr) {
  // A 3 x 2 picture: rows of 9 bytes padded to 12, the lower screen row first.
  struct Case {
    D3DFORMAT format;
    int bytes;
    std::vector<uint32_t> pixels;  // top row, then bottom row
    Bytes bgr;                     // bottom row, then top row, padding included
  } cases[] = {
      {D3DFMT_R5G6B5,
       2,
       {0xFFFF, 0x8410, 0xF800, 0x07E0, 0x001F, 0x0000},
       {0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 131, 129, 131, 0, 0, 255, 0, 0, 0}},
      {D3DFMT_X1R5G5B5,
       2,
       {0x7FFF, 0x4210, 0x7C00, 0x03E0, 0x001F, 0x8000},
       {0, 255, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 131, 131, 131, 0, 0, 255, 0, 0, 0}},
      {D3DFMT_X8R8G8B8,
       4,
       {0x00112233, 0xFFFFFFFF, 0x12345678, 0x00000000, 0xAA0000FF, 0x0000FF00},
       {0,    0,    0,    255, 0,   0,   0,    255,  0,    0, 0, 0,
        0x33, 0x22, 0x11, 255, 255, 255, 0x78, 0x56, 0x34, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    StartWith(c.format, 3, 2);
    Fill(c.pixels, 3, c.bytes);
    const std::string path = dir_.File("shot.bmp");
    VornGraphics::SaveScreenShot(path.c_str());
    Bytes expected = Header(3, 2);
    expected.insert(expected.end(), c.bgr.begin(), c.bgr.end());
    EXPECT_EQ(ReadAll(path), expected) << VornGraphics::GetFormatName(c.format);
    EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);
  }
}

TEST_F(ScreenshotTest, AFullScreenIsNineHundredThousandBytesWrittenAtExactlyItsPath) {
  StartWith(D3DFMT_X8R8G8B8, 640, 480);
  VornGraphics::BeginScene();
  VornGraphics::Clear(0xFF204080u);
  VornGraphics::EndScene();
  std::filesystem::create_directory(dir_.File("screen"));
  // The engine's own path form: backslashes, relative to the current folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.Path());
  VornGraphics::SaveScreenShot("screen\\screen7.bmp");
  std::filesystem::current_path(before);
  const Bytes file = ReadAll(dir_.File("screen/screen7.bmp"));
  ASSERT_EQ(file.size(), 921654u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), Header(640, 480));
  EXPECT_EQ(file[54], 0x80);
  EXPECT_EQ(file[55], 0x40);
  EXPECT_EQ(file[56], 0x20);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.File("screen")),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ScreenshotTest, AFailedWriteLeavesNoPartOfAFile) {
  StartWith(D3DFMT_R5G6B5, 64, 64);
  const std::string fresh = dir_.File("fresh.bmp");
  const std::string old = dir_.File("old.bmp");
  std::ofstream(old, std::ios::binary) << "earlier picture";
  platform::testing::FailWritesAfter(100);
  ::testing::internal::CaptureStderr();
  VornGraphics::SaveScreenShot(fresh.c_str());
  VornGraphics::SaveScreenShot(old.c_str());
  const std::string said = ::testing::internal::GetCapturedStderr();
  platform::testing::FailWritesAfter(-1);
  // One line each, naming the file and the reason.
  EXPECT_NE(said.find("screenshot: cannot write " + fresh + ": No space left on device\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("screenshot: cannot write " + old + ": No space left on device\n"),
            std::string::npos)
      << said;
  EXPECT_FALSE(std::filesystem::exists(fresh));
  const Bytes kept = ReadAll(old);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "earlier picture");
  // Only the two files of this test: no temporary file is left either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                          std::filesystem::directory_iterator()),
            1);
  // A folder that does not exist: nothing is written, and one line says so.
  ::testing::internal::CaptureStderr();
  VornGraphics::SaveScreenShot(dir_.File("missing/shot.bmp").c_str());
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("screenshot: cannot write " +
                                                          dir_.File("missing/shot.bmp")),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("missing")));
  // A read-only folder (which binds only users other than the superuser).
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir_.File("locked"));
    std::filesystem::permissions(dir_.File("locked"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
    ::testing::internal::CaptureStderr();
    VornGraphics::SaveScreenShot(dir_.File("locked/shot.bmp").c_str());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Permission denied"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_.File("locked/shot.bmp")));
    std::filesystem::permissions(dir_.File("locked"), std::filesystem::perms::owner_all);
  }
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);
}

TEST_F(ScreenshotTest, ASecondLockHandsOutTheSamePointerAndOneUnlockEndsIt) {
  StartWith(D3DFMT_R5G6B5, 32, 16);
  void* first = nullptr;
  void* second = nullptr;
  int32_t pitch1 = 0, pitch2 = -1;
  ASSERT_EQ(VornGraphics::LockBackBuffer(&first, &pitch1), 1u);
  ASSERT_EQ(VornGraphics::LockBackBuffer(&second, &pitch2), 1u);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(second, first);
  EXPECT_EQ(pitch2, pitch1);
  EXPECT_GE(pitch1, 32 * 2);

  // A screenshot inside the caller's lock reads under it and leaves it to the caller.
  static_cast<uint16_t*>(first)[0] = 0xFFFF;
  const std::string path = dir_.File("locked.bmp");
  VornGraphics::SaveScreenShot(path.c_str());
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 1u);
  const Bytes file = ReadAll(path);
  ASSERT_EQ(file.size(), 54u + 96u * 16u);
  const size_t topRow = 54 + 96 * 15;
  EXPECT_EQ(file[topRow], 255);

  VornGraphics::UnlockBackBuffer();
  EXPECT_EQ(VornGraphics::IsBackBufferLocked(), 0u);
  // The device's surface is free again: it can be locked directly.
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(VornGraphics::GetBackBuffer(&surface), 1u);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
  surface->UnlockRect();
  surface->Release();
  VornGraphics::UnlockBackBuffer();  // not locked: nothing to do
}

}  // namespace
