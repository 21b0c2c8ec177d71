// The posting side the sound and music modules share. Each module runs one worker thread
// around a command ring (command.h); its objects derive from VornCommandObject<Object>, which
// gives them the static posting functions, the play-state query and the wait for the ring.
// Object supplies its command codes (kCodes) and its module's ring and worker (Module()).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/audio/command.h"
#include "engine/core/object.h"

// The command codes of one module's posting functions, in the module's own numbering.
struct VornWorkerCodes {
  std::uint32_t release, play, stop, pause, setVolume, setPan, clearEffect, setReverb, setEcho,
      setChorus, setCompressor, setDistortion, setFlanger, setGargle, setParamEq, quit;
};

// A worker module: its ring and, while the module runs, its worker thread.
struct VornWorkerModule {
  VornCommandRing ring;
  HANDLE worker = nullptr;
};

// Logs the banner and starts the module's worker unless it runs.
void StartWorkerModule(VornWorkerModule& module, const char* banner, DWORD(WINAPI* proc)(LPVOID));
// Logs the banner, posts quit and waits for the worker to end.
void StopWorkerModule(VornWorkerModule& module, const char* banner, std::uint32_t quitCode);

template <class Object>
class VornCommandObject : public VornObject {
 public:
  // Posting functions: a null object or a module that is not running posts nothing. Commands
  // for one object run on the worker in posting order; post nothing for it after Release.
  using VornObject::Release;
  static void Release(Object* o) { Post(Object::kCodes.release, o); }
  static void Play(Object* o, std::uint32_t loop) { Post(Object::kCodes.play, o, &loop, 4); }
  static void Stop(Object* o) { Post(Object::kCodes.stop, o); }
  static void Pause(Object* o) { Post(Object::kCodes.pause, o); }
  static void SetVolume(Object* o, float percent) {
    Post(Object::kCodes.setVolume, o, &percent, 4);
  }
  static void SetPan(Object* o, float percent) { Post(Object::kCodes.setPan, o, &percent, 4); }
  static void ClearEffect(Object* o) { Post(Object::kCodes.clearEffect, o); }
  static void SetReverb(Object* o, std::uint32_t preset) {
    Post(Object::kCodes.setReverb, o, &preset, 4);
  }
  static void SetEcho(Object* o) { Post(Object::kCodes.setEcho, o); }
  static void SetChorus(Object* o) { Post(Object::kCodes.setChorus, o); }
  static void SetCompressor(Object* o) { Post(Object::kCodes.setCompressor, o); }
  static void SetDistortion(Object* o) { Post(Object::kCodes.setDistortion, o); }
  static void SetFlanger(Object* o) { Post(Object::kCodes.setFlanger, o); }
  static void SetGargle(Object* o) { Post(Object::kCodes.setGargle, o); }
  static void SetParamEq(Object* o) { Post(Object::kCodes.setParamEq, o); }

  // 1 while the object plays as far as the commands run so far have left it; 0 for a null
  // object or a module that is not running. Reads the object under the module's lock.
  static std::uint32_t IsPlay(Object* o) {
    if (!o || !Object::Module().worker) return 0;
    VornCommandLock hold(Object::Module().ring);
    return o->IsPlaying();
  }
  // Returns once the worker has run every command posted so far (at once when none is).
  static void WaitCommands() {
    if (Object::Module().worker) Object::Module().ring.WaitDrained();
  }

 protected:
  static void Post(std::uint32_t code, Object* o, const void* value = nullptr,
                   std::size_t size = 0) {
    if (!o || !Object::Module().worker) return;
    Object::Module().ring.Post(code, o, value, size);
  }
};
