// Loading a piece: the segment from a resource of the program ("MIDI" or RT_RCDATA) or a file,
// then the piece's own performance, audiopath and buffer.
#include "engine/audio/music.h"
#include "engine/audio/music_module.h"
#include "engine/core/app.h"
#include "platform/win32.h"

namespace {

constexpr DWORD kClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// The segment of the first resource named so, of type "MIDI" first, then RT_RCDATA; null
// when there is none or the loader refuses it.
IDirectMusicSegment8* SegmentFromResource(IDirectMusicLoader8* loader, const char* name) {
  const LPCSTR types[] = {"MIDI", RT_RCDATA};
  for (LPCSTR type : types) {
    HRSRC found = FindResourceA(nullptr, name, type);
    // Only a missing resource moves on to the next type. One that is found but cannot be read or
    // loaded ends the search with null, and LoadMidi then tries a file of that name.
    if (!found) continue;
    HGLOBAL loaded = LoadResource(nullptr, found);
    void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return nullptr;
    DMUS_OBJECTDESC desc{};
    desc.dwSize = DMUS_OBJECTDESC_SIZE;
    // Tells the loader which fields are filled in: the class and the memory block. The block
    // belongs to the program's image, so nothing here frees it.
    desc.dwValidData = DMUS_OBJ_CLASS | DMUS_OBJ_MEMORY;
    desc.guidClass = CLSID_DirectMusicSegment;
    desc.pbMemData = static_cast<LPBYTE>(bytes);
    desc.llMemLength = SizeofResource(nullptr, found);
    void* segment = nullptr;
    if (FAILED(loader->GetObject(&desc, IID_IDirectMusicSegment8, &segment))) return nullptr;
    return static_cast<IDirectMusicSegment8*>(segment);
  }
  return nullptr;
}

IDirectMusicSegment8* SegmentFromFile(IDirectMusicLoader8* loader, const char* name) {
  WCHAR path[MAX_PATH];
  // The loader takes a wide path. The length -1 converts the terminator too, and a result that
  // does not fit in MAX_PATH characters gives 0, so the name is refused.
  if (MultiByteToWideChar(CP_ACP, 0, name, -1, path, MAX_PATH) == 0) return nullptr;
  void* segment = nullptr;
  if (FAILED(loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, path,
                                        &segment)))
    return nullptr;
  return static_cast<IDirectMusicSegment8*>(segment);
}

}  // namespace

std::uint32_t VornMusic::LoadMidi(const char* name) {
  VornApp::Log("%s / ", name);
  VornApp::SetCurrentDirectoryToExe();
  IDirectMusicLoader8* loader = vornmusic::Loader();
  // The loader is null when the worker's set-up could not create it; the load then fails below
  // like a missing file.
  if (loader) {
    segment_ = SegmentFromResource(loader, name);
    if (segment_)
      VornApp::Log("from Resource / ");
    else
      segment_ = SegmentFromFile(loader, name);
  }
  if (!segment_) {
    VornApp::Log("エラー : MIDIファイルの読み込みに失敗\n");
    return 0;
  }
  void* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, kClassContext,
                              IID_IDirectMusicPerformance8, &object))) {
    VornApp::Log("エラー : パフォーマンスオブジェクトの生成に失敗\n");
    // From here on, a failure returns with the objects made so far still held. The destructor
    // releases them, and loaded_ at 0 keeps the play, volume and effect operations from touching
    // them.
    return 0;
  }
  performance_ = static_cast<IDirectMusicPerformance8*>(object);
  // Passing the module's shared DirectMusic and DirectSound objects attaches this performance to
  // them instead of having it create its own.
  if (FAILED(performance_->InitAudio(vornmusic::SharedMusic(), vornmusic::SharedSound(),
                                     VornApp::GetWindowHandle(), DMUS_APATH_SHARED_STEREOPLUSREVERB,
                                     64, DMUS_AUDIOF_ALL, nullptr))) {
    VornApp::Log("エラー : パフォーマンスオブジェクトの初期化に失敗\n");
    return 0;
  }
  // TRUE activates the path as soon as it is created, so it is ready for PlaySegmentEx.
  if (FAILED(performance_->CreateStandardAudioPath(DMUS_APATH_DYNAMIC_3D, 64, TRUE, &audioPath_))) {
    audioPath_ = nullptr;
    VornApp::Log("エラー : オーディオパスの生成に失敗\n");
    return 0;
  }
  object = nullptr;
  // Returns a counted reference, which the destructor releases before the audiopath.
  if (FAILED(audioPath_->GetObjectInPath(DMUS_PCHANNEL_ALL, DMUS_PATH_BUFFER, 0, GUID_NULL, 0,
                                         IID_IDirectSoundBuffer8, &object))) {
    VornApp::Log("エラー : DirectSoundバッファの取得に失敗\n");
    return 0;
  }
  buffer_ = static_cast<IDirectSoundBuffer8*>(object);
  // Sends the instrument data the segment needs to this performance's synthesizer, which has to
  // happen before the first play.
  segment_->Download(performance_);
  // Set last, because the other methods take it as proof that performance, segment, path and
  // buffer all exist.
  loaded_ = 1;
  VornApp::Log("%u ByteUse / Complete!\n", 76u);
  return 1;
}
