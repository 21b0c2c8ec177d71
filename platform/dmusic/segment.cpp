// Segments, their playback states and the audiopaths they sound on.
#include "platform/dmusic/objects.h"
#include "platform/dsound/stream_buffer.h"

namespace platform::dmusic {

HRESULT Segment::GetLength(MUSIC_TIME* length) {
  if (!length) return E_POINTER;
  *length = song_->length;
  return S_OK;
}

HRESULT Segment::SetRepeats(DWORD repeats) {
  // Counts the passes after the first: 0 plays once, 2 plays three times. Later passes begin at
  // time 0, not at the start point.
  repeats_ = repeats;
  return S_OK;
}

HRESULT Segment::GetRepeats(DWORD* repeats) {
  if (!repeats) return E_POINTER;
  *repeats = repeats_;
  return S_OK;
}

HRESULT Segment::SetStartPoint(MUSIC_TIME start) {
  // The start must lie inside the song: with a length of 3072, 3071 is accepted and 3072 refused.
  // A playback already running keeps the start it was given.
  if (start < 0 || start >= song_->length) return DMUS_E_OUT_OF_RANGE;
  start_ = start;
  return S_OK;
}

HRESULT Segment::GetStartPoint(MUSIC_TIME* start) {
  if (!start) return E_POINTER;
  *start = start_;
  return S_OK;
}

HRESULT Segment::Download(IUnknown* performanceOrPath) {
  const std::shared_ptr<PathRenderer> renderer = RendererOf(performanceOrPath);
  if (!renderer) return E_INVALIDARG;
  // Makes the path's synthesiser ahead of the first Play. One that exists is kept, so repeated
  // downloads cost little.
  return renderer->EnsureSynth() ? S_OK : DMUS_E_NOT_INIT;
}

HRESULT Segment::Unload(IUnknown* performanceOrPath) {
  // Only checks the argument; the synthesiser stays with the path.
  return RendererOf(performanceOrPath) ? S_OK : E_INVALIDARG;
}

void* Segment::FindInterface(REFIID iid) {
  return iid == IID_IDirectMusicSegment8 ? static_cast<IDirectMusicSegment*>(this) : nullptr;
}

HRESULT SegmentState::GetSeek(MUSIC_TIME* seek) {
  if (!seek) return E_POINTER;
  *seek = sounding() ? path_->Seek() : seek_;
  return S_OK;
}

void SegmentState::Freeze(MUSIC_TIME seek) {
  frozen_ = true;
  seek_ = seek;
}

// The first Play on a path returns 1 and a Stop moves the number to 2, so state 1 no longer
// sounds. A song that runs out by itself does not change the number, so its state still asks the
// path for the time.
bool SegmentState::sounding() const { return !frozen_ && path_->playback() == playback_; }

void* SegmentState::FindInterface(REFIID iid) {
  return iid == IID_IDirectMusicSegmentState ? static_cast<IDirectMusicSegmentState*>(this)
                                             : nullptr;
}

AudioPath* AudioPath::Create() {
  auto renderer = std::make_shared<PathRenderer>();
  IDirectSoundBuffer8* buffer = nullptr;
  audio::Voice* voice = nullptr;
  if (FAILED(dsound::CreateStreamBuffer(renderer, audio::kOutputRate, audio::kOutputChannels,
                                        &buffer, &voice)))
    return nullptr;
  // Done before the path is handed out, since Play without a voice would start the sequencer with
  // nothing pulling from it.
  renderer->Attach(voice);
  auto* path = new AudioPath();
  path->renderer_ = std::move(renderer);
  path->buffer_ = buffer;
  return path;
}

AudioPath::~AudioPath() {
  // The renderer can outlive the path through a performance or a segment state, so it must let go
  // of the voice before the buffer is released.
  renderer_->Detach();
  buffer_->Release();
}

HRESULT AudioPath::GetObjectInPath(DWORD pchannel, DWORD stage, DWORD buffer, REFGUID objectClass,
                                   DWORD index, REFGUID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (TakeFailure(kFailGetObjectInPath)) return DMUS_E_NOT_FOUND;
  // The path offers a single object, its own buffer, and any other address in it is not found.
  if (pchannel != DMUS_PCHANNEL_ALL || stage != DMUS_PATH_BUFFER || buffer != 0 || index != 0 ||
      objectClass != GUID_NULL)
    return DMUS_E_NOT_FOUND;
  return buffer_->QueryInterface(iid, object);
}

void* AudioPath::FindInterface(REFIID iid) {
  return iid == IID_IDirectMusicAudioPath8 ? static_cast<IDirectMusicAudioPath*>(this) : nullptr;
}

}  // namespace platform::dmusic
