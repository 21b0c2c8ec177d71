// Fuzz target of ZSD data files: the input as "ranking.dat" loaded by the game (680 payload
// bytes; bytes after them are not read), and as a data file of the size its own length word
// gives (up to 64 KB) loaded by the engine, as any engine user loads one.
// A refused file leaves the destination as it was (the ranking: the built-in tables); an
// accepted one is the payload unscrambled, so scrambling it again gives the file's bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/system.h"
#include "game/data/ranking.h"
#include "game/data/scrambled_file.h"
#include "tests/fuzz/memory_file.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Whether `payload` (n bytes) scrambles into the file's bytes after its 8-byte header.
bool ScramblesBack(const uint8_t* data, const void* payload, uint32_t n) {
  static std::vector<uint8_t> stored;
  stored.resize(n);
  ScrambleRecord(static_cast<const uint8_t*>(payload), stored.data(), n);
  return n == 0 || std::memcmp(stored.data(), data + 8, n) == 0;
}

void Ranking(const uint8_t* data, size_t size) {
  SetDefaultRanking();
  const RankingRecord defaults = RankingData;
  std::memset(&RankingData, 0xA5, sizeof(RankingData));
  LoadRanking();
  if (size < 8 + kRankingSize) {
    Check(std::memcmp(&RankingData, &defaults, sizeof(defaults)) == 0);
    return;
  }
  if (std::memcmp(&RankingData, &defaults, sizeof(defaults)) == 0) return;  // refused, or equal
  Check(std::memcmp(data, "ZSD\0", 4) == 0 && data[4] == (kRankingSize & 0xFF) &&
        data[5] == kRankingSize >> 8 && data[6] == 0 && data[7] == 0);
  Check(ScramblesBack(data, &RankingData, kRankingSize));
}

void EngineData(const uint8_t* data, size_t size) {
  if (size < 8) return;
  const uint32_t word = data[4] | data[5] << 8 | data[6] << 16 | uint32_t{data[7]} << 24;
  if (word > 65536) return;
  static std::vector<uint8_t> payload;
  payload.assign(size_t{word} + 1, 0xA5);
  const bool whole = size >= 8 + size_t{word} && std::memcmp(data, "ZSD\0", 4) == 0;
  // One byte more than the word says is refused, whatever the file holds.
  Check(VornSystem::LoadData("data.zsd", payload.data(), word + 1, nullptr) == 0);
  Check(payload[0] == 0xA5);
  const uint32_t loaded = VornSystem::LoadData("data.zsd", payload.data(), word, nullptr);
  Check(loaded == (whole ? 1u : 0u));
  Check(payload[word] == 0xA5);
  if (loaded)
    Check(ScramblesBack(data, payload.data(), word));
  else
    Check(std::all_of(payload.begin(), payload.end(), [](uint8_t b) { return b == 0xA5; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetFile("ranking.dat", data, size);
  fuzz::SetFile("data.zsd", data, size);
  Ranking(data, size);
  EngineData(data, size);
  return 0;
}
