// Fuzz target of MP3 music as the media decoder reads it: the input is the whole file. A file
// taken has one or two channels at a positive rate and plays in blocks no longer than asked,
// from the start and again after a seek; a refused one says why with a failure code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dshow.h"
#include "platform/dshow/decoder.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HRESULT error = S_OK;
  std::unique_ptr<platform::dshow::Decoder> decoder =
      platform::dshow::OpenMp3Bytes(data, size, &error);
  if (!decoder) {
    Check(FAILED(error));
    return 0;
  }
  const uint32_t channels = decoder->channels();
  Check(error == S_OK && channels >= 1 && channels <= 2 && decoder->rate() > 0);
  constexpr size_t kBlock = 1152;
  std::vector<float> frames(kBlock * channels);
  for (int n = 0; n < 64; ++n) {
    const size_t got = decoder->Read(frames.data(), kBlock);
    Check(got <= kBlock);
    if (got == 0) break;
  }
  decoder->Seek(decoder->length() / 2);
  Check(decoder->Read(frames.data(), kBlock) <= kBlock);
  return 0;
}
