// LZSS decoding speed of the picture archives, in bytes of output a second, beside zlib's
// inflate of the same pixels (goal: at least zlib's speed) and a plain memcpy for scale.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/graphics/lzss.h"

namespace {

// 4 MB of 32-bit pixels shaped like the game's sheets: transparent margins, flat-coloured
// shapes with soft edges, gradients and a little noise.
const std::vector<uint8_t>& Pixels() {
  // The static is filled on the first call and then shared, so both compressors and all three
  // benchmarks work from identical bytes, and callers may keep the reference.
  static const std::vector<uint8_t> pixels = [] {
    const int width = 1024, height = 1024;
    // The fixed seed makes the noise repeat from run to run, which keeps the compression ratios
    // comparable.
    std::mt19937 rng(2024);
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Each 128 x 128 cell holds one disc; cx and cy run from -64 to 63 about its centre.
        const int cx = x % 128 - 64, cy = y % 128 - 64;
        const int d2 = cx * cx + cy * cy;
        if (d2 > 56 * 56) {
          out.insert(out.end(), {0, 0, 0, 0});
        } else if (d2 > 40 * 40) {
          // The alpha falls with the squared distance, from 255 just outside radius 40 to 0 at
          // radius 56: d2 = 2368 gives 255 - 768 * 255 / 1536 = 128.
          uint8_t a = static_cast<uint8_t>(255 - (d2 - 1600) * 255 / (3136 - 1600));
          out.insert(out.end(), {static_cast<uint8_t>(x / 4), 40, 200, a});
        } else {
          uint8_t noise = static_cast<uint8_t>(rng() % 8);
          // The first byte may wrap: x = 1023 gives 254, and noise 7 makes 261, stored as 5.
          out.insert(out.end(),
                     {static_cast<uint8_t>(x * 255 / width + noise),
                      static_cast<uint8_t>(y * 255 / height), static_cast<uint8_t>(128 + cy), 255});
        }
      }
    return out;
  }();
  return pixels;
}

const std::vector<uint8_t>& Packed() {
  static const std::vector<uint8_t> packed = [] {
    uint8_t* out = nullptr;
    uint32_t size = 0;
    const auto& in = Pixels();
    // Encode hands back its own buffer through out, so the bytes are copied into the vector before
    // FreeOutput gives it up.
    VornLzss::Encode(in.data(), &out, static_cast<uint32_t>(in.size()), &size, nullptr);
    std::vector<uint8_t> bytes(out, out + size);
    VornLzss::FreeOutput(out);
    return bytes;
  }();
  return packed;
}

const std::vector<uint8_t>& Deflated() {
  static const std::vector<uint8_t> deflated = [] {
    const auto& in = Pixels();
    // size goes in as the capacity, the worst case for this input, and comes back as the
    // compressed length, to which the vector is then cut.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 6);
    out.resize(size);
    return out;
  }();
  return deflated;
}

void BM_LzssDecode(benchmark::State& state) {
  // Fetching the packed data here keeps generation and compression, done on first use, out of the
  // timed loop.
  const auto& packed = Packed();
  std::vector<uint8_t> out(Pixels().size());
  for (auto _ : state) {
    // Set again each pass because Decode gets the pointer's address.
    uint8_t* p = out.data();
    benchmark::DoNotOptimize(VornLzss::Decode(packed.data(), static_cast<uint32_t>(packed.size()),
                                              &p, static_cast<uint32_t>(out.size()), nullptr));
    benchmark::ClobberMemory();
  }
  // Compared after the loop so that the check is not timed; it sees the last pass's output.
  if (out != Pixels()) state.SkipWithError("LZSS round trip differs");
  // Counts unpacked bytes, as the other two benchmarks do, so the three rates compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(out.size());
}

void BM_ZlibInflate(benchmark::State& state) {
  const auto& deflated = Deflated();
  std::vector<uint8_t> out(Pixels().size());
  for (auto _ : state) {
    // uncompress overwrites size with the length written, so the capacity must be restored before
    // each call.
    uLongf size = static_cast<uLongf>(out.size());
    benchmark::DoNotOptimize(
        uncompress(out.data(), &size, deflated.data(), static_cast<uLong>(deflated.size())));
    benchmark::ClobberMemory();
  }
  if (out != Pixels()) state.SkipWithError("zlib round trip differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.size()));
  state.counters["ratio"] = static_cast<double>(deflated.size()) / static_cast<double>(out.size());
}

void BM_Memcpy(benchmark::State& state) {
  const auto& in = Pixels();
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(in.size()));
}

BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
