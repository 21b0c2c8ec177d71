// The desktop services of VornSystem, through the platform's shell: the settings store, the
// process starter, the document opener, shell links, the desktop folder, the input method
// switch and the common dialogs. Every dialog makes the program's folder current again.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/app.h"
#include "engine/core/system.h"
#include "platform/win32.h"
#include "platform/win32_shell.h"

namespace {

// The length given to the registry includes the terminating zero, as REG_SZ data requires.
void SetString(HKEY key, const char* name, const char* value) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(std::strlen(value) + 1));
}

}  // namespace

// Stores the picture and its layout for the current user, then asks Windows to apply them. It
// returns 1 whether or not the registry or the refresh accepted the change.
uint32_t VornSystem::SetWallpaper(const char* path, int32_t style, int32_t noRefresh) {
  const char* picture = path ? path : "";
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\desktop\\", 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) == ERROR_SUCCESS) {
    SetString(key, "Wallpaper", picture);
    // Both tables are indexed by style: 0 centres the picture, 1 tiles it and 2 stretches it. The
    // two values have to agree, so they are written as a pair.
    static const char* const kTile[] = {"0", "1", "0"};
    static const char* const kStyle[] = {"0", "0", "2"};
    // Any other style leaves the user's present layout values as they are.
    if (style >= 0 && style <= 2) {
      SetString(key, "TileWallpaper", kTile[style]);
      SetString(key, "WallpaperStyle", kStyle[style]);
    }
    RegCloseKey(key);
  }
  // The refresh comes after the registry writes, so that it finds the new layout values. With
  // noRefresh set, only the registry changes.
  if (!noRefresh)
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(picture),
                          SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
  return 1;
}

uint32_t VornSystem::RunProgram(const char* folder, const char* fileName) {
  char command[1024];
  // The parts are joined without a separator, so a folder must end in a backslash: "C:\tools\" and
  // "a.exe" give "C:\tools\a.exe". Text past 1023 bytes is cut.
  std::snprintf(command, sizeof command, "%s%s", folder ? folder : "", fileName ? fileName : "");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The folder is also the new process's current directory; null lets it inherit this program's.
  // With no application name given, Windows takes the program from the start of the command line,
  // so fileName can carry arguments.
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      folder, &startup, &process))
    return 0;
  // Closing the handles does not end the process. It runs on by itself, and nothing here waits for
  // it.
  if (process.hThread) CloseHandle(process.hThread);
  if (process.hProcess) CloseHandle(process.hProcess);
  return 1;
}

void VornSystem::OpenDocument(const char* path) {
  ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL);
}

// Returns 1 only when a folder was chosen, it has a file-system path and output is not null.
// Otherwise output is left untouched.
uint32_t VornSystem::SelectFolder(char* output) {
  BROWSEINFOA info{};
  info.hwndOwner = VornApp::GetWindowHandle();
  info.lpszTitle = "ディレクトリ指定";
  info.ulFlags = BIF_EDITBOX;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
  uint32_t result = 0;
  if (chosen) {
    char path[MAX_PATH] = {};
    if (output && SHGetPathFromIDListA(chosen, path)) {
      // The folder and its closing backslash, within the caller's MAX_PATH bytes.
      const size_t length = std::min(std::strlen(path), size_t{MAX_PATH - 2});
      std::memcpy(output, path, length);
      output[length] = '\\';
      output[length + 1] = '\0';
      result = 1;
    }
    // The shell allocates the item list and the caller must free it, also when no path could be
    // taken from it.
    CoTaskMemFree(chosen);
  }
  VornApp::SetCurrentDirectoryToExe();
  return result;
}

namespace {

// The program's folder in the engine's form.
void ExeFolder(char* out, DWORD size) {
  if (GetModuleFileNameA(nullptr, out, size) == 0) out[0] = '\0';
  // Drops the file name and the backslash before it: "C:\game\app.exe" becomes "C:\game".
  if (char* cut = std::strrchr(out, '\\')) *cut = '\0';
}

// Shared body of the open and save dialogs; save selects the flags and the system call. A
// cancelled dialog and a failed one both return 0.
uint32_t FileDialog(bool save, char* output, const char* title, const char* filter,
                    const char* defaultExtension) {
  if (!output) return 0;
  // The dialog reads this buffer as its initial file name, so leftover bytes would show up as a
  // suggestion.
  output[0] = '\0';
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = VornApp::GetWindowHandle();
  // The filter is a run of zero-separated pairs, description then pattern, closed by an extra
  // zero. The index on the next line counts pairs from 1.
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = output;
  // The caller's buffer must hold at least 256 bytes, the terminator included.
  ofn.nMaxFile = 256;
  char folder[MAX_PATH];
  ExeFolder(folder, sizeof folder);
  ofn.lpstrInitialDir = folder;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = defaultExtension;
  // Saving asks before it replaces a file; opening accepts only a path and file that exist.
  ofn.Flags = save ? OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY
                   : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const BOOL chosen = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  VornApp::SetCurrentDirectoryToExe();
  return chosen ? 1 : 0;
}

}  // namespace

uint32_t VornSystem::OpenFileDialog(char* output, const char* title, const char* filter,
                                    const char* defaultExtension) {
  return FileDialog(false, output, title, filter, defaultExtension);
}

uint32_t VornSystem::SaveFileDialog(char* output, const char* title, const char* filter,
                                    const char* defaultExtension) {
  return FileDialog(true, output, title, filter, defaultExtension);
}

uint32_t VornSystem::CreateShortcut(const char* linkPath, const char* description,
                                    const char* targetPath) {
  if (!linkPath || !targetPath) return 0;
  void* object = nullptr;
  // COM must already be initialised on the calling thread, or this fails and the function returns
  // 0.
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              &object)))
    return 0;
  auto* link = static_cast<IShellLinkA*>(object);
  uint32_t result = 0;
  link->SetPath(targetPath);
  link->SetDescription(description ? description : "");
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    // IPersistFile takes a wide path, so the code page 932 path is converted first. The result
    // depends on this save alone.
    const std::u16string wide = platform::Cp932ToUtf16(linkPath);
    result = SUCCEEDED(file->Save(wide.c_str(), TRUE)) ? 1 : 0;
    // QueryInterface added a reference of its own, so file and link are each released once.
    file->Release();
  }
  link->Release();
  return result;
}

uint32_t VornSystem::GetDesktopFolder(char* output) {
  if (!output) return 0;
  // FALSE means the folder is not created if it is missing. The buffer must hold MAX_PATH bytes.
  return SHGetSpecialFolderPathA(nullptr, output, CSIDL_DESKTOPDIRECTORY, FALSE) ? 1 : 0;
}

uint32_t VornSystem::ChooseColor(uint32_t* blue, uint32_t* green, uint32_t* red) {
  // Static, so the custom colours the user mixes are still there the next time the dialog opens.
  static COLORREF custom[16];
  CHOOSECOLORA choice{};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = VornApp::GetWindowHandle();
  choice.lpCustColors = custom;
  choice.Flags = CC_FULLOPEN;
  if (!ChooseColorA(&choice)) return 0;
  // A COLORREF is laid out as 0x00BBGGRR: 0x00336699 gives blue 0x33, green 0x66 and red 0x99. On
  // cancel the outputs keep their old values.
  if (blue) *blue = (choice.rgbResult >> 16) & 0xFF;
  if (green) *green = (choice.rgbResult >> 8) & 0xFF;
  if (red) *red = choice.rgbResult & 0xFF;
  return 1;
}

void VornSystem::EnableIme(int32_t enable) { WINNLSEnableIME(nullptr, enable ? TRUE : FALSE); }

void VornSystem::GetWindowsFolder(char* output) {
  if (output) output[0] = '\0';
}
