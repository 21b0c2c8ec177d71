// The loader: MIDI files, from memory or from a file, into segments. Nothing is cached: each
// load makes a new segment.
#include <cstdio>
#include <vector>

#include "platform/dmusic/objects.h"
#include "platform/win32_file.h"
#include "platform/win32_text.h"

namespace platform::dmusic {
namespace {

// Common end of both loading routes. The song is shared, so a renderer can go on playing it after
// the segment is released.
HRESULT MakeSegment(const std::uint8_t* bytes, std::size_t size, REFIID iid, void** object) {
  auto song = std::make_shared<SmfSong>();
  if (!ReadSmf(bytes, size, song.get())) return DMUS_E_UNSUPPORTED_STREAM;
  return platform::HandOut(static_cast<IDirectMusicSegment*>(new Segment(std::move(song))), iid,
                           object);
}

class Loader final : public ComObject<IDirectMusicLoader> {
 public:
  HRESULT STDMETHODCALLTYPE GetObject(LPDMUS_OBJECTDESC desc, REFIID iid, void** object) override {
    if (!object || !desc) return E_POINTER;
    *object = nullptr;
    // Two structure sizes are accepted, the interface's fixed one and this build's own sizeof.
    if (desc->dwSize != DMUS_OBJECTDESC_SIZE && desc->dwSize != sizeof(DMUS_OBJECTDESC))
      return E_INVALIDARG;
    constexpr DWORD kNeeded = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    // The mask demands both flags but lets others through, so a descriptor with extra valid fields
    // still loads.
    if ((desc->dwValidData & kNeeded) != kNeeded || desc->guidClass != CLSID_DirectMusicSegment)
      return E_INVALIDARG;
    // The length is signed, so it must be known to be positive before the cast below; a negative
    // one would turn into a huge unsigned size.
    if (!desc->pbMemData || desc->llMemLength <= 0) return E_INVALIDARG;
    if (static_cast<std::uint64_t>(desc->llMemLength) > kMaxSmfBytes)
      return DMUS_E_UNSUPPORTED_STREAM;
    return MakeSegment(desc->pbMemData, static_cast<std::size_t>(desc->llMemLength), iid, object);
  }

  HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID objectClass, REFIID iid, WCHAR* path,
                                               void** object) override {
    if (!object || !path) return E_POINTER;
    *object = nullptr;
    if (objectClass != CLSID_DirectMusicSegment) return E_INVALIDARG;
    char narrow[MAX_PATH * 2];
    // The length of -1 converts the terminator too, so narrow ends in a null. A path that does not
    // fit makes the call return 0.
    if (WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof(narrow), nullptr, nullptr) == 0)
      return E_INVALIDARG;
    std::FILE* f = PlatformFopen(narrow, "rb");
    if (!f) return DMUS_E_NOT_FOUND;
    std::vector<std::uint8_t> bytes;
    // Stays -1 when the seek fails. Like an empty or oversized file, that leaves bytes empty, and
    // ReadSmf is given zero bytes.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size > 0 && static_cast<unsigned long>(size) <= kMaxSmfBytes &&
        std::fseek(f, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      // The second resize trims to what was really read: if 900 of 1000 bytes arrive, the parser
      // sees 900.
      bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    }
    std::fclose(f);
    return MakeSegment(bytes.data(), bytes.size(), iid, object);
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return iid == IID_IDirectMusicLoader8 ? static_cast<IDirectMusicLoader*>(this) : nullptr;
  }
};

HRESULT CreateLoader(REFIID iid, void** object) {
  // An armed failure is taken before anything is made, and is used up even if the interface asked
  // for would have been refused.
  const HRESULT failure = TakeClassFailure(CLSID_DirectMusicLoader);
  if (FAILED(failure)) {
    if (object) *object = nullptr;
    return failure;
  }
  return platform::HandOut(static_cast<IDirectMusicLoader*>(new Loader()), iid, object);
}

// Initialising this constant registers the class; its value serves no other purpose.
const bool g_registered = [] {
  platform::RegisterComClass(CLSID_DirectMusicLoader, CreateLoader);
  return true;
}();

}  // namespace
}  // namespace platform::dmusic
