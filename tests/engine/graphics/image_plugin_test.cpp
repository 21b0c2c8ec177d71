/*
 * Runs VornImage::LoadSusie against test plug-ins in a temporary folder and compares the message
 * or the pixels it produces. The loading tests write their pictures with WritePicture, copy in the
 * plug-ins they need with BuildPlugin and call Load, which returns the error text and keeps the
 * decoded size, pitch and pixels in the fixture. The folder fills up step by step within a test,
 * so the result of a step depends on what earlier steps put there.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/image.h"
#include "engine/graphics/temp_dir.h"
#include "platform/win32_module.h"
#include "support/build_folders.h"

namespace {

// Copies the build's test plug-in variant into the folder under the given name.
bool BuildPlugin(const std::string& folder, const char* name, int variant) {
  const std::string from =
      BuildFolder() + "/tests/plugins/test_spi_" + std::to_string(variant) + ".spi";
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  std::FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return false;
  }
  char buffer[4096];
  size_t n;
  bool ok = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
    ok = ok && std::fwrite(buffer, 1, n, out) == n;
  std::fclose(in);
  // Buffered bytes may fail to reach the disk only at the close, so its result counts too. It
  // stands before the && so that the file is closed even after a failed write.
  return std::fclose(out) == 0 && ok;
}

// A picture file the plug-in reads, padded to the loader's minimum size.
void WritePicture(const std::string& path, const char* magic, uint32_t width, uint32_t height,
                  size_t size = 4096) {
  std::vector<uint8_t> bytes(size, 0);
  // The header takes 12 bytes: magic, width, height, both numbers low byte first. A width of 3
  // becomes 03 00 00 00.
  if (size >= 12) {
    std::memcpy(bytes.data(), magic, 4);
    for (int k = 0; k < 4; ++k) {
      bytes[4 + k] = static_cast<uint8_t>(width >> (8 * k));
      bytes[8 + k] = static_cast<uint8_t>(height >> (8 * k));
    }
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Plug-ins hand their pictures back in the host's local memory, which they can only reach
// when the program exports its symbols.
bool HostExportsLocalMemory() { return dlsym(RTLD_DEFAULT, "LocalAlloc") != nullptr; }

class ImagePlugins : public ::testing::Test {
 protected:
  // Returns an empty string on success. After an error the size, pitch and pixels of the previous
  // load stay in place, so check the result before reading them.
  std::string Load(const std::string& file, const std::string& folder) {
    VornImage* image = VornImage::Create();
    const char* error = image->LoadSusie(file.c_str(), folder.c_str(), nullptr);
    std::string result = error ? error : "";
    if (!error) {
      uint8_t* p = nullptr;
      image->GetSize(&width_, &height_);
      image->GetPixels(&p, &pitch_);
      pixels_.clear();
      // Copies 4 * width_ bytes per row and leaves out the padding up to the pitch.
      for (int32_t y = 0; y < height_; ++y)
        pixels_.insert(pixels_.end(), p + y * pitch_, p + y * pitch_ + 4 * width_);
    }
    image->Release();
    return result;
  }

  TempDir dir_;
  int32_t width_ = 0, height_ = 0, pitch_ = 0;
  std::vector<uint8_t> pixels_;
};

TEST_F(ImagePlugins, FilesThatCannotBeOffered) {
  const std::string pic = dir_.File("pic.tsp");
  WritePicture(pic, "TSPI", 2, 2);
  EXPECT_EQ(Load(dir_.File("missing.tsp"), dir_.Path()), "ファイルが開けません");
  WritePicture(dir_.File("small.tsp"), "TSPI", 2, 2, 2047);
  EXPECT_EQ(Load(dir_.File("small.tsp"), dir_.Path()), "画像が小さすぎます");
  EXPECT_EQ(Load(pic, dir_.Path()), "SUSIE-Pluginが見つかりません");
}

TEST_F(ImagePlugins, SearchOrderAndErrors) {
  if (!BuildPlugin(dir_.Path(), "a_fail.spi", 1) || !BuildPlugin(dir_.Path(), "b_comp.SPI", 2))
    FAIL() << "the test plug-in was not built";
  // Neither plug-in accepts this magic, so no picture is decoded and the step can run before the
  // LocalAlloc check.
  WritePicture(dir_.File("other.tsp"), "NOPE", 2, 2);
  EXPECT_EQ(Load(dir_.File("other.tsp"), dir_.Path()), "該当するSPIが見つかりませんでした");
  if (!HostExportsLocalMemory()) GTEST_SKIP() << "the test program does not export LocalAlloc";
  WritePicture(dir_.File("pic.tsp"), "TSPI", 3, 2);
  // Both accept and fail: the last failure's text is reported.
  EXPECT_EQ(Load(dir_.File("pic.tsp"), dir_.Path()), "圧縮BMPは読めません");
  ASSERT_TRUE(BuildPlugin(dir_.Path(), "c_good.spi", 0));
  EXPECT_EQ(Load(dir_.File("pic.tsp"), dir_.Path()), "");
  ASSERT_EQ(width_, 3);
  ASSERT_EQ(height_, 2);
  EXPECT_EQ(pitch_, 16);  // 24-bit rows: width rounded up to 4
  // With the padding gone, pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20 and must read 20, 10,
  // 77, 255.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(std::vector<uint8_t>(&pixels_[(y * 3 + x) * 4], &pixels_[(y * 3 + x) * 4 + 4]),
                (std::vector<uint8_t>{static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y),
                                      77, 255}));
}

TEST_F(ImagePlugins, GetPictureNeedsTheExport) {
  // The running program is a module without a "GetPicture" export.
  VornImage* image = VornImage::Create();
  const uint8_t bytes[16] = {};
  EXPECT_STREQ(image->GetPicture(GetModuleHandleA(nullptr), bytes, 16, nullptr),
               "画像情報の取得に失敗");
  image->Release();
}

}  // namespace
