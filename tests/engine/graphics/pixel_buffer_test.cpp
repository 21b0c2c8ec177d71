// Pixel-rectangle copies: unscaled to a point (with the buffers' edges), and stretched.
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/graphics.h"

namespace {

// Owns the pixels and a VornPixelBuffer that points into them. The fill value also covers the
// padding between width and pitch.
template <class T>
struct Picture {
  Picture(int w, int h, int pitchPixels, T fill = 0)
      : pixels(static_cast<size_t>(pitchPixels) * h, fill) {
    // The buffer points at the vector's heap block. Moving a Picture keeps that block, but a
    // copy's buffer would still point at the pixels of the original.
    buffer.bits = pixels.data();
    // VornPixelBuffer counts its pitch in bytes, while the member pitch counts pixels.
    buffer.pitch = pitchPixels * static_cast<int32_t>(sizeof(T));
    buffer.width = w;
    buffer.height = h;
    pitch = pitchPixels;
  }
  T& At(int x, int y) { return pixels[static_cast<size_t>(y) * pitch + x]; }
  std::vector<T> pixels;
  VornPixelBuffer buffer;
  int pitch;
};

// Source pixel (x, y) holds y << 16 | x.
Picture<uint32_t> Numbered(int w, int h) {
  Picture<uint32_t> p(w, h, w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.At(x, y) = static_cast<uint32_t>(y << 16 | x);
  return p;
}

TEST(PixelBufferTest, CopyAtAPointUsesEachBuffersPitch) {
  Picture<uint32_t> src = Numbered(8, 8);
  Picture<uint32_t> dst(16, 16, 20, 0xEEEEEEEEu);
  // Right and bottom are exclusive, so 3 by 4 pixels go to columns 4 to 6 and rows 6 to 9. The
  // checks below take the first and last of them, then neighbours to the right, below and left.
  RECT rect{2, 3, 5, 7};
  ASSERT_EQ(VornGraphics::CopyPixelRectAt(&dst.buffer, 4, 6, &src.buffer, &rect, D3DFMT_X8R8G8B8,
                                          nullptr),
            1u);
  EXPECT_EQ(dst.At(4, 6), (3u << 16) | 2u);
  EXPECT_EQ(dst.At(6, 9), (6u << 16) | 4u);
  EXPECT_EQ(dst.At(7, 6), 0xEEEEEEEEu);
  EXPECT_EQ(dst.At(4, 10), 0xEEEEEEEEu);
  EXPECT_EQ(dst.At(3, 6), 0xEEEEEEEEu);
}

TEST(PixelBufferTest, CopyAtAPointStaysInsideBothBuffers) {
  struct Case {
    const char* name;
    // Clipping one side shifts the other by the same amount. With x = -1, source column 0 is
    // dropped and columns 1 and 2 land at 0 and 1. With a source rectangle from -1, pixel (0, 0)
    // keeps its offset and lands at (1, 1), not at the corner.
    int x, y;
    RECT rect;
    int copied;          // pixels written
    int firstX, firstY;  // where source pixel (rect.left, rect.top) or the first kept one landed
    uint32_t first;
  } cases[] = {
      {"inside", 1, 1, {0, 0, 2, 2}, 4, 1, 1, 0},
      {"zero size", 1, 1, {2, 2, 2, 5}, 0, 0, 0, 0},
      {"upside down", 1, 1, {3, 3, 1, 1}, 0, 0, 0, 0},
      {"left of dest", -1, 0, {0, 0, 3, 1}, 2, 0, 0, 1},
      {"past dest corner", 3, 3, {0, 0, 4, 4}, 1, 3, 3, 0},
      {"wholly outside dest", 4, 0, {0, 0, 2, 2}, 0, 0, 0, 0},
      {"source rect leaves source", 0, 0, {6, 6, 10, 10}, 4, 0, 0, (6u << 16) | 6u},
      {"source rect before source", 0, 0, {-1, -1, 1, 1}, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    Picture<uint32_t> src = Numbered(8, 8);
    Picture<uint32_t> dst(4, 4, 4, 0xEEEEEEEEu);
    // A copy that clipping reduces to nothing still returns 1; it isn't a failure.
    ASSERT_EQ(VornGraphics::CopyPixelRectAt(&dst.buffer, c.x, c.y, &src.buffer, &c.rect,
                                            D3DFMT_A8R8G8B8, nullptr),
              1u)
        << c.name;
    // No source pixel of an 8 by 8 picture equals the fill value, so each changed pixel counts as
    // one written.
    int written = 0;
    for (uint32_t p : dst.pixels) written += p != 0xEEEEEEEEu;
    EXPECT_EQ(written, c.copied) << c.name;
    if (c.copied) {
      EXPECT_EQ(dst.At(c.firstX, c.firstY), c.first) << c.name;
    }
  }
}

TEST(PixelBufferTest, CopyFormatsAndNullBuffers) {
  Picture<uint16_t> src(2, 1, 2);
  src.At(0, 0) = 0x1234;
  src.At(1, 0) = 0xABCD;
  RECT rect{0, 0, 2, 1};
  for (D3DFORMAT f : {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4}) {
    Picture<uint16_t> dst(2, 1, 2);
    EXPECT_EQ(VornGraphics::CopyPixelRectAt(&dst.buffer, 0, 0, &src.buffer, &rect, f, nullptr), 1u);
    EXPECT_EQ(dst.At(1, 0), 0xABCD) << f;
  }
  // Other formats are not copied; missing buffers fail.
  Picture<uint16_t> dst(2, 1, 2);
  // An unsupported format returns 1 as well, so only the untouched destination tells it from a
  // copy.
  EXPECT_EQ(
      VornGraphics::CopyPixelRectAt(&dst.buffer, 0, 0, &src.buffer, &rect, D3DFMT_P8, nullptr), 1u);
  EXPECT_EQ(dst.At(0, 0), 0);
  EXPECT_EQ(VornGraphics::CopyPixelRect(&dst.buffer, &src.buffer, D3DFMT_DXT1, nullptr), 1u);
  EXPECT_EQ(dst.At(0, 0), 0);
  EXPECT_EQ(
      VornGraphics::CopyPixelRectAt(nullptr, 0, 0, &src.buffer, &rect, D3DFMT_R5G6B5, nullptr), 0u);
  // A default-constructed buffer is refused just like a null pointer.
  VornPixelBuffer empty;
  EXPECT_EQ(VornGraphics::CopyPixelRect(&dst.buffer, &empty, D3DFMT_R5G6B5, nullptr), 0u);
}

TEST(PixelBufferTest, StretchTakesTheNearestSourcePixel) {
  Picture<uint32_t> src = Numbered(320, 240);
  Picture<uint32_t> dst(512, 256, 512);
  ASSERT_EQ(VornGraphics::CopyPixelRect(&dst.buffer, &src.buffer, D3DFMT_A8R8G8B8, nullptr), 1u);
  EXPECT_EQ(dst.At(0, 0), 0u);
  // The step is 320 * 65536 / 512 = 40960 in 16.16 fixed point. Column 511 gives 319.375,
  // truncated to 319, the last source column. Rows step by 61440, and row 255 gives 239.
  EXPECT_EQ(dst.At(511, 0) & 0xFFFF, (511u * 40960u) >> 16);
  EXPECT_EQ(dst.At(511, 0) & 0xFFFF, 319u);
  EXPECT_EQ(dst.At(0, 255) >> 16, 239u);

  // 2-byte pixels, shrinking.
  Picture<uint16_t> wide(4, 2, 4);
  // Only row 1 is filled, so a zero in the result shows that row 0 was read.
  for (int x = 0; x < 4; ++x) wide.At(x, 1) = static_cast<uint16_t>(100 + x);
  Picture<uint16_t> narrow(2, 1, 2);
  VornGraphics::CopyPixelRect(&narrow.buffer, &wide.buffer, D3DFMT_R5G6B5, nullptr);
  EXPECT_EQ(narrow.At(0, 0), 0);
  EXPECT_EQ(narrow.At(1, 0), 0);  // row 0 of the source
  Picture<uint16_t> tall(2, 2, 2);
  VornGraphics::CopyPixelRect(&tall.buffer, &wide.buffer, D3DFMT_R5G6B5, nullptr);
  // Both the column and the row scale: column 1 of 2 maps to source column 2 of 4, and row 1 to
  // row 1, which holds 100 + 2.
  EXPECT_EQ(tall.At(1, 1), 102);

  // An empty destination is not divided by.
  Picture<uint32_t> none(1, 1, 1);
  // Only the buffer's width is cleared; the one pixel of storage stays, so the check below can
  // still read it.
  none.buffer.width = 0;
  EXPECT_EQ(VornGraphics::CopyPixelRect(&none.buffer, &src.buffer, D3DFMT_A8R8G8B8, nullptr), 1u);
  EXPECT_EQ(none.At(0, 0), 0u);
}

TEST(PixelBufferTest, SameShapeCopiesWholeRows) {
  Picture<uint32_t> src = Numbered(5, 3);
  Picture<uint32_t> dst(5, 3, 5);
  int calls = 0;
  // A lambda passed as a plain function pointer can't capture the local calls, so it reaches the
  // counter through this static pointer.
  static int* counter = nullptr;
  counter = &calls;
  ASSERT_EQ(VornGraphics::CopyPixelRect(&dst.buffer, &src.buffer, D3DFMT_X8R8G8B8,
                                        [](uint32_t) -> uint32_t {
                                          ++*counter;
                                          return 0;
                                        }),
            1u);
  EXPECT_EQ(dst.pixels, src.pixels);
  // With equal sizes the copy never calls the progress callback.
  EXPECT_EQ(calls, 0);
}

}  // namespace
