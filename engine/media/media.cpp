/*
 * Opens movie files through the DirectShow multimedia streaming interfaces and prepares a texture
 * for their picture. Initialize creates the one DirectDraw object that Load attaches to each
 * movie's video stream, so it must succeed before a movie is created. CreateMediaFile puts the new
 * object in the shared movie list and then loads it. Load builds a chain from stream to video
 * stream, draw stream, sample and surface, and the destructor gives back as much of that chain as
 * was built.
 */
#include "engine/media/media.h"

#include "engine/core/app.h"
#include "engine/graphics/graphics.h"
#include "engine/graphics/texture.h"
#include "platform/amstream.h"
#include "platform/win32.h"

namespace {

VornObjectList g_movies;
IDirectDraw* g_directDraw = nullptr;

// Keeps the low 32 bits of the pointer to suit the %08X of the log. On a 64 bit build two objects
// could show the same number, so it serves for reading logs, not as a key.
unsigned IdOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p)); }

// Takes the pointer by reference and nulls it, so a second call does nothing and a member that was
// never filled is accepted.
template <class T>
void ReleaseInterface(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The smallest power of two not below n, at least 1.
int32_t PowerOfTwo(int32_t n) {
  // 640 gives 1024 and 512 stays 512; zero or a negative n gives 1. The loop stops at 1 << 30
  // because another shift would overflow, so a larger n gets that value.
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

void Progress(VornProgressCallback callback) {
  if (callback) callback(0);
}

}  // namespace

VornObjectList& VornMedia::List() { return g_movies; }

uint32_t VornMedia::Initialize() {
  VornApp::Log("\n============================================== Initialize MediaStream\n");
  void* created = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DirectDraw, nullptr, CLSCTX_ALL, IID_IDirectDraw, &created))) {
    VornApp::Log("  エラー : DirectDrawオブジェクトの生成に失敗\n");
    return 0;
  }
  g_directDraw = static_cast<IDirectDraw*>(created);
  // An object made by CoCreateInstance, unlike one from DirectDrawCreate, has to be initialised
  // before use. The flag selects software emulation only.
  if (FAILED(g_directDraw->Initialize(DDCREATE_EMULATIONONLY))) {
    VornApp::Log("  エラー : DirectDrawオブジェクトの初期化に失敗\n");
    return 0;
  }
  if (FAILED(g_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) {
    VornApp::Log("  エラー : 協調レベルの設定に失敗\n");
    return 0;
  }
  g_movies.Init();
  return 1;
}

void VornMedia::Finalize() {
  VornApp::Log("\n============================================== Destroy MediaStream\n");
  if (g_directDraw) {
    // Release returns the references still held. The movies are released only afterwards, so a
    // logged count above zero can come from them.
    const ULONG left = g_directDraw->Release();
    g_directDraw = nullptr;
    VornApp::Log("  ■ DirectDrawObjectを解体 [参照カウント%u]\n", static_cast<unsigned>(left));
  }
  g_movies.ReleaseAll();
}

// The object is returned even when Load fails, and it stays in the list, so a non-null result does
// not mean that the movie opened.
VornMedia* CreateMediaFile(const char* path, VornProgressCallback callback) {
  auto* media = new VornMedia();
  g_movies.InsertEnd(media);
  VornApp::Log("○ CreateMediaFile / ID [0x%08X] / ", IdOf(media));
  media->Load(path, callback);
  return media;
}

bool VornMedia::Load(const char* path, VornProgressCallback callback) {
  // Makes relative movie paths resolve from the program's folder, whatever the current directory
  // was.
  VornApp::SetCurrentDirectoryToExe();
  WCHAR wide[MAX_PATH] = {};
  // A name that does not fit is not opened cut short: it fails as a file that does not open.
  const bool widened = path && MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) != 0;
  VornApp::Log("%s / ", path ? path : "");

  void* created = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AMMultiMediaStream, nullptr, CLSCTX_ALL,
                              IID_IAMMultiMediaStream, &created))) {
    VornApp::Log("エラー : メディアの生成に失敗しました\n");
    return false;
  }
  auto* stream = static_cast<IAMMultiMediaStream*>(created);
  Progress(callback);
  // From here ok carries the result along: after the first failure the later steps are skipped,
  // and only the failing step writes its message.
  bool ok = SUCCEEDED(stream->Initialize(STREAMTYPE_READ, 0, nullptr));
  if (!ok) VornApp::Log("エラー : メディアの初期化に失敗しました\n");
  if (ok) Progress(callback);
  if (ok &&
      !(ok = SUCCEEDED(stream->AddMediaStream(g_directDraw, &MSPID_PrimaryVideo, 0, nullptr))))
    VornApp::Log("エラー : DirectDrawに接続できません\n");
  if (ok) Progress(callback);
  if (ok && !(ok = SUCCEEDED(stream->AddMediaStream(nullptr, &MSPID_PrimaryAudio,
                                                    AMMSF_ADDDEFAULTRENDERER, nullptr))))
    VornApp::Log("エラー : DirectSoundに接続できません\n");
  if (ok) Progress(callback);
  // The video and audio streams have to be added before the file is opened, because OpenFile
  // builds the playback graph to feed the streams already present.
  if (ok && !(ok = widened && SUCCEEDED(stream->OpenFile(wide, 0))))
    VornApp::Log("エラー : ファイルが開けません\n");
  if (!ok) {
    // The stream is still a local here and not yet in stream_, so the destructor would not see it;
    // it must be released on this path.
    stream->Release();
    return false;
  }
  Progress(callback);

  stream_ = stream;
  void* drawStream = nullptr;
  RECT rect{};
  ok = SUCCEEDED(stream_->GetMediaStream(MSPID_PrimaryVideo, &videoStream_));
  if (ok) Progress(callback);
  if (ok &&
      (ok = SUCCEEDED(videoStream_->QueryInterface(IID_IDirectDrawMediaStream, &drawStream)))) {
    drawStream_ = static_cast<IDirectDrawMediaStream*>(drawStream);
    Progress(callback);
  }
  if (ok && (ok = SUCCEEDED(drawStream_->CreateSample(nullptr, nullptr, 0, &sample_))))
    Progress(callback);
  if (ok && (ok = SUCCEEDED(sample_->GetSurface(&surface_, &rect)))) Progress(callback);
  // No release is needed here: whatever was obtained is already in members, and the destructor
  // skips those still null.
  if (!ok) {
    VornApp::Log("エラー : 初期化に失敗しました\n");
    return false;
  }

  stream_->GetDuration(&duration_);
  width_ = rect.right - rect.left;
  height_ = rect.bottom - rect.top;
  // The texture sides are powers of two while width_ and height_ keep the movie's own size. A
  // 640x480 movie gets a 1024x512 texture and can cover only part of it.
  const int32_t textureWidth = PowerOfTwo(width_);
  const int32_t textureHeight = PowerOfTwo(height_);
  Progress(callback);

  VornApp::Log("{\n\t");
  texture_ = CreateTexture(textureWidth, textureHeight, callback);
  VornApp::Log("} %dx%d / Complete!\n", width_, height_);
  loaded_ = 1;
  return true;
}

// Also runs for a movie whose Load stopped halfway, so each member is tested for null before its
// release.
VornMedia::~VornMedia() {
  if (texture_) texture_->Release();
  texture_ = nullptr;
  ReleaseInterface(surface_);
  ReleaseInterface(videoStream_);
  // Playback has to be stopped while stream_ is still held; after the release below there is no
  // interface left to stop it with.
  if (stream_ && playing_) stream_->SetState(STREAMSTATE_STOP);
  ReleaseInterface(stream_);
  ReleaseInterface(drawStream_);
  ReleaseInterface(sample_);
}
