// The process entry on this system: keeps the arguments for GameMain and hands over to WinMain,
// the program's entry (game/main.cpp).
#include "engine/app/app_hooks.h"
#include "game/main.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  VornSetProcessArguments(argc, argv);
  char empty[] = "";
  const int code = WinMain(GetModuleHandleA(nullptr), nullptr, empty, SW_SHOWDEFAULT);
  // A launcher must be able to tell a refused start from a normal end.
  return code == 0 && VornStartupRefused() ? 1 : code;
}
