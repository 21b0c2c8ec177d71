/*
 * Turns mono 16-bit samples into MP3 bytes with LAME, and MP3 bytes back into samples with mpg123.
 * Each function opens its own library handle, passes the whole stream through it and closes it
 * before returning, so no stream state carries over between calls. A failed encode leaves the
 * output empty; a failed decode may leave part of the audio behind, so its result counts only when
 * true is returned.
 */
#include "tools/mkdata/mp3_codec.h"

#include <lame/lame.h>
#include <mpg123.h>

#include <cstring>
#include <mutex>

namespace mkdata {

bool EncodeMp3(const std::vector<int16_t>& samples, uint32_t rate, uint32_t kbps,
               std::vector<uint8_t>* mp3, std::string* error) {
  mp3->clear();
  lame_global_flags* lame = lame_init();
  if (lame == nullptr) {
    *error = "the MP3 encoder cannot start";
    return false;
  }
  // All settings have to be made before lame_init_params, which fixes them. The output rate is set
  // explicitly because LAME may otherwise choose a lower one to suit the bit rate.
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_in_samplerate(lame, static_cast<int>(rate));
  lame_set_out_samplerate(lame, static_cast<int>(rate));
  lame_set_VBR(lame, vbr_off);
  lame_set_brate(lame, static_cast<int>(kbps));
  lame_set_quality(lame, 7);
  lame_set_bWriteVbrTag(lame, 0);
  lame_set_write_id3tag_automatic(lame, 0);
  bool ok = lame_init_params(lame) >= 0;
  if (!ok) *error = "the MP3 encoder refuses its settings";

  // The encoder's own bound for one call: 1.25 x samples + 7200 bytes.
  std::vector<unsigned char> buffer(samples.size() + samples.size() / 4 + 7200);
  if (ok) {
    std::vector<short> pcm(samples.begin(), samples.end());
    const int written =
        lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                           buffer.data(), static_cast<int>(buffer.size()));
    ok = written >= 0;
    if (ok) mp3->insert(mp3->end(), buffer.begin(), buffer.begin() + written);
  }
  if (ok) {
    // LAME holds back the last samples until it is flushed; without this call the end of the track
    // would be lost.
    const int written = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    ok = written >= 0;
    if (ok) mp3->insert(mp3->end(), buffer.begin(), buffer.begin() + written);
  }
  if (!ok && error->empty()) *error = "the MP3 encoder failed";
  lame_close(lame);
  if (!ok) mp3->clear();
  return ok;
}

bool DecodeMp3(const std::vector<uint8_t>& mp3, DecodedMp3* decoded) {
  *decoded = DecodedMp3();
  static std::once_flag init;
  std::call_once(init, [] { mpg123_init(); });
  int err = MPG123_OK;
  mpg123_handle* handle = mpg123_new(nullptr, &err);
  if (handle == nullptr) return false;
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clears mpg123's default formats, so that only signed 16-bit output, mono or stereo, can come
  // out and fit int16_t.
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i)
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

  bool ok = mpg123_open_feed(handle) == MPG123_OK &&
            (mp3.empty() || mpg123_feed(handle, mp3.data(), mp3.size()) == MPG123_OK);
  std::vector<unsigned char> chunk(16384);
  while (ok) {
    size_t done = 0;
    const int r = mpg123_read(handle, chunk.data(), chunk.size(), &done);
    // The samples are stored before the status is looked at, because a read can deliver audio
    // together with the code that ends the loop.
    const size_t old = decoded->samples.size();
    decoded->samples.resize(old + done / 2);
    if (done >= 2) std::memcpy(decoded->samples.data() + old, chunk.data(), done / 2 * 2);
    if (r == MPG123_NEW_FORMAT) {
      int encoding = 0;
      ok = mpg123_getformat(handle, &decoded->rate, &decoded->channels, &encoding) == MPG123_OK;
    } else if (r == MPG123_NEED_MORE || r == MPG123_DONE) {
      break;
    } else if (r != MPG123_OK) {
      ok = false;
    }
  }
  mpg123_close(handle);
  mpg123_delete(handle);
  // A stream without audio ends the loop with ok still true, so the result is tested too. The
  // music check divides by channels and relies on this.
  return ok && decoded->rate > 0 && decoded->channels > 0 && !decoded->samples.empty();
}

}  // namespace mkdata
