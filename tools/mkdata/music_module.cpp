// The music: one MP3 file per distinct entry of the track table, plus the placeholder that
// start-up opens. Mono, 22,050 Hz, 32 kbit/s: small files that encode in moments.
#include "tools/mkdata/modules.h"
#include "tools/mkdata/mp3_codec.h"
#include "tools/mkdata/music_tracks.h"

namespace mkdata {
namespace {

constexpr uint32_t kKbps = 32;
// A usable file decodes to at least this much audio.
constexpr uint32_t kShortestMs = 500;

bool Generate(std::vector<DataFile>* files, std::string* error) {
  for (const TrackStyle& style : TrackStyles()) {
    DataFile file{style.file, {}};
    std::string reason;
    if (!EncodeMp3(ComposeTrack(style), kSynthRate, kKbps, &file.bytes, &reason)) {
      *error = file.name + ": " + reason;
      return false;
    }
    files->push_back(std::move(file));
  }
  return true;
}

void Check(const std::string& folder, Problems* problems) {
  for (const TrackStyle& style : TrackStyles()) {
    const std::string name = style.file;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(JoinPath(folder, name), &bytes)) {
      problems->push_back(name + ": missing");
      continue;
    }
    DecodedMp3 decoded;
    if (!DecodeMp3(bytes, &decoded)) {
      problems->push_back(name + ": does not decode as MP3");
      continue;
    }
    const uint64_t frames = decoded.samples.size() / static_cast<uint64_t>(decoded.channels);
    if (frames * 1000 < static_cast<uint64_t>(decoded.rate) * kShortestMs)
      problems->push_back(name + ": too short (" + std::to_string(frames) + " samples)");
  }
}

}  // namespace

Module MusicModule() { return {"music", Generate, Check}; }

}  // namespace mkdata
