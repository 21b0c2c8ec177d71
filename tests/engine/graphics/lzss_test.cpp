#include "engine/graphics/lzss.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> DecodeAll(const std::vector<uint8_t>& stream, uint32_t size, uint32_t* result,
                               size_t guard = 32) {
  std::vector<uint8_t> out(size + guard, 0xCD);
  uint8_t* p = out.data();
  *result =
      VornLzss::Decode(stream.data(), static_cast<uint32_t>(stream.size()), &p, size, nullptr);
  return out;
}

struct TokenCase {
  const char* what;
  std::vector<uint8_t> stream;
  std::vector<uint8_t> expected;
};

// Hand-made token streams: flag bits from the lowest up, 1 = literal.
TEST(LzssDecode, HandMadeTokenStreams) {
  std::vector<TokenCase> cases = {
      {"eight literals",
       {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'},
       {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
      // 'a' lands at 4080; a run of 18 from there overlaps the bytes it produces.
      {"overlapping run", {0x01, 'a', 0xF0, 0xFF}, std::vector<uint8_t>(19, 'a')},
      {"zero-filled window", {0x02, 0x00, 0x02, 'z'}, {0, 0, 0, 0, 0, 'z'}},
      // Position 4080 read before anything is written there: still the zero fill.
      {"start position", {0x00, 0xF0, 0xF0}, {0, 0, 0}},
      // Two bytes, then a run of 4 starting at the first of them (4080).
      {"run behind two bytes", {0x03, 'x', 'y', 0xF0, 0xF1}, {'x', 'y', 'x', 'y', 'x', 'y'}},
      // A run that starts in the zero fill and reads into the produced bytes.
      {"run across the start", {0x03, 'p', 'q', 0xEE, 0xF2}, {'p', 'q', 0, 0, 'p'}},
      // Two groups: the second flag byte comes after eight tokens.
      {"second group",
       {0x7F, '1', '2', '3', '4', '5', '6', '7', 0xF0, 0xF0, 0x01, '9'},
       {'1', '2', '3', '4', '5', '6', '7', '1', '2', '3', '9'}},
  };
  for (const auto& c : cases) {
    uint32_t result = 0;
    auto out = DecodeAll(c.stream, static_cast<uint32_t>(c.expected.size()), &result);
    EXPECT_EQ(result, 1u) << c.what;
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin())) << c.what;
    EXPECT_EQ(out[c.expected.size()], 0xCD) << c.what << ": wrote past the size";
  }
}

TEST(LzssDecode, PositionsWrapAfterAWholeWindow) {
  // 4112 literals: byte n = n * 7 + (n >> 8). Window position 0 then holds byte 16 and
  // position 4080 byte 4096.
  std::vector<uint8_t> stream;
  std::vector<uint8_t> expected;
  for (uint32_t n = 0; n < 4112; ++n) {
    if (n % 8 == 0) stream.push_back(0xFF);
    uint8_t v = static_cast<uint8_t>(n * 7 + (n >> 8));
    stream.push_back(v);
    expected.push_back(v);
  }
  stream.push_back(0x00);
  stream.insert(stream.end(), {0x00, 0x00, 0xF0, 0xF1});  // 3 from 0, 4 from 4080
  for (uint32_t k = 0; k < 3; ++k) expected.push_back(expected[16 + k]);
  for (uint32_t k = 0; k < 4; ++k) expected.push_back(expected[4096 + k]);
  uint32_t result = 0;
  auto out = DecodeAll(stream, static_cast<uint32_t>(expected.size()), &result);
  EXPECT_EQ(result, 1u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
}

TEST(LzssDecode, StopsExactlyAtTheSizeInsideARun) {
  const std::vector<uint8_t> stream = {0x01, 'a', 0xF0, 0xFF, 0xFF, 'b', 'c'};
  for (uint32_t size : {1u, 2u, 10u, 19u}) {
    uint32_t result = 0;
    auto out = DecodeAll(stream, size, &result);
    EXPECT_EQ(result, 1u) << size;
    for (uint32_t k = 0; k < size; ++k) EXPECT_EQ(out[k], 'a') << size;
    EXPECT_EQ(out[size], 0xCD) << size;
  }
}

// A whole group of long references that ends exactly at the size, with more stream behind it:
// nothing may be written past the size.
TEST(LzssDecode, AGroupEndingExactlyAtTheSizeStopsThere) {
  std::vector<uint8_t> stream = {0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 0x00};
  // Eight references of 18 bytes each to the window's zero fill.
  for (int t = 0; t < 8; ++t) stream.insert(stream.end(), {0x00, 0x0F});
  stream.insert(stream.end(), {0xFF, 9, 9, 9, 9, 9, 9, 9, 9, 0xFF, 9, 9, 9, 9, 9, 9, 9, 9});
  const uint32_t size = 16 + 8 * 18;
  uint32_t result = 0;
  auto out = DecodeAll(stream, size, &result);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(out[15], 8);
  EXPECT_EQ(out[size - 1], 0);
  for (size_t k = size; k < out.size(); ++k) ASSERT_EQ(out[k], 0xCD) << k;
}

TEST(LzssDecode, RefusesEmptyRequestsAndShortStreams) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    uint32_t size;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"size 0", {0xFF, 'a'}, 0},
      {"empty stream", {}, 4},
      {"literal missing", {0xFF, 'a', 'b'}, 3},
      {"half a reference", {0x00, 0xF0}, 3},
      {"flag byte missing", {0xFF, '1', '2', '3', '4', '5', '6', '7', '8'}, 9},
  };
  // clang-format on
  for (const auto& c : cases) {
    uint32_t result = 1;
    DecodeAll(c.stream, c.size, &result);
    EXPECT_EQ(result, 0u) << c.what;
  }
  // A long request over a short stream takes the checked path to its end, too.
  std::vector<uint8_t> stream(40, 0x00);
  uint32_t result = 1;
  DecodeAll(stream, 1 << 20, &result, 0);
  EXPECT_EQ(result, 0u);
}

TEST(LzssEncode, RefusalsAndTheSmallestSuccess) {
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  uint32_t outSize = 77;
  const uint8_t eight[8] = {};
  EXPECT_EQ(VornLzss::Encode(eight, &out, 8, &outSize, nullptr), 0u);
  EXPECT_EQ(out, nullptr);

  // Sixteen zero bytes: one flag byte and one reference into the zero fill.
  const uint8_t zeros[16] = {};
  ASSERT_EQ(VornLzss::Encode(zeros, &out, 16, &outSize, nullptr), 1u);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(outSize, 3u);
  EXPECT_EQ(out[0] & 1, 0);
  std::vector<uint8_t> packed(out, out + outSize);
  VornLzss::FreeOutput(out);
  uint32_t result = 0;
  auto back = DecodeAll(packed, 16, &result);
  EXPECT_EQ(result, 1u);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(back[k], 0);

  // Data that does not shrink by at least 9 bytes is refused.
  std::mt19937 rng(7);
  std::vector<uint8_t> noise(4000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  out = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(VornLzss::Encode(noise.data(), &out, 4000, &outSize, nullptr), 0u);
  EXPECT_EQ(out, nullptr);
  // Nine distinct bytes cannot shrink at all.
  const uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(VornLzss::Encode(nine, &out, 9, &outSize, nullptr), 0u);
}

// Inputs shorter than the look-ahead leave part of it (and the window's mirror) unfilled: the
// match finder must see zeros there, not whatever the heap held, or the same picture packs to
// different bytes from one run to the next.
TEST(LzssEncode, ShortInputsPackTheSameWhateverTheHeapHeld) {
  std::mt19937 rng(1);
  auto encodeAfterDirtyHeap = [&rng](const std::vector<uint8_t>& in, bool noise) {
    // A freed block of the encoder's size is what its next allocation is likely to reuse.
    std::vector<uint8_t> junk(54000);
    for (auto& b : junk) b = noise ? static_cast<uint8_t>(rng() & 1) : 0;
    junk = std::vector<uint8_t>();
    uint8_t* out = nullptr;
    uint32_t outSize = 0;
    std::vector<uint8_t> packed;
    if (VornLzss::Encode(in.data(), &out, static_cast<uint32_t>(in.size()), &outSize, nullptr))
      packed.assign(out, out + outSize);
    VornLzss::FreeOutput(out);
    return packed;
  };

  // Twelve zero bytes: one reference to the oldest string of the zero fill.
  const std::vector<uint8_t> zeros(12, 0);
  EXPECT_EQ(encodeAfterDirtyHeap(zeros, true), (std::vector<uint8_t>{0x00, 0xE0, 0xF9}));

  int packedCount = 0;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint8_t> in(9 + rng() % 7);
    for (auto& b : in) b = rng() % 2 == 0 ? 0 : static_cast<uint8_t>(rng() & 1);
    const auto clean = encodeAfterDirtyHeap(in, false);
    ASSERT_EQ(encodeAfterDirtyHeap(in, true), clean) << trial;
    if (clean.empty()) continue;
    ++packedCount;
    uint32_t result = 0;
    auto back = DecodeAll(clean, static_cast<uint32_t>(in.size()), &result);
    ASSERT_EQ(result, 1u);
    ASSERT_TRUE(std::equal(in.begin(), in.end(), back.begin())) << trial;
  }
  EXPECT_GT(packedCount, 0);
}

std::vector<uint8_t> PictureLike(uint32_t width, uint32_t height, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      bool inside = ((x / 16) + (y / 16)) % 3 == 0;
      out.push_back(static_cast<uint8_t>(x * 255 / width));
      out.push_back(static_cast<uint8_t>(y * 255 / height));
      out.push_back(inside ? 200 : static_cast<uint8_t>((x ^ y) & 0xF0));
      out.push_back(inside ? 255 : static_cast<uint8_t>(rng() % 4 == 0 ? 128 : 0));
    }
  return out;
}

TEST(LzssEncode, RoundTrips) {
  std::mt19937 rng(12345);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back(PictureLike(64, 48, 1));
  inputs.push_back(PictureLike(300, 200, 2));
  inputs.push_back(std::vector<uint8_t>(100000, 0x5A));
  // Few symbols with runs: compressible but irregular, long enough to wrap the window.
  std::vector<uint8_t> mixed;
  while (mixed.size() < 50000) {
    uint8_t v = static_cast<uint8_t>(rng() % 6);
    size_t run = 1 + rng() % 20;
    mixed.insert(mixed.end(), run, v);
  }
  inputs.push_back(mixed);
  // Exact repeats of a long random block exercise full-length matches.
  std::vector<uint8_t> block(1000);
  for (auto& b : block) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> repeats;
  for (int k = 0; k < 9; ++k) repeats.insert(repeats.end(), block.begin(), block.end());
  inputs.push_back(repeats);
  for (size_t n = 0; n < inputs.size(); ++n) {
    const auto& in = inputs[n];
    uint8_t* out = nullptr;
    uint32_t outSize = 0;
    ASSERT_EQ(
        VornLzss::Encode(in.data(), &out, static_cast<uint32_t>(in.size()), &outSize, nullptr), 1u)
        << n;
    EXPECT_LT(outSize + 8, in.size()) << n;
    std::vector<uint8_t> packed(out, out + outSize);
    VornLzss::FreeOutput(out);
    uint32_t result = 0;
    auto back = DecodeAll(packed, static_cast<uint32_t>(in.size()), &result);
    EXPECT_EQ(result, 1u) << n;
    EXPECT_TRUE(std::equal(in.begin(), in.end(), back.begin())) << n;
  }
}

TEST(LzssCodec, ProgressCallbackRuns) {
  static uint32_t calls;
  calls = 0;
  auto count = [](uint32_t v) -> uint32_t {
    EXPECT_EQ(v, 0u);
    return ++calls;
  };
  auto in = PictureLike(128, 128, 3);
  uint8_t* out = nullptr;
  uint32_t outSize = 0;
  ASSERT_EQ(VornLzss::Encode(in.data(), &out, static_cast<uint32_t>(in.size()), &outSize, count),
            1u);
  EXPECT_GT(calls, 2u);
  calls = 0;
  std::vector<uint8_t> back(in.size());
  uint8_t* p = back.data();
  EXPECT_EQ(VornLzss::Decode(out, outSize, &p, static_cast<uint32_t>(in.size()), count), 1u);
  EXPECT_GT(calls, 1u);
  EXPECT_EQ(back, in);
  VornLzss::FreeOutput(out);
}

}  // namespace
