// Engine paths to names on disk: separators, CP932 names, case-insensitive components.
#include "platform/win32/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win32_file.h"
#include "platform/win32_text.h"

namespace platform::internal {
namespace {

// Turns an engine path into a name on disk in two stages: the path is first read as one or two
// candidate spellings, then each is walked component by component, matching case-insensitively
// where no exact entry exists. NativePath drives both and takes the first candidate that resolves.
// The remaining functions go the other way, match wildcards, split native names and translate
// errno values. Nothing is cached, so each resolution looks at the disk afresh.
std::string Normalise(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  std::string out;
  out.reserve(s.size());
  // Runs of slashes shrink to one and trailing ones go, except for the root: "data//maps/" becomes
  // "data/maps" and "//" becomes "/".
  for (char c : s)
    if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// lstat does not follow links, so a dangling link counts as existing; IsDir uses stat, so a link
// to a folder can serve as a path component.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

bool IsDir(const std::string& p) {
  struct stat st;
  return stat(p.empty() ? "." : p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only; the bytes of other characters must be identical.
bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// The entry of `dir` whose name equals `name` ignoring case; the first in name order when
// several do.
bool FindFolded(const std::string& dir, const std::string& name, std::string* found) {
  // readdir gives no fixed order, so the whole folder is read and the smallest name by strcmp
  // wins: "DATA" is chosen before "Data".
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (EqualsFolded(e->d_name, name) && (!any || std::strcmp(e->d_name, found->c_str()) < 0)) {
      *found = e->d_name;
      any = true;
    }
  }
  closedir(d);
  return any;
}

// Length implied by a lead byte. A stray continuation byte counts as 1, so callers always move
// forward.
size_t Utf8Length(unsigned char c) { return c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1; }

}  // namespace

std::vector<std::string> PathCandidates(const char* path) {
  std::vector<std::string> out;
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return out;
  }
  size_t n = std::strlen(path);
  // The limit includes the terminator and is counted in bytes of the engine's text, before any
  // conversion.
  if (n >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return out;
  }
  if (n == 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return out;
  }
  std::string decoded;
  // Decoding comes before the separators are replaced, because the second byte of a CP932
  // character can be 0x5C, the backslash.
  if (Cp932ToUtf8Strict(std::string_view(path, n), &decoded)) out.push_back(Normalise(decoded));
  std::string raw = Normalise(std::string(path, n));
  // The undecoded bytes are a second try, for names that are already UTF-8. A plain ASCII path
  // gives the same text twice and is listed once.
  if (out.empty() || out[0] != raw) out.push_back(raw);
  return out;
}

// With mustExist false only the last component may be missing. If the disk has "Data/Maps", then
// "data/maps/new.txt" resolves to "Data/Maps/new.txt". *out is written only on success, *error
// only on failure.
bool ResolveNative(const std::string& candidate, bool mustExist, std::string* out, DWORD* error) {
  if (Exists(candidate)) {
    *out = candidate;
    return true;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  bool absolute = !candidate.empty() && candidate[0] == '/';
  if (absolute) start = 1;
  while (start <= candidate.size()) {
    size_t slash = candidate.find('/', start);
    if (slash == std::string::npos) slash = candidate.size();
    if (slash > start) parts.push_back(candidate.substr(start, slash - start));
    start = slash + 1;
  }
  std::string base = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    std::string name = part;
    // An exact entry wins over one that differs in case, and the folder is scanned only when there
    // is none.
    if (part != "." && part != ".." && !Exists(base + part)) {
      std::string found;
      if (FindFolded(base, part, &found)) {
        name = found;
      } else if (!last) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
      } else if (mustExist) {
        *error = ERROR_FILE_NOT_FOUND;
        return false;
      } else if (!IsDir(base)) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
      }
    }
    base += name;
    if (!last) {
      // Needed for exact matches too: when "a.txt" is a file, "a.txt/b" fails here as a bad path.
      if (!IsDir(base)) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
      }
      base += '/';
    }
  }
  *out = base.empty() ? "." : base;
  return true;
}

std::string ToEnginePath(const std::string& native) {
  std::string s = native;
  std::replace(s.begin(), s.end(), '/', '\\');
  std::string cp932;
  // A name that CP932 cannot express stays UTF-8, which PathCandidates can take back as its
  // undecoded candidate.
  if (Utf8ToCp932Strict(s, &cp932)) return cp932;
  return s;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") pattern = "*";
  // Iterative match with one backtrack point for the last '*'.
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += Utf8Length(static_cast<unsigned char>(name[n]));
    } else if (p < pattern.size() && Fold(pattern[p]) == Fold(name[n])) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      // Lets the last '*' swallow one more whole character and retries. For "a*c" on "abcc", the
      // '*' first takes nothing, then "b", then "bc", after which the final "c" matches.
      p = starP + 1;
      starN += Utf8Length(static_cast<unsigned char>(name[starN]));
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // A character cut short at the end of name can carry n past its size; that counts as no match.
  return p == pattern.size() && n <= name.size();
}

DWORD ErrorFromErrno(int e) {
  switch (e) {
    case 0: return ERROR_SUCCESS;
    // ENOENT is also what a missing parent folder yields, so callers get the file error in that
    // case as well.
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    default: return ERROR_WRITE_FAULT;
  }
}

void SetLastErrorFromErrno(int e) { SetLastError(ErrorFromErrno(e)); }

// Gives "a" for "a/b", "/" for "/b" and "." for a bare "b", so the result can be opened as a
// folder.
std::string NativeDirName(const std::string& native) {
  size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::string NativeBaseName(const std::string& native) {
  size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

}  // namespace platform::internal

namespace platform {

bool NativePath(const char* path, bool mustExist, std::string* out) {
  std::vector<std::string> candidates = internal::PathCandidates(path);
  // PathCandidates has already set the last error here.
  if (candidates.empty()) return false;
  DWORD firstError = ERROR_PATH_NOT_FOUND;
  for (size_t i = 0; i < candidates.size(); ++i) {
    DWORD error = ERROR_SUCCESS;
    if (internal::ResolveNative(candidates[i], mustExist, out, &error)) return true;
    // When both candidates fail, the error of the preferred spelling is the one reported.
    if (i == 0) firstError = error;
  }
  SetLastError(firstError);
  return false;
}

}  // namespace platform
