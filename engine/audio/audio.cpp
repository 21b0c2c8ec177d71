/*
 * Plays media files through DirectShow by splitting each request between two threads. The static
 * functions put a command into g_ring, and the worker's RunCommand turns it into a call on the
 * object while the ring's lock is held. Completion travels the other way: the graph notifies the
 * window, whose procedure calls HandleEvents to rewind or stop the track under the same lock.
 * Initialize has to start the worker before a posted request has any effect, and Finalize lets the
 * worker release the objects still listed.
 */
#include "engine/audio/audio.h"

#include <cstdio>
#include <cstring>

#include "engine/audio/command.h"
#include "engine/core/app.h"
#include "platform/dshow.h"
#include "platform/win32.h"

namespace {

enum AudioCode : std::uint32_t {
  kCodeLoad = 0,
  kCodeRelease = 1,
  kCodePlay = 2,
  kCodeNothing = 3,
  kCodeStop = 4,
  kCodePause = 5,
  kCodeSetSpeed = 6,
  kCodeSetVolume = 7,
  kCodeSetPan = 8,
  kCodeQuit = 9,
};

// Its lock also guards g_audioList and the playback state of the objects, since HandleEvents and
// IsPlay touch them outside the worker.
VornCommandRing g_ring;
VornObjectList g_audioList;
HANDLE g_worker = nullptr;  // main thread only

unsigned IdOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

void RunCommand(const VornCommand& command, void*) {
  auto* audio = static_cast<VornAudio*>(command.target);
  if (!audio && command.code != kCodeQuit) return;
  std::uint32_t flag = 0;
  float value = 0.0f;
  // The first four bytes are read both ways up front; a case uses only the reading that its poster
  // wrote.
  std::memcpy(&flag, command.argument, sizeof(flag));
  std::memcpy(&value, command.argument, sizeof(value));
  switch (command.code) {
    case kCodeLoad: {
      char path[sizeof(command.argument)];
      std::memcpy(path, command.argument, sizeof(path));
      path[sizeof(path) - 1] = '\0';
      audio->Load(path);
      break;
    }
    // Drops the reference directly; the static Release would post yet another command, from the
    // worker itself.
    case kCodeRelease: audio->VornObject::Release(); break;
    case kCodePlay: audio->DoPlay(flag); break;
    case kCodeStop: audio->DoStop(); break;
    case kCodePause: audio->DoPause(); break;
    case kCodeSetSpeed: audio->DoSetSpeed(value); break;
    case kCodeSetVolume: audio->DoSetVolume(value); break;
    case kCodeSetPan: audio->DoSetPan(value); break;
    default: break;
  }
}

DWORD WINAPI ThreadProc(LPVOID parameter) {
  CoInitialize(nullptr);
  const bool ready = g_ring.Create();
  // The handle lies on the stack of StartCommandWorker, which returns after this signal, so
  // parameter must not be read later. The signal is given even when Create failed, or the starter
  // would wait forever.
  SetEvent(*static_cast<HANDLE*>(parameter));
  if (ready) {
    while (g_ring.RunNext(RunCommand, nullptr) != kCodeQuit) {
    }
    {
      // The inner scope frees the lock before Destroy deletes it.
      VornListLock hold(g_ring);
      g_audioList.ReleaseAll();
    }
    g_ring.Destroy();
  }
  CoUninitialize();
  return 0;
}

void PostFloat(std::uint32_t code, VornAudio* audio, float value) {
  if (!audio || !g_worker) return;
  g_ring.Post(code, audio, &value, sizeof(value));
}

}  // namespace

VornAudio::VornAudio() = default;

VornAudio* CreateAudio(const char* path) {
  auto* audio = new VornAudio();
  {
    VornListLock hold(g_ring);
    g_audioList.InsertTop(audio);
  }
  VornApp::Log("○ CreateAudio   / ID [0x%08X] / ", IdOf(audio));
  const std::size_t length = path ? std::strlen(path) : 0;
  // The terminator is posted too: a path of 255 bytes just fills the 256-byte argument, while one
  // of 256 is not posted and the object stays unloaded.
  if (g_worker && path && length < sizeof(VornCommand::argument))
    g_ring.Post(kCodeLoad, audio, path, length + 1);
  return audio;
}

int VornAudio::Initialize() {
  VornApp::Log("\n============================================== Initialize DirectShow(Audio)\n");
  if (!g_worker) g_worker = StartCommandWorker(ThreadProc, g_ring);
  return 1;
}

int VornAudio::Finalize() {
  VornApp::Log("\n============================================== Destroy DirectShow(Audio)\n");
  StopCommandWorker(&g_worker, g_ring, kCodeQuit);
  return 1;
}

void VornAudio::Release(VornAudio* audio) {
  if (!audio) return;
  // Without a worker no other thread holds the object, and a skipped post would leak it.
  if (!g_worker)
    audio->VornObject::Release();
  else
    g_ring.Post(kCodeRelease, audio, nullptr, 0);
}

void VornAudio::Play(VornAudio* audio, std::uint32_t loop) {
  if (audio && g_worker) g_ring.Post(kCodePlay, audio, &loop, sizeof(loop));
}

void VornAudio::Stop(VornAudio* audio) {
  if (audio && g_worker) g_ring.Post(kCodeStop, audio, nullptr, 0);
}

void VornAudio::Pause(VornAudio* audio) {
  if (audio && g_worker) g_ring.Post(kCodePause, audio, nullptr, 0);
}

void VornAudio::SetVolume(VornAudio* audio, float percent) {
  PostFloat(kCodeSetVolume, audio, percent);
}
void VornAudio::SetPan(VornAudio* audio, float percent) { PostFloat(kCodeSetPan, audio, percent); }
void VornAudio::SetSpeed(VornAudio* audio, float percent) {
  PostFloat(kCodeSetSpeed, audio, percent);
}

// A Play still waiting in the ring does not show here yet, and a paused track reads as 1 because
// DoPause leaves playing_ set.
std::int32_t VornAudio::IsPlay(VornAudio* audio) {
  if (!audio) return 0;
  VornListLock hold(g_ring);
  return audio->IsPlaying();
}

void VornAudio::WaitDrained() {
  if (g_ring.created()) g_ring.WaitDrained();
}

void VornAudio::HandleEvents() {
  VornListLock hold(g_ring);
  for (VornObject* o = g_audioList.GetTop(); o; o = o->GetNext()) {
    auto* audio = static_cast<VornAudio*>(o);
    if (!audio->loaded_) continue;
    LONG code = 0;
    LONG_PTR param1 = 0, param2 = 0;
    // The message does not tell which graph sent it, and one message may stand for several events,
    // so a loaded graph is polled with a zero timeout until its queue is empty.
    while (audio->event_->GetEvent(&code, &param1, &param2, 0) == S_OK) {
      audio->event_->FreeEventParams(code, param1, param2);
      if (code != EC_COMPLETE) continue;
      // SetPositions takes a writable pointer, so it gets a copy and earliest_ stays intact for
      // the next round.
      LONGLONG earliest = audio->earliest_;
      audio->seeking_->SetPositions(&earliest, AM_SEEKING_AbsolutePositioning, nullptr,
                                    AM_SEEKING_NoPositioning);
      if (audio->loop_)
        audio->control_->Run();
      else
        audio->DoStop();
    }
  }
}

// A failed step returns 0 with loaded_ still 0; interfaces obtained so far stay in the members for
// the destructor to release.
std::int32_t VornAudio::Load(const char* path) {
  void* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder, &graph))) {
    VornApp::Log("エラー : DirectShowインターフェースの生成に失敗\n");
    return 0;
  }
  graph_ = static_cast<IGraphBuilder*>(graph);
  VornApp::SetCurrentDirectoryToExe();
  WCHAR wide[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH);
  VornApp::Log("%s / ", path);
  if (FAILED(graph_->RenderFile(wide, nullptr))) {
    VornApp::Log("エラー : ファイル読み込みに失敗\n");
    return 0;
  }
  void* p[5] = {};
  const bool queried = SUCCEEDED(graph_->QueryInterface(IID_IMediaSeeking, &p[0])) &&
                       SUCCEEDED(graph_->QueryInterface(IID_IMediaControl, &p[1])) &&
                       SUCCEEDED(graph_->QueryInterface(IID_IVideoWindow, &p[2])) &&
                       SUCCEEDED(graph_->QueryInterface(IID_IMediaEventEx, &p[3])) &&
                       SUCCEEDED(graph_->QueryInterface(IID_IBasicAudio, &p[4]));
  seeking_ = static_cast<IMediaSeeking*>(p[0]);
  control_ = static_cast<IMediaControl*>(p[1]);
  video_window_ = static_cast<IVideoWindow*>(p[2]);
  event_ = static_cast<IMediaEventEx*>(p[3]);
  basic_audio_ = static_cast<IBasicAudio*>(p[4]);
  if (!queried) {
    VornApp::Log("エラー : インターフェースの取得に失敗\n");
    return 0;
  }
  const OAHWND window = reinterpret_cast<OAHWND>(VornApp::GetWindowHandle());
  // Only a file with pictures has a video window to own; music must not.
  if (SUCCEEDED(video_window_->put_Owner(window))) {
    VornApp::Log("エラー : 所有者ウィンドウを指定に失敗\n");
    return 0;
  }
  if (FAILED(event_->SetNotifyWindow(window, kVornAudioEventMessage, 0))) {
    VornApp::Log("エラー : イベントの設定に失敗\n");
    return 0;
  }
  seeking_->GetAvailable(&earliest_, &latest_);
  // Set last: the Do functions and HandleEvents test it before they use the interface pointers,
  // which are all present by now.
  loaded_ = 1;
  VornApp::Log("Complete\n");
  return 1;
}

void VornAudio::DoPlay(std::uint32_t loop) {
  if (!loaded_) return;
  // DoStop rewinds a track that is playing and clears playing_ and loop_, so both are set only
  // after it.
  DoStop();
  control_->Run();
  playing_ = 1;
  loop_ = loop;
}

void VornAudio::DoStop() {
  if (!loaded_ || !playing_) return;
  control_->Stop();
  LONGLONG start = 0;
  seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  playing_ = 0;
  loop_ = 0;
}

std::int32_t VornAudio::IsPlaying() { return static_cast<std::int32_t>(playing_); }

void VornAudio::DoPause() {
  if (!loaded_ || !playing_) return;
  if (paused_)
    control_->Run();
  else
    control_->Pause();
  paused_ ^= 1;
}

void VornAudio::DoSetSpeed(float percent) {
  if (!loaded_) return;
  // The rate is a factor: 100 percent gives 1.0 and 150 gives 1.5.
  seeking_->SetRate(static_cast<double>(percent) * 0.01);
}

void VornAudio::DoSetVolume(float percent) {
  if (!loaded_) return;
  basic_audio_->put_Volume(VolumeFromPercent(percent));
}

void VornAudio::DoSetPan(float percent) {
  if (!loaded_) return;
  basic_audio_->put_Balance(PanFromPercent(percent));
}

// The attenuation grows with the square of the distance from 100: 50 gives -2500, which is -25 dB,
// and 0 gives -10000, the same as the lower clamp.
std::int32_t VornAudio::VolumeFromPercent(float v) {
  if (v >= 100.0f) return 0;
  if (v < 0.0f) return -10000;
  return static_cast<std::int32_t>(-((100.0f - v) * (100.0f - v)));
}

// Squares the percentage and keeps its sign: 50 gives 2500 and -50 gives -2500, so small settings
// stay close to the centre.
std::int32_t VornAudio::PanFromPercent(float p) {
  if (p > 100.0f) return 10000;
  if (p < -100.0f) return -10000;
  if (p > 0.0f) return static_cast<std::int32_t>(p * p);
  if (p < 0.0f) return static_cast<std::int32_t>(-(p * p));
  return 0;
}

VornAudio::~VornAudio() {
  if (playing_ && control_) {
    control_->Stop();
    LONGLONG start = 0;
    if (seeking_)
      seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr,
                             AM_SEEKING_NoPositioning);
  }
  if (video_window_) {
    video_window_->put_Visible(OAFALSE);
    // The owner is cleared before the release, as DirectShow requires, or the video window could
    // go on sending messages to it.
    video_window_->put_Owner(0);
    video_window_->Release();
  }
  if (graph_) graph_->Release();
  if (seeking_) seeking_->Release();
  if (event_) event_->Release();
  if (control_) control_->Release();
  if (basic_audio_) basic_audio_->Release();
  VornApp::Log("● ReleaseAudio / ID [0x%08X]\n", IdOf(this));
  // Needed because HandleEvents may be walking the list. The worker may already hold this lock
  // when it gets here, which a critical section allows its owning thread.
  VornListLock hold(g_ring);
  Unlink();
}
