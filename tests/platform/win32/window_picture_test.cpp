// The picture's place in a display window, its point-sampled stretch and the shared segment
// made ahead of the first picture.
#include "platform/win32/window_picture.h"

#include <gtest/gtest.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <vector>

namespace {

using platform::win::FitPicture;
using platform::win::PictureRect;
using platform::win::PrepareSharedSegment;
using platform::win::SourceOf;
using platform::win::StretchColumns;
using platform::win::StretchPicture;
using platform::win::TakeSharedSegment;

TEST(WindowPicture, FitsTheLargestSizeOfItsAspectCentredBetweenBars) {
  struct Case {
    int outW, outH;
    PictureRect want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},      // the window of the picture's own size
      {1024, 768, {0, 0, 1024, 768}},    // same aspect, larger: fills the screen
      {1280, 720, {160, 0, 960, 720}},   // wider: bars at the sides
      {1280, 1024, {0, 32, 1280, 960}},  // taller: bars above and below
      {641, 481, {0, 0, 641, 480}},      // the height rounds down: one spare row, at the bottom
      {320, 240, {0, 0, 320, 240}},      // smaller than the picture
  };
  for (const Case& c : cases) {
    const PictureRect r = FitPicture(640, 480, c.outW, c.outH);
    EXPECT_EQ(r.x, c.want.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.y, c.want.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.w, c.want.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(r.h, c.want.h) << c.outW << "x" << c.outH;
  }
  const PictureRect none = FitPicture(640, 480, 0, 480);
  EXPECT_EQ(none.w * none.h, 0);
}

// A picture whose every pixel names its own place, stretched into a larger frame with a known
// border: each destination pixel holds the source pixel under its centre, nothing outside the
// rectangle is touched, and a one-to-one copy is exact.
TEST(WindowPicture, StretchTakesThePixelUnderEachCentreAndStaysInsideItsRectangle) {
  struct Case {
    int srcW, srcH, pitch;
    PictureRect rect;
  };
  const Case cases[] = {
      {640, 480, 640, {160, 0, 960, 720}},  // 1.5 x: rows and columns repeat unevenly
      {640, 480, 640, {0, 0, 1024, 768}},   // 1.6 x, the full screen of 1024 x 768
      {21, 3, 24, {2, 1, 37, 5}},           // the last source pixels, up to the right edge
      {64, 48, 80, {3, 5, 64, 48}},         // one to one, with a wider source pitch
      {64, 48, 64, {0, 0, 29, 17}},         // scaled down
      {7, 5, 7, {1, 1, 30, 11}},            // widths that are no multiple of four
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> src(static_cast<size_t>(c.pitch) * c.srcH, 0xDEAD);
    for (int y = 0; y < c.srcH; ++y)
      for (int x = 0; x < c.srcW; ++x) src[static_cast<size_t>(y) * c.pitch + x] = y << 12 | x;
    const int outW = c.rect.x + c.rect.w + 2, outH = c.rect.y + c.rect.h + 2;
    std::vector<uint32_t> out(static_cast<size_t>(outW) * outH, 0xFFFFFFFFu);
    StretchColumns columns;
    StretchPicture(src.data(), c.srcW, c.srcH, c.pitch, reinterpret_cast<uint8_t*>(out.data()),
                   outW * 4, c.rect, &columns);
    int wrong = 0, touched = 0;
    for (int y = 0; y < outH; ++y)
      for (int x = 0; x < outW; ++x) {
        const uint32_t v = out[static_cast<size_t>(y) * outW + x];
        const bool inside =
            x >= c.rect.x && x < c.rect.x + c.rect.w && y >= c.rect.y && y < c.rect.y + c.rect.h;
        if (!inside) {
          touched += v != 0xFFFFFFFFu;
          continue;
        }
        const int sx = ((x - c.rect.x) * 2 + 1) * c.srcW / (2 * c.rect.w);
        const int sy = ((y - c.rect.y) * 2 + 1) * c.srcH / (2 * c.rect.h);
        wrong += v != static_cast<uint32_t>(sy << 12 | sx);
      }
    EXPECT_EQ(wrong, 0) << c.srcW << "x" << c.srcH << " into " << c.rect.w << "x" << c.rect.h;
    EXPECT_EQ(touched, 0) << c.srcW << "x" << c.srcH << " into " << c.rect.w << "x" << c.rect.h;
  }
}

TEST(WindowPicture, AColumnTableMadeForOneWidthIsNotReusedForAnother) {
  std::vector<uint32_t> wide(8 * 2), narrow(4 * 2);
  for (int i = 0; i < 16; ++i) wide[i] = static_cast<uint32_t>(i);
  for (int i = 0; i < 8; ++i) narrow[i] = static_cast<uint32_t>(100 + i);
  StretchColumns columns;
  std::vector<uint32_t> out(16 * 4);
  const PictureRect rect{0, 0, 16, 4};
  StretchPicture(wide.data(), 8, 2, 8, reinterpret_cast<uint8_t*>(out.data()), 64, rect, &columns);
  StretchPicture(narrow.data(), 4, 2, 4, reinterpret_cast<uint8_t*>(out.data()), 64, rect,
                 &columns);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(out[x], 100u + SourceOf(x, 4, 16)) << x;
}

// A prepared segment is handed out once, zeroed, writable and already marked for removal, to a
// picture it holds and does not hold twice over; any other request lets it go unused.
TEST(WindowPicture, APreparedSegmentGoesOnceToAPictureOfItsSize) {
  constexpr size_t kBytes = size_t{1} << 20;
  struct Case {
    size_t asked;
    bool taken;
  } const cases[] = {{kBytes, true},
                     {kBytes / 2, true},
                     {kBytes - 4096, true},
                     {kBytes + 1, false},
                     {kBytes / 2 - 1, false}};
  for (const Case& c : cases) {
    PrepareSharedSegment(kBytes);
    int id = -1;
    char* address = nullptr;
    ASSERT_EQ(TakeSharedSegment(c.asked, &id, &address), c.taken) << c.asked;
    EXPECT_FALSE(TakeSharedSegment(c.asked, &id, &address)) << "taken twice: " << c.asked;
    if (!c.taken) continue;
    ASSERT_NE(address, nullptr);
    shmid_ds state{};
    ASSERT_EQ(shmctl(id, IPC_STAT, &state), 0);
    EXPECT_GE(state.shm_segsz, c.asked);
    EXPECT_NE(state.shm_perm.mode & SHM_DEST, 0u) << "not marked for removal";
    size_t nonZero = 0;
    for (size_t i = 0; i < c.asked; ++i) nonZero += address[i] != 0;
    EXPECT_EQ(nonZero, 0u);
    address[c.asked - 1] = 1;
    shmdt(address);
  }
}

}  // namespace
