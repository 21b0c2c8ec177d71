// The program's entry: hands over to the engine's application frame.
#include "engine/app/app_hooks.h"
#include "game/core/main.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  VornSetProcessArguments(argc, argv);
  char empty[] = "";
  return WinMain(GetModuleHandleA(nullptr), nullptr, empty, SW_SHOWDEFAULT);
}
