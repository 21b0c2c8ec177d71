// The desktop services of VornSystem. This system has no desktop shell, registry, process
// launcher or common dialogs for the engine to drive: each service answers as the original's
// does when the service fails or the user cancels, and leaves files and settings alone.
#include "engine/core/app.h"
#include "engine/core/system.h"

uint32_t VornSystem::SetWallpaper(const char*, int32_t, int32_t) { return 1; }

uint32_t VornSystem::RunProgram(const char*, const char*) { return 0; }

void VornSystem::OpenDocument(const char*) {}

uint32_t VornSystem::SelectFolder(char*) {
  VornApp::SetCurrentDirectoryToExe();
  return 0;
}

uint32_t VornSystem::OpenFileDialog(char*, const char*, const char*, const char*) {
  VornApp::SetCurrentDirectoryToExe();
  return 0;
}

uint32_t VornSystem::SaveFileDialog(char*, const char*, const char*, const char*) {
  VornApp::SetCurrentDirectoryToExe();
  return 0;
}

uint32_t VornSystem::CreateShortcut(const char*, const char*, const char*) { return 0; }

uint32_t VornSystem::GetDesktopFolder(char*) { return 0; }

uint32_t VornSystem::ChooseColor(uint32_t*, uint32_t*, uint32_t*) { return 0; }

void VornSystem::EnableIme(int32_t) {}

void VornSystem::GetWindowsFolder(char* output) {
  if (output) output[0] = '\0';
}
