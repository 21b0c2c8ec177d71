// The music module: its worker thread with the DirectMusic set-up and teardown, the command
// ring, the posting functions and the creator.
#include <cstring>
#include <new>

#include "engine/audio/command.h"
#include "engine/audio/music.h"
#include "engine/audio/music_module.h"
#include "engine/audio/sound_module.h"
#include "engine/core/app.h"
#include "platform/win32.h"

namespace {

// The numbers stored in posted commands. kCodeQuit must stay the highest, because RunCommand
// ignores every code from it upwards.
enum MusicCode : std::uint32_t {
  kCodeLoad = 0,
  kCodeRelease = 1,
  kCodePlay = 2,
  kCodeStop = 3,
  kCodePause = 4,
  kCodeSetVolume = 5,
  kCodeSetPan = 6,
  kCodeClearEffect = 7,
  kCodeSetReverb = 8,
  kCodeSetEcho = 9,
  kCodeSetChorus = 10,
  kCodeSetCompressor = 11,
  kCodeSetDistortion = 12,
  kCodeSetFlanger = 13,
  kCodeSetGargle = 14,
  kCodeSetParamEq = 15,
  kCodeQuit = 16,
};

constexpr std::size_t kArgumentBytes = sizeof(VornCommand::argument);
constexpr DWORD kClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// The worker creates these at its start and releases them at its end; LoadMidi reaches them
// through the vornmusic functions below.
IDirectMusicLoader8* g_loader = nullptr;
IDirectMusicPerformance8* g_performance = nullptr;
IDirectMusic* g_music = nullptr;
IDirectSound* g_sound = nullptr;
VornWorkerModule g_module;  // the worker is set while the module runs
// Another name for the module's own ring, so g_module has to be defined before it.
VornCommandRing& g_ring = g_module.ring;
VornObjectList g_list;

void RunCommand(const VornCommand& command, void*) {
  auto* music = static_cast<VornMusic*>(command.target);
  // Quit has no piece to act on: it is dropped here, and ThreadProc's loop acts on the code that
  // RunNext returns.
  if (!music || command.code >= kCodeQuit) return;
  std::uint32_t word = 0;
  float value = 0.0f;
  // The same leading bytes are read both as an integer and as a float, and each case uses the one
  // that fits its command. Copying avoids reading the byte array through another type.
  std::memcpy(&word, command.argument, sizeof(word));
  std::memcpy(&value, command.argument, sizeof(value));
  switch (command.code) {
    case kCodeLoad: {
      // The extra zero byte ends the name even if the argument is filled completely.
      char name[kArgumentBytes + 1] = {};
      std::memcpy(name, command.argument, kArgumentBytes);
      music->LoadMidi(name);
      break;
    }
    // The qualified name calls VornObject's own Release directly, bypassing any Release declared
    // in a derived class.
    case kCodeRelease: music->VornObject::Release(); break;
    case kCodePlay: music->DoPlay(word); break;
    case kCodeStop: music->DoStop(); break;
    case kCodePause: music->DoPause(); break;
    case kCodeSetVolume: music->DoSetVolume(value); break;
    case kCodeSetPan: music->DoSetPan(value); break;
    case kCodeClearEffect: music->DoClearEffect(); break;
    case kCodeSetReverb: music->DoSetReverb(word); break;
    case kCodeSetEcho: music->DoSetEcho(); break;
    case kCodeSetChorus: music->DoSetChorus(); break;
    case kCodeSetCompressor: music->DoSetCompressor(); break;
    case kCodeSetDistortion: music->DoSetDistortion(); break;
    case kCodeSetFlanger: music->DoSetFlanger(); break;
    case kCodeSetGargle: music->DoSetGargle(); break;
    case kCodeSetParamEq: music->DoSetParamEq(); break;
    default: break;
  }
}

void ShowNotInstalled() {
  VornApp::Log("    [ DirectX8.1以降をインストールしてください。 ]\n");
  VornApp::MessageBox(0x10, "Error", "DirectX8.1が正しくインストールされていない可能性があります");
}

// Gives ThreadProc the signature and calling convention that Windows expects of a thread function.
DWORD WINAPI Worker(LPVOID parameter) { return VornMusic::ThreadProc(parameter); }

}  // namespace

namespace vornmusic {

IDirectMusicLoader8* Loader() { return g_loader; }
// InitAudio takes the address of the pointer: the module's own performance fills it in, and later
// pieces pass the same address to share the object.
IDirectMusic** SharedMusic() { return &g_music; }
IDirectSound** SharedSound() { return &g_sound; }
VornObjectList& List() { return g_list; }

VornCommandRing& Ring() { return g_ring; }

}  // namespace vornmusic

// Each step stores its object in a global at once. A failure half-way therefore returns 0 without
// cleaning up, and ReleaseLoader later releases whatever was made.
std::uint32_t VornMusic::CreateLoader() {
  void* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectMusicLoader, nullptr, kClassContext,
                              IID_IDirectMusicLoader8, &object))) {
    VornApp::Log("  エラー : DirectMusicLoaderの生成に失敗\n");
    ShowNotInstalled();
    return 0;
  }
  g_loader = static_cast<IDirectMusicLoader8*>(object);
  VornApp::Log("  ■ DirectMusicLoaderを生成\n");
  object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectMusicPerformance, nullptr, kClassContext,
                              IID_IDirectMusicPerformance8, &object))) {
    VornApp::Log("  エラー : パフォーマンスオブジェクトの生成に失敗\n");
    ShowNotInstalled();
    return 0;
  }
  g_performance = static_cast<IDirectMusicPerformance8*>(object);
  VornApp::Log("  ■ パフォーマンスオブジェクトを生成\n");
  // Both pointers are still null at this point, so InitAudio creates the DirectMusic and
  // DirectSound objects and stores them for the pieces to share.
  if (FAILED(g_performance->InitAudio(&g_music, &g_sound, VornApp::GetWindowHandle(),
                                      DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL,
                                      nullptr))) {
    VornApp::Log("  エラー : パフォーマンスオブジェクトの初期化に失敗\n");
    return 0;
  }
  VornApp::Log("  ■ パフォーマンスオブジェクトを初期化\n");
  return 1;
}

void VornMusic::ReleaseLoader() {
  if (g_performance) {
    // The performance is closed down before its release, and both happen before the objects it
    // plays through are let go.
    g_performance->CloseDown();
    const ULONG left = g_performance->Release();
    g_performance = nullptr;
    VornApp::Log("  ■ DirectMusicPerformanceを解体 [参照カウント%u]\n",
                 static_cast<unsigned>(left));
  }
  if (g_loader) {
    const ULONG left = g_loader->Release();
    g_loader = nullptr;
    VornApp::Log("  ■ DirectMusicLoaderを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
  }
  if (g_music) {
    const ULONG left = g_music->Release();
    g_music = nullptr;
    VornApp::Log("  ■ DirectMusicObjectを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
  }
  // Released after the DirectMusic object that plays through it; the log has no line for it.
  if (g_sound) g_sound->Release();
  g_sound = nullptr;
}

std::uint32_t VornMusic::ThreadProc(void* parameter) {
  // COM is set up on this thread because the worker itself creates the loader and the
  // performances. The matching CoUninitialize comes after the last of them is released.
  CoInitialize(nullptr);
  const bool ready = g_ring.Create();
  if (ready) {
    // The result is not used: after a failed set-up the worker still takes commands, and loads
    // report their errors in the log.
    CreateLoader();
    // Pieces made before the module started are no longer listed: they never load.
    VornListLock hold(g_ring);
    // Must come before the event is set; otherwise a piece created right after Initialize returns
    // could be dropped from the list.
    g_list.Init();
  }
  // Set even when the ring could not be created, so that the starting thread does not wait for
  // ever. `parameter` is not used after this.
  SetEvent(*static_cast<HANDLE*>(parameter));
  if (ready) {
    while (g_ring.RunNext(RunCommand, nullptr) != kCodeQuit) {
    }
    {
      VornListLock hold(g_ring);
      // Pieces still listed are released before ReleaseLoader, because their performances use the
      // shared objects.
      g_list.ReleaseAll();
    }
    g_ring.Destroy();
  }
  ReleaseLoader();
  CoUninitialize();
  return 0;
}

// Filled by position, so the order must match the fields of VornWorkerCodes. Load is not among
// them: CreateMusic posts it directly.
const VornWorkerCodes VornMusic::kCodes = {
    kCodeRelease,    kCodePlay,      kCodeStop,          kCodePause,
    kCodeSetVolume,  kCodeSetPan,    kCodeClearEffect,   kCodeSetReverb,
    kCodeSetEcho,    kCodeSetChorus, kCodeSetCompressor, kCodeSetDistortion,
    kCodeSetFlanger, kCodeSetGargle, kCodeSetParamEq,    kCodeQuit};

VornWorkerModule& VornMusic::Module() { return g_module; }

std::uint32_t VornMusic::Initialize() {
  StartWorkerModule(g_module,
                    "\n============================================== Initialize DirectMusic\n",
                    Worker);
  // The result is 1 even if DirectMusic could not be set up; pieces then fail to load one by one.
  return 1;
}

void VornMusic::Finalize() {
  StopWorkerModule(g_module,
                   "\n============================================== Destroy DirectMusic\n",
                   kCodeQuit);
}

VornMusic* CreateMusic(const char* name) {
  auto* music = new (std::nothrow) VornMusic();
  if (!music) return nullptr;  // nothing to load into: nothing posted
  // A cut name could name another file: an over-long one is not posted at all.
  const std::size_t length = name ? std::strlen(name) : kArgumentBytes;
  // The terminator is sent with the name, so a name one byte shorter than the argument just fits:
  // with 256 bytes, 255 characters plus the zero. A null name is given the refused length above,
  // so it is not posted either.
  if (length < kArgumentBytes) VornMusic::Post(kCodeLoad, music, name, length + 1);
  return music;
}
