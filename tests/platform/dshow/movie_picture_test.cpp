#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/dshow/movie_picture.h"

namespace {

using platform::dshow::PictureConverter;

// A planar 4:2:0 picture in memory of its own, its samples a ramp across the whole range.
struct Picture {
  Picture(AVPixelFormat format, int width, int height) {
    frame.format = format;
    frame.width = width;
    frame.height = height;
    for (int p = 0; p < 3; ++p) {
      const int w = p == 0 ? width : width / 2, h = p == 0 ? height : height / 2;
      planes[p].resize(static_cast<size_t>(w) * h);
      for (size_t i = 0; i < planes[p].size(); ++i)
        planes[p][i] = static_cast<uint8_t>(i * 37 + p * 85);
      frame.data[p] = planes[p].data();
      frame.linesize[p] = w;
    }
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  std::vector<uint8_t> planes[3];
  AVFrame frame{};
};

std::vector<uint8_t> Copy(PictureConverter* converter, const AVFrame& frame) {
  std::vector<uint8_t> out(static_cast<size_t>(frame.width) * 4 * frame.height);
  EXPECT_TRUE(converter->Convert(&frame, D3DFMT_X8R8G8B8, out.data(), frame.width * 4, frame.width,
                                 frame.height));
  return out;
}

TEST(MoviePictureTest, OneConverterForAWholeMovieCopiesEachPictureAsAFreshOneDoes) {
  // The full-range and the limited-range picture hold the same samples: only their format
  // tells them apart. The size changes midway, as a damaged movie's may.
  const Picture pictures[] = {
      {AV_PIX_FMT_YUVJ420P, 16, 16}, {AV_PIX_FMT_YUVJ420P, 16, 16}, {AV_PIX_FMT_YUV420P, 16, 16},
      {AV_PIX_FMT_YUVJ420P, 16, 16}, {AV_PIX_FMT_YUVJ420P, 8, 4},   {AV_PIX_FMT_YUV420P, 8, 4},
  };
  PictureConverter kept;
  for (size_t i = 0; i < std::size(pictures); ++i) {
    PictureConverter fresh;
    EXPECT_EQ(Copy(&kept, pictures[i].frame), Copy(&fresh, pictures[i].frame)) << "picture " << i;
  }
}

TEST(MoviePictureTest, SixteenBitCopiesKeepTheTopBitsOfEachChannelAndLeaveTheRowsSpareBytes) {
  // Ten pixels a row: the ramp's samples give every channel many values. Rows carry three spare
  // bytes, which no copy touches.
  const Picture picture(AV_PIX_FMT_YUVJ420P, 10, 6);
  PictureConverter converter;
  const std::vector<uint8_t> full = Copy(&converter, picture.frame);
  struct Case {
    D3DFORMAT format;
    int r_bits, g_bits, b_bits;
  };
  for (const Case& c : {Case{D3DFMT_R5G6B5, 5, 6, 5}, Case{D3DFMT_X1R5G5B5, 5, 5, 5}}) {
    const int pitch = 10 * 2 + 3;
    std::vector<uint8_t> out(static_cast<size_t>(pitch) * 6, 0xA5);
    ASSERT_TRUE(converter.Convert(&picture.frame, c.format, out.data(), pitch, 10, 6));
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) {
        const uint8_t* bgra = &full[(static_cast<size_t>(y) * 10 + x) * 4];
        const unsigned expected = (bgra[2] >> (8 - c.r_bits)) << (c.g_bits + c.b_bits) |
                                  (bgra[1] >> (8 - c.g_bits)) << c.b_bits |
                                  bgra[0] >> (8 - c.b_bits);
        const uint8_t* at = &out[static_cast<size_t>(y) * pitch + x * 2];
        EXPECT_EQ(at[0] | at[1] << 8, expected) << "format " << c.format << " at " << x << "," << y;
      }
      for (int spare = 20; spare < pitch; ++spare)
        EXPECT_EQ(out[static_cast<size_t>(y) * pitch + spare], 0xA5) << "row " << y;
    }
  }
}

}  // namespace
