// Fuzz target of the sound module's readers. The input is read both as a RIFF WAVE image and
// as a sound pack: found chunks are read in full, the format is built from the chunk, and a
// found pack entry is read to exactly its answered size, so that any read outside the input
// is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/audio/wave_data.h"

namespace {

volatile std::uint32_t g_sink;

void Touch(const std::uint8_t* p, std::size_t n) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += p[i];
  g_sink = sum;
}

void SearchPack(const std::uint8_t* data, std::size_t size, const char* name) {
  std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  if (f == nullptr) return;
  std::uint32_t dataSize = 0;
  if (vorn_wave::FindPackEntry(f, name, &dataSize) == vorn_wave::PackSearch::kFound) {
    // The reader promised the format and the data lie before the end.
    std::vector<std::uint8_t> rest(sizeof(WAVEFORMATEX) + std::size_t{dataSize});
    if (std::fread(rest.data(), 1, rest.size(), f) != rest.size()) __builtin_trap();
  }
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input's size, so that even a one-byte overrun is caught.
  std::vector<std::uint8_t> bytes(data, data + size);
  vorn_wave::WaveChunks chunks;
  if (vorn_wave::FindWaveChunks(bytes.data(), bytes.size(), &chunks)) {
    Touch(chunks.format, chunks.formatSize);
    Touch(chunks.data, chunks.dataSize);
    WAVEFORMATEXTENSIBLE format;
    vorn_wave::BuildWaveFormat(chunks.format, chunks.formatSize, &format);
  }
  char name[33] = {};
  if (size >= 36) std::memcpy(name, data + 4, 32);
  SearchPack(data, size, name);
  SearchPack(data, size, "no entry has this name at all");
  return 0;
}
