// Starting programs and documents, and the user's desktop folder.
#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/desktop_program.h"
#include "platform/win32/path.h"
#include "platform/win32_file.h"
#include "platform/win32_shell.h"

namespace {

// The words of a command line: spaces separate, double quotes group (and are dropped).
std::vector<std::string> SplitCommandLine(const char* line) {
  std::vector<std::string> words;
  if (!line) return words;
  std::string word;
  // any records that a word has begun, even an empty one: a "b c" "" gives three words, the last
  // empty, while repeated spaces give none. A backslash is an ordinary character here, so it
  // doesn't escape a quote.
  bool quoted = false, any = false;
  for (const char* c = line; *c; ++c) {
    if (*c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((*c == ' ' || *c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += *c;
      any = true;
    }
  }
  // Ends the last word, which has no space after it. An unclosed quote simply runs to the end of
  // the line.
  if (any) words.push_back(word);
  return words;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && home[0] ? home : "/";
}

// XDG_DESKTOP_DIR of the user-dirs file, "$HOME" expanded; "" when it has none.
std::string DesktopFromUserDirs() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string folder = config && config[0] ? config : HomeFolder() + "/.config";
  std::ifstream in(folder + "/user-dirs.dirs");
  std::string line;
  int lines = 0;
  // Reads at most 1000 lines, which bounds the work on an unexpectedly large file.
  while (lines++ < 1000 && std::getline(in, line)) {
    const std::string key = "XDG_DESKTOP_DIR=";
    const std::size_t at = line.find_first_not_of(" \t");
    // The key must be the first thing after blanks, so a line commented out with '#' doesn't
    // match.
    if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
    std::string value = line.substr(at + key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With HOME as /home/u, "$HOME/Desk" becomes "/home/u/Desk". A value that is still not
    // absolute is passed over and the search goes on.
    if (value.rfind("$HOME", 0) == 0) value = HomeFolder() + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return "";
}

}  // namespace

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, void*, void*, BOOL, DWORD, void*,
                    LPCSTR currentDirectory, LPSTARTUPINFOA, LPPROCESS_INFORMATION information) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (application && application[0]) {
    // The application takes the place of the first word and the rest stay as arguments: "tool"
    // with the line "x -v" runs tool with -v. An empty command line first needs a word to replace.
    if (words.empty()) words.emplace_back();
    words[0] = application;
  }
  std::string program, folder;
  // The order matters: NativePath fills program before Runnable looks at it. A working folder that
  // was given but doesn't resolve stops the start, with the same error as a missing program.
  if (words.empty() || !platform::NativePath(words[0].c_str(), true, &program) ||
      !platform::win::Runnable(program) ||
      (currentDirectory && currentDirectory[0] &&
       !platform::NativePath(currentDirectory, true, &folder))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  words[0] = program;
  const pid_t pid = platform::win::StartProgram(words, folder);
  if (pid < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Only the process id is filled in; both handles are null, so a caller has nothing to wait on or
  // close.
  if (information) *information = PROCESS_INFORMATION{nullptr, nullptr, static_cast<DWORD>(pid), 0};
  return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR directory, INT) {
  // The result is a number dressed as a handle: by the Win32 convention values above 32 mean
  // success, hence the 42 at the end.
  const auto answer = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (operation && strcasecmp(operation, "open") != 0) return answer(SE_ERR_NOASSOC);
  if (!file || !file[0]) return answer(SE_ERR_FNF);
  std::string target;
  // Text containing "://" goes to xdg-open unchanged, without being looked up on disk. Anything
  // else must exist.
  if (std::strstr(file, "://")) {
    target = file;
  } else if (!platform::NativePath(file, true, &target)) {
    return answer(SE_ERR_FNF);
  }
  const std::string opener = platform::win::FindProgram("xdg-open");
  if (opener.empty()) return answer(SE_ERR_NOASSOC);
  std::string folder;
  // Unlike in CreateProcessA, a working folder that doesn't resolve is dropped and the document is
  // still opened.
  if (directory && directory[0] && !platform::NativePath(directory, true, &folder)) folder.clear();
  if (platform::win::StartProgram({opener, target}, folder) < 0) return answer(SE_ERR_NOASSOC);
  return answer(42);
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int folder, BOOL create) {
  if (!path || (folder != CSIDL_DESKTOP && folder != CSIDL_DESKTOPDIRECTORY)) return FALSE;
  std::string desktop = DesktopFromUserDirs();
  if (desktop.empty()) desktop = HomeFolder() + "/Desktop";
  if (create) {
    // A failure to create the folder is ignored, and its path is returned all the same.
    std::error_code ignored;
    std::filesystem::create_directories(desktop, ignored);
  }
  const std::string engine = platform::internal::ToEnginePath(desktop);
  // The caller's buffer must hold MAX_PATH bytes; a path that leaves no room for the nul is
  // refused.
  if (engine.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, engine.c_str(), engine.size() + 1);
  return TRUE;
}
