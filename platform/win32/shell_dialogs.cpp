// The common dialogs through the desktop's dialog program: `zenity`, else `kdialog`, whichever
// is found first on PATH. Each dialog waits for the program to end; an exit status other than
// 0 is a cancel, and so is having neither program.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/desktop_program.h"
#include "platform/win32/path.h"
#include "platform/win32_file.h"
#include "platform/win32_shell.h"
#include "platform/win32_text.h"

namespace {

// Builds a command line for the dialog program, runs it and turns the line it prints into the
// result a Win32 caller expects. Each dialog first calls FindDialogProgram and then Ask, so a
// missing program, a cancel and an empty answer all end as FALSE or null. Text goes out as UTF-8,
// and chosen paths come back through ToEnginePath. The folder dialog returns a malloc block
// holding a path, which SHGetPathFromIDListA reads and CoTaskMemFree frees.
constexpr std::size_t kAnswerLimit = 64 * 1024;

struct DialogProgram {
  // False means kdialog or no program at all, so test path before choosing the argument style by
  // this flag.
  bool zenity = false;
  std::string path;  // empty: none installed
};

DialogProgram FindDialogProgram() {
  DialogProgram d;
  d.path = platform::win::FindProgram("zenity");
  d.zenity = !d.path.empty();
  if (!d.zenity) d.path = platform::win::FindProgram("kdialog");
  return d;
}

// The first line the program wrote, when it ended with status 0.
bool Ask(std::vector<std::string> argv, std::string* answer) {
  answer->clear();
  if (platform::win::RunProgram(argv, answer, kAnswerLimit) != 0) return false;
  // With no newline, find returns npos, and erase would throw for a position past the end. Taking
  // the smaller of npos and size() makes that case erase nothing.
  answer->erase(std::min(answer->find('\n'), answer->size()));
  return !answer->empty();
}

// Null becomes "", so callers can test optional fields with empty().
std::string Utf8(LPCSTR cp932) { return cp932 ? platform::Cp932ToUtf8(cp932) : ""; }

// The folder on disk of an engine path, or "" when it does not resolve.
std::string Folder(LPCSTR path) {
  std::string native;
  // The folder must exist. Callers see "" for a bad one and open the dialog without a starting
  // folder instead of failing.
  if (!path || !path[0] || !platform::NativePath(path, true, &native)) return "";
  return native;
}

// Pair `index` (from 1; 0 means 1) of a filter: its name and its patterns.
bool FilterPair(LPCSTR filter, DWORD index, std::string* name, std::vector<std::string>* patterns) {
  if (!filter) return false;
  const char* at = filter;
  // A filter is a run of nul-ended strings, name then patterns, closed by an empty string. For
  // "Text\0*.txt\0All\0*.*\0" index 2 skips two strings and stops at "All". The checks for an
  // empty string keep an index that is too high from stepping past the end.
  for (DWORD i = 1; i < (index ? index : 1); ++i) {
    if (!*at) return false;
    at += std::strlen(at) + 1;
    if (!*at) return false;
    at += std::strlen(at) + 1;
  }
  if (!*at) return false;
  *name = Utf8(at);
  at += std::strlen(at) + 1;
  const std::string list = Utf8(at);
  std::size_t start = 0;
  // Splits at semicolons and skips empty pieces: "*.bmp;;*.png" gives two patterns. After the last
  // piece start is size() + 1, which ends the loop.
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) patterns->push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return !patterns->empty();
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// The answer as an engine path into a caller's buffer of `size` bytes.
bool Give(const std::string& native, LPSTR out, std::size_t size) {
  const std::string engine = platform::internal::ToEnginePath(native);
  // The nul must fit as well, so a 260-byte buffer takes at most 259 bytes. A longer path is
  // refused, not cut, since a cut path would name another file.
  if (!out || engine.size() + 1 > size) return false;
  std::memcpy(out, engine.c_str(), engine.size() + 1);
  return true;
}

BOOL FileDialog(LPOPENFILENAMEA ofn, bool save) {
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) return FALSE;
  const DialogProgram d = FindDialogProgram();
  if (d.path.empty()) return FALSE;
  const std::string title = Utf8(ofn->lpstrTitle);
  std::string start = Folder(ofn->lpstrInitialDir);
  // The trailing slash marks this as a folder to open in, not as a file to preselect.
  if (!start.empty()) start += "/";
  std::string filterName;
  std::vector<std::string> patterns;
  const bool filtered = FilterPair(ofn->lpstrFilter, ofn->nFilterIndex, &filterName, &patterns);
  std::vector<std::string> argv{d.path};
  if (d.zenity) {
    argv.push_back("--file-selection");
    if (save) argv.push_back("--save");
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT)) argv.push_back("--confirm-overwrite");
    if (!title.empty()) argv.push_back("--title=" + title);
    if (!start.empty()) argv.push_back("--filename=" + start);
    // The two programs want the filter in opposite order: zenity takes "name | patterns", kdialog
    // "patterns|name".
    if (filtered) argv.push_back("--file-filter=" + filterName + " | " + Joined(patterns));
  } else {
    if (!title.empty()) argv.insert(argv.end(), {"--title", title});
    argv.push_back(save ? "--getsavefilename" : "--getopenfilename");
    argv.push_back(start.empty() ? "." : start);
    if (filtered) argv.push_back(Joined(patterns) + "|" + filterName);
  }
  std::string chosen;
  if (!Ask(argv, &chosen)) return FALSE;
  // The dot is looked for from the last slash on, so dots in folder names don't count as an
  // extension. With "bmp" as the default, "/a.b/pic" becomes "/a.b/pic.bmp" and "/a.b/pic.png"
  // stays.
  const std::size_t slash = chosen.rfind('/');
  const std::string extension = Utf8(ofn->lpstrDefExt);
  if (!extension.empty() &&
      chosen.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
    chosen += "." + extension;
  return Give(chosen, ofn->lpstrFile, ofn->nMaxFile) ? TRUE : FALSE;
}

// "rgb(r,g,b)", "rgba(r,g,b,a)" or "#rrggbb" as 0x00BBGGRR.
bool ParseColour(const std::string& text, COLORREF* colour) {
  unsigned r = 0, g = 0, b = 0;
  // The rgba form is read only up to blue, and its alpha is ignored.
  if (std::sscanf(text.c_str(), "rgb(%u,%u,%u)", &r, &g, &b) != 3 &&
      std::sscanf(text.c_str(), "rgba(%u,%u,%u", &r, &g, &b) != 3) {
    unsigned packed = 0;
    // Exactly seven characters are needed, so short forms such as "#fff" fail. "#ff8000" gives r
    // 255, g 128, b 0, which is stored as 0x000080FF.
    if (text.size() != 7 || std::sscanf(text.c_str(), "#%6x", &packed) != 1) return false;
    r = packed >> 16, g = (packed >> 8) & 0xFF, b = packed & 0xFF;
  }
  if (r > 255 || g > 255 || b > 255) return false;
  *colour = r | (g << 8) | (b << 16);
  return true;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, false); }

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return FileDialog(ofn, true); }

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info) {
  if (!info) return nullptr;
  const DialogProgram d = FindDialogProgram();
  if (d.path.empty()) return nullptr;
  const std::string title = Utf8(info->lpszTitle);
  std::vector<std::string> argv{d.path};
  if (d.zenity) {
    argv.insert(argv.end(), {"--file-selection", "--directory"});
    if (!title.empty()) argv.push_back("--title=" + title);
  } else {
    if (!title.empty()) argv.insert(argv.end(), {"--title", title});
    argv.insert(argv.end(), {"--getexistingdirectory", "."});
  }
  std::string chosen;
  if (!Ask(argv, &chosen)) return nullptr;
  // The item list is the folder's engine path in a block of its own.
  const std::string engine = platform::internal::ToEnginePath(chosen);
  // Must come from malloc, because CoTaskMemFree releases it with free.
  auto* block = static_cast<char*>(std::malloc(engine.size() + 1));
  if (!block) return nullptr;
  std::memcpy(block, engine.c_str(), engine.size() + 1);
  if (info->pszDisplayName) {
    const std::string name =
        platform::internal::ToEnginePath(platform::internal::NativeBaseName(chosen));
    // The caller's buffer must hold MAX_PATH bytes. A longer name is cut here, as it is only for
    // display.
    std::snprintf(info->pszDisplayName, MAX_PATH, "%s", name.c_str());
  }
  return reinterpret_cast<LPITEMIDLIST>(block);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!list || !path) return FALSE;
  const char* text = reinterpret_cast<const char*>(list);
  const std::size_t n = std::strlen(text);
  // The caller's buffer is taken to hold MAX_PATH bytes, nul included.
  if (n >= MAX_PATH) return FALSE;
  std::memcpy(path, text, n + 1);
  return TRUE;
}

void CoTaskMemFree(LPVOID block) { std::free(block); }

BOOL ChooseColorA(LPCHOOSECOLORA choice) {
  if (!choice) return FALSE;
  const DialogProgram d = FindDialogProgram();
  if (d.path.empty()) return FALSE;
  char start[16];
  const COLORREF c = choice->rgbResult;
  // A COLORREF keeps red in its lowest byte, so the bytes are taken from the bottom up: 0x000080FF
  // is written as "#ff8000".
  std::snprintf(start, sizeof start, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  std::vector<std::string> argv{d.path};
  if (d.zenity) {
    argv.push_back("--color-selection");
    if (choice->Flags & CC_RGBINIT) argv.push_back(std::string("--color=") + start);
  } else {
    argv.push_back("--getcolor");
    if (choice->Flags & CC_RGBINIT) argv.insert(argv.end(), {"--default", start});
  }
  std::string answer;
  COLORREF chosen = 0;
  // rgbResult is written only after a full parse, so a cancel or an unreadable answer leaves the
  // caller's colour as it was.
  if (!Ask(argv, &answer) || !ParseColour(answer, &chosen)) return FALSE;
  choice->rgbResult = chosen;
  return TRUE;
}
