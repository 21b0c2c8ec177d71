// The sound module: its worker thread with the DirectSound set-up and teardown, the command
// ring, the posting functions and the creators.
#include <cstring>
#include <new>

#include "engine/audio/command.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_module.h"
#include "engine/core/app.h"
#include "platform/win32.h"

namespace {

// Runs the sound module as a worker thread fed by a command ring. The creators link a new sound
// into the shared list on the caller's thread and post its load; the worker takes commands from
// the ring and RunCommand turns each code into a method call on the target sound. ThreadProc sets
// up COM, the ring and DirectSound before it signals the starter, then loops until the quit code
// and tears down what it made. List changes here are made under the ring's lock, since creators
// and worker both touch the list.
enum SoundCode : std::uint32_t {
  kCodeLoad = 0,
  kCodeLoadFromPack = 1,
  kCodeRelease = 2,
  kCodePlay = 3,
  kCodeNothing = 4,
  kCodeStop = 5,
  kCodePause = 6,
  kCodeSetVolume = 7,
  kCodeSetPan = 8,
  kCodeClearEffect = 9,
  kCodeSetReverb = 10,
  kCodeSetEcho = 11,
  kCodeSetChorus = 12,
  kCodeSetCompressor = 13,
  kCodeSetDistortion = 14,
  kCodeSetFlanger = 15,
  kCodeSetGargle = 16,
  kCodeSetParamEq = 17,
  kCodeQuit = 18,
};

constexpr std::size_t kArgumentBytes = sizeof(VornCommand::argument);
// A pack load shares one argument between two names: the pack's in the first half, the entry's in
// the second.
constexpr std::size_t kPackHalf = kArgumentBytes / 2;

IDirectSound8* g_device = nullptr;
IDirectSoundBuffer* g_primary = nullptr;
VornWorkerModule g_module;  // the worker is set while the module runs
// Another name for the module's own ring, not a second one; it has to follow g_module.
VornCommandRing& g_ring = g_module.ring;
VornObjectList g_sounds;

// Runs on the worker. A command without a target is dropped, and so is kCodeQuit, which
// ThreadProc's loop acts on instead.
void RunCommand(const VornCommand& command, void*) {
  auto* sound = static_cast<VornSound*>(command.target);
  if (!sound || command.code >= kCodeQuit) return;
  std::uint32_t word = 0;
  float value = 0.0f;
  // The same leading bytes are read both as an integer and as a float, and the case picks the one
  // its code carries. memcpy avoids any alignment or aliasing demand on the argument.
  std::memcpy(&word, command.argument, sizeof(word));
  std::memcpy(&value, command.argument, sizeof(value));
  switch (command.code) {
    case kCodeLoad: {
      // One zeroed byte more than the argument holds, so the name is terminated even if the
      // argument is full.
      char name[kArgumentBytes + 1] = {};
      std::memcpy(name, command.argument, kArgumentBytes);
      sound->LoadWave(name);
      break;
    }
    case kCodeLoadFromPack: {
      char pack[kPackHalf + 1] = {}, entry[kPackHalf + 1] = {};
      std::memcpy(pack, command.argument, kPackHalf);
      std::memcpy(entry, command.argument + kPackHalf, kPackHalf);
      sound->LoadWaveFromPack(pack, entry);
      break;
    }
    // This may destroy the sound, so nothing may use the pointer after it.
    case kCodeRelease: sound->VornObject::Release(); break;
    case kCodePlay: sound->DoPlay(word); break;
    case kCodeStop: sound->DoStop(); break;
    case kCodePause: sound->DoPause(); break;
    case kCodeSetVolume: sound->DoSetVolume(value); break;
    case kCodeSetPan: sound->DoSetPan(value); break;
    case kCodeClearEffect: sound->DoClearEffect(); break;
    case kCodeSetReverb: sound->DoSetReverb(word); break;
    case kCodeSetEcho: sound->DoSetEcho(); break;
    case kCodeSetChorus: sound->DoSetChorus(); break;
    case kCodeSetCompressor: sound->DoSetCompressor(); break;
    case kCodeSetDistortion: sound->DoSetDistortion(); break;
    case kCodeSetFlanger: sound->DoSetFlanger(); break;
    case kCodeSetGargle: sound->DoSetGargle(); break;
    case kCodeSetParamEq: sound->DoSetParamEq(); break;
    default: break;  // kCodeNothing
  }
}

// Steps 2 to 7 of the worker's start: the DirectSound object, its level, the primary buffer.
void SetUpDirectSound() {
  void* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr,
                              CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                              IID_IDirectSound8, &object))) {
    VornApp::Log("  エラー : DirectSoundオブジェクトの生成に失敗\n");
    VornApp::Log("    [ DirectX8.1以降をインストールしてください。 ]\n");
    VornApp::MessageBox(0x10, "Error",
                        "DirectX8.1が正しくインストールされていない可能性があります");
    return;
  }
  g_device = static_cast<IDirectSound8*>(object);
  VornApp::Log("  ■ DirectSoundオブジェクトを生成\n");
  // An object made through CoCreateInstance has to be initialised before use. If that fails,
  // g_device stays set and TearDown still releases it.
  if (FAILED(g_device->Initialize(nullptr))) {
    VornApp::Log("  エラー : DirectSoundオブジェクトの生成に失敗\n");
    return;
  }
  VornApp::Log("  ■ DirectSoundオブジェクトを初期化\n");
  const HWND window = VornApp::GetWindowHandle();
  // Priority level is tried first because setting the primary buffer's format depends on it. With
  // neither level granted the set-up ends without a primary buffer.
  if (SUCCEEDED(g_device->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
    VornApp::Log("  ■ 協調レベルを 優先レベル に設定\n");
  } else if (SUCCEEDED(g_device->SetCooperativeLevel(window, DSSCL_NORMAL))) {
    VornApp::Log("  ■ 協調レベルを 通常レベル に設定\n");
  } else {
    VornApp::Log("  エラー : 協調レベルの設定に失敗\n");
    return;
  }
  // Compact needs the priority level as well, so after the fallback to normal it fails; that is
  // logged and the set-up goes on.
  if (SUCCEEDED(g_device->Compact()))
    VornApp::Log("  ■ メモリのコンパクションを実行\n");
  else
    VornApp::Log("  エラー : メモリのコンパクションに失敗\n");
  // A primary buffer must be described with size 0 and no format, which the zeroed structure
  // provides.
  DSBUFFERDESC desc{};
  desc.dwSize = 36;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  if (FAILED(g_device->CreateSoundBuffer(&desc, &g_primary, nullptr))) {
    g_primary = nullptr;
    VornApp::Log("  エラー : プライマリサウンドバッファの生成に失敗\n");
    return;
  }
  VornApp::Log("  ■ プライマリサウンドバッファを生成\n");
  // 16-bit stereo at 44100 Hz: a frame is 2 * 16 / 8 = 4 bytes, and 44100 * 4 = 176400 bytes per
  // second.
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  // Refused under the normal level: the primary buffer then keeps the device's own format.
  if (SUCCEEDED(g_primary->SetFormat(&format)))
    VornApp::Log("     プライマリサウンドバッファのフォーマットを設定\n");
}

// The order follows the dependencies. Sounds go first, because their destructor takes the ring's
// lock and releases a DirectSound buffer; then the ring, the primary buffer and last the device.
void TearDown() {
  {
    VornListLock hold(g_ring);
    g_sounds.ReleaseAll();
  }
  g_ring.Destroy();
  if (g_primary) {
    const ULONG left = g_primary->Release();
    VornApp::Log("  ■ DirectSoundBufferを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
    g_primary = nullptr;
  }
  if (g_device) {
    const ULONG left = g_device->Release();
    VornApp::Log("  ■ DirectSoundを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
    g_device = nullptr;
  }
}

// Gives ThreadProc the signature and calling convention Windows expects of a thread procedure.
DWORD WINAPI Worker(LPVOID parameter) { return VornSound::ThreadProc(parameter); }

VornSound* Link(VornSound* sound) {
  {
    VornListLock hold(g_ring);
    g_sounds.InsertTop(sound);
  }
  // The log line is left open on purpose: the load adds its details and MarkLoaded ends it with
  // "Complete".
  VornApp::Log("○ CreateSound   / ID [0x%08X] / ", vorn_sound::IdOf(sound));
  return sound;
}

}  // namespace

namespace vorn_sound {

IDirectSound8* Device() { return g_device; }
VornObjectList& Sounds() { return g_sounds; }
// For log lines only: on a 64-bit build just the low 32 bits of the address remain.
unsigned IdOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

VornCommandRing& Ring() { return g_ring; }

}  // namespace vorn_sound

std::uint32_t VornSound::ThreadProc(void* parameter) {
  CoInitialize(nullptr);
  const bool ready = g_ring.Create();
  if (ready) SetUpDirectSound();
  // Signalled even when the ring could not be made, or the starter would wait for ever. The
  // parameter is not touched after this, so the starter need not keep the handle alive for the
  // worker.
  SetEvent(*static_cast<HANDLE*>(parameter));
  if (ready) {
    while (g_ring.RunNext(RunCommand, nullptr) != kCodeQuit) {
    }
  }
  // Has to come before CoUninitialize, as the DirectSound objects were made through COM.
  TearDown();
  CoUninitialize();
  return 0;
}

// Positional: the order has to match the fields of VornWorkerCodes. The two load codes are absent
// because the creators below post them directly.
const VornWorkerCodes VornSound::kCodes = {
    kCodeRelease,    kCodePlay,      kCodeStop,          kCodePause,
    kCodeSetVolume,  kCodeSetPan,    kCodeClearEffect,   kCodeSetReverb,
    kCodeSetEcho,    kCodeSetChorus, kCodeSetCompressor, kCodeSetDistortion,
    kCodeSetFlanger, kCodeSetGargle, kCodeSetParamEq,    kCodeQuit};

VornWorkerModule& VornSound::Module() { return g_module; }

std::uint32_t VornSound::Initialize() {
  StartWorkerModule(g_module,
                    "\n============================================== Initialize DirectSound\n",
                    Worker);
  return 1;
}

void VornSound::Finalize() {
  StopWorkerModule(g_module,
                   "\n============================================== Destroy DirectSound\n",
                   kCodeQuit);
}

VornSound* CreateSound(const char* name) {
  auto* made = new (std::nothrow) VornSound();
  if (!made) return nullptr;  // nothing to load into: nothing posted
  VornSound* sound = Link(made);
  // A cut name could name another file: an over-long one is not posted at all.
  const std::size_t length = name ? std::strlen(name) : kArgumentBytes;
  if (length < kArgumentBytes) VornSound::Post(kCodeLoad, sound, name, length + 1);
  return sound;
}

VornSound* CreateSound(const char* packFile, const char* entry) {
  auto* made = new (std::nothrow) VornSound();
  if (!made) return nullptr;
  VornSound* sound = Link(made);
  const std::size_t packLength = packFile ? std::strlen(packFile) : kPackHalf;
  const std::size_t entryLength = entry ? std::strlen(entry) : kPackHalf;
  // One unsuitable name refuses the whole load; a null one was given the length kPackHalf above
  // and fails here too.
  if (packLength < kPackHalf && entryLength < kPackHalf) {
    char argument[kArgumentBytes] = {};
    std::memcpy(argument, packFile, packLength);
    std::memcpy(argument + kPackHalf, entry, entryLength);
    // The whole array is posted, not just the used bytes, because the entry name sits at a fixed
    // offset. Its zero filling terminates both names.
    VornSound::Post(kCodeLoadFromPack, sound, argument, sizeof(argument));
  }
  return sound;
}
