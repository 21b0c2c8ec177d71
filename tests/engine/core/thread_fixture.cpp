/*
 * Runs a test body inside a complete application run and supplies the thread routine that tests
 * register. RunThreadProgram installs the configure and gameMain hooks, enters VornApp::Main, then
 * reads the log back and deletes it. WorkerRoutine records its turns in the Worker passed to it,
 * so that object must outlive the thread.
 */
#include "thread_fixture.h"

#include <unistd.h>

#include <cstdio>

#include "engine/core/app.h"
#include "platform/win32.h"

namespace thread_fixture {

uint32_t Worker::Register(const char* name) {
  return VornThread::Register(index, nullptr, nullptr, WorkerRoutine, this, 0, name);
}

DWORD WINAPI WorkerRoutine(LPVOID p) {
  auto* w = static_cast<Worker*>(p);
  VornThread::Start(w->index);
  for (;;) {
    if (w->inside) {
      const int now = ++*w->inside;
      int most = w->mostInside->load();
      // A failed exchange reloads most, so the loop ends once the stored maximum is at least now.
      while (now > most && !w->mostInside->compare_exchange_weak(most, now)) {
      }
    }
    const int turn = ++w->turns;
    if (turn == 1 && w->firstSlice) w->firstSlice();
    if (w->order && w->order->size() < 64) w->order->push_back(w->index);
    // The count drops before Switch; otherwise the next worker would enter while this one is still
    // counted, and mostInside would reach 2.
    if (w->inside) --*w->inside;
    if (w->exitAfter > 0 && turn >= w->exitAfter) break;
    if (!VornThread::Switch(w->index)) break;
  }
  w->left = true;
  VornThread::Exit(w->index);
  return 0;
}

std::string ThreadTest::RunThreadProgram(const std::function<void()>& body) {
  std::string path;
  app_program::configure = [] {
    VornApp::SetApplicationName("threadtest");
    VornApp::SetWindowMode(1);
    VornApp::SetUseOption(0x100);
  };
  app_program::gameMain = [&] {
    char name[64];
    std::snprintf(name, sizeof(name), "threadtest_%d.log", static_cast<int>(getpid()));
    VornApp::SetLogFile(name);
    path = std::string(VornApp::GetExeDirectory()) + "\\" + name;
    body();
    return 0;
  };
  VornApp::Main(GetModuleHandleA(nullptr));
  std::string log;
  if (FILE* f = PlatformFopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) log.append(buffer, n);
    std::fclose(f);
  }
  DeleteFileA(path.c_str());
  return log;
}

}  // namespace thread_fixture
