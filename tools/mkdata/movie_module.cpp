// "se\\op.avi": the opening movie. Four seconds of 320 x 240 pictures at 30 a second (MJPEG;
// not a power of two, so the game stretches it over a 512 x 256 texture) with a short tune in
// 22,050 Hz 16-bit stereo PCM: the game's name over shapes drifting across a dusk gradient.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/amstream.h"
#include "platform/win32.h"
#include "tools/mkdata/modules.h"
#include "tools/mkdata/synth.h"
#include "tools/movie/movie_writer.h"

namespace mkdata {
namespace {

constexpr const char* kFile = "se\\op.avi";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 30;
constexpr int kSeconds = 4;

// 5 x 7 letters of the title, one row a byte (bit 4 the left column).
struct Letter {
  char c;
  uint8_t rows[7];
};
// clang-format off
constexpr Letter kLetters[] = {
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
};
// clang-format on
constexpr char kTitle[] = "HALVORINTH";
constexpr int kScale = 4;

void Put(uint8_t* bgra, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  uint8_t* p = bgra + (static_cast<size_t>(y) * kWidth + x) * 4;
  p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
}

void Paint(int index, uint8_t* bgra) {
  const double t = static_cast<double>(index) / kFps;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      Put(bgra, x, y, static_cast<uint8_t>(20 + y * 60 / kHeight),
          static_cast<uint8_t>(16 + y * 24 / kHeight), static_cast<uint8_t>(70 - y * 40 / kHeight));
  // Five discs drifting right at their own speeds and heights.
  for (int d = 0; d < 5; ++d) {
    const double cx = std::fmod(d * 71.0 + t * (30.0 + d * 14.0), kWidth + 60.0) - 30.0;
    const double cy = 40.0 + d * 38.0 + 10.0 * std::sin(t * 2.0 + d);
    const int radius = 10 + d * 3;
    for (int y = -radius; y <= radius; ++y)
      for (int x = -radius; x <= radius; ++x)
        if (x * x + y * y <= radius * radius)
          Put(bgra, static_cast<int>(cx) + x, static_cast<int>(cy) + y,
              static_cast<uint8_t>(90 + d * 30), static_cast<uint8_t>(60 + d * 20),
              static_cast<uint8_t>(150 - d * 15));
  }
  // The title fades in over the first second.
  const int level = std::min(255, index * 255 / kFps);
  const int width = static_cast<int>(std::strlen(kTitle)) * 6 * kScale - kScale;
  int left = (kWidth - width) / 2;
  const int top = (kHeight - 7 * kScale) / 2;
  for (const char* c = kTitle; *c; ++c, left += 6 * kScale)
    for (const Letter& letter : kLetters)
      if (letter.c == *c)
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (letter.rows[row] & (0x10 >> col))
              for (int dy = 0; dy < kScale; ++dy)
                for (int dx = 0; dx < kScale; ++dx)
                  Put(bgra, left + col * kScale + dx, top + row * kScale + dy,
                      static_cast<uint8_t>(level), static_cast<uint8_t>(level * 7 / 8),
                      static_cast<uint8_t>(level * 5 / 8));
}

// A rising arpeggio and a held chord, in both channels.
std::vector<int16_t> Tune() {
  std::vector<float> mix;
  const int notes[] = {57, 60, 64, 69, 72, 76};
  for (int i = 0; i < 6; ++i) {
    Tone tone;
    tone.wave = Wave::kTriangle;
    tone.start = i * 0.25;
    tone.length = 0.6;
    tone.fromHz = tone.toHz = NoteHz(notes[i]);
    tone.gain = 0.5;
    AddTone(&mix, tone);
  }
  for (int note : {57, 64, 69}) {
    Tone tone;
    tone.start = 1.6;
    tone.length = kSeconds - 1.6;
    tone.fromHz = tone.toHz = NoteHz(note);
    tone.curve = 2;
    tone.gain = 0.35;
    AddTone(&mix, tone);
  }
  mix.resize(static_cast<size_t>(kSeconds) * kSynthRate, 0.0f);
  const std::vector<int16_t> mono = ToPcm16(mix, 0.7);
  std::vector<int16_t> stereo;
  stereo.reserve(mono.size() * 2);
  for (int16_t s : mono) stereo.insert(stereo.end(), {s, s});
  return stereo;
}

bool Generate(std::vector<DataFile>* files, std::string* error) {
  movie_writer::MovieSpec spec;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.fps = kFps;
  spec.frames = kSeconds * kFps;
  spec.sampleRate = static_cast<int>(kSynthRate);
  spec.channels = 2;
  spec.quality = 8;  // a small file; the picture is soft shapes and large letters
  DataFile file{kFile, {}};
  std::string reason;
  if (!movie_writer::WriteAvi(spec, Paint, Tune(), &file.bytes, &reason)) {
    *error = file.name + ": " + reason;
    return false;
  }
  files->push_back(std::move(file));
  return true;
}

// Opens the movie as the engine does: both streams must build and the movie must have a length.
void Check(const std::string& folder, Problems* problems) {
  const std::string name = kFile;
  const std::string path = JoinPath(folder, name);
  WCHAR wide[MAX_PATH] = {};
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) == 0) {
    problems->push_back(name + ": path too long");
    return;
  }
  CoInitialize(nullptr);
  void* created = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_ALL,
                                 IID_IAMMultiMediaStream, &created))) {
    auto* stream = static_cast<IAMMultiMediaStream*>(created);
    STREAM_TIME duration = 0;
    if (FAILED(stream->Initialize(STREAMTYPE_READ, 0, nullptr)) ||
        FAILED(stream->AddMediaStream(nullptr, &MSPID_PrimaryVideo, 0, nullptr)) ||
        FAILED(stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio, 0, nullptr)))
      problems->push_back(name + ": the movie streams cannot be made");
    else if (FAILED(stream->OpenFile(wide, 0)))
      problems->push_back(name + ": missing, or without both a picture and a sound stream");
    else if (FAILED(stream->GetDuration(&duration)) || duration <= 0)
      problems->push_back(name + ": no length");
    stream->Release();
  } else {
    problems->push_back(name + ": the movie streams cannot be made");
  }
  CoUninitialize();
}

}  // namespace

Module MovieModule() { return {"movie", Generate, Check}; }

}  // namespace mkdata
