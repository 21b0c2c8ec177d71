// Folder enumeration with wildcards. A find handle is the address of its own list of entries,
// taken when the search starts; it is not a kernel handle and closes with FindClose only.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/path.h"
#include "platform/win32_file.h"

namespace {

// `next` is the index of the entry that FindNextFileA hands out. FindFirstFileA starts it at 1,
// because entry 0 goes back together with the handle.
struct FindList {
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// Guards the set of open searches and the lists in it, their `next` included.
std::mutex g_findMutex;
std::set<FindList*>& LiveFinds() {
  static std::set<FindList*> finds;
  return finds;
}

FILETIME ToFileTime(const timespec& ts) {
  // 100-ns intervals since 1601-01-01.
  uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ull) * 10000000ull +
               static_cast<uint64_t>(ts.tv_nsec) / 100;
  // The Unix epoch gives 116444736000000000, split here into its low and high 32 bits.
  return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFF), static_cast<DWORD>(t >> 32)};
}

// Names that differ only in case fall back to byte order, so "A.TXT" comes before "a.txt" whatever
// order the folder was read in.
bool FoldedLess(const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
  int c = strcasecmp(a.cFileName, b.cFileName);
  return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
}

// Lists the entries of `dir` (resolved) whose names match `pattern`.
std::vector<WIN32_FIND_DATAA> List(const std::string& dir, const std::string& pattern) {
  std::vector<WIN32_FIND_DATAA> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    if (!platform::internal::WildcardMatch(pattern, e->d_name)) continue;
    std::string name = platform::internal::ToEnginePath(e->d_name);
    if (name.size() >= MAX_PATH) continue;  // cannot be handed back whole
    WIN32_FIND_DATAA data{};
    struct stat st;
    std::string full = (dir == "/" ? "/" : dir + "/") + e->d_name;
    // An entry that stat cannot reach, such as a dangling link, is still listed, with zero size
    // and times and FILE_ATTRIBUTE_NORMAL.
    if (stat(full.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
      if (!(st.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
      uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
      data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
      data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
      data.ftCreationTime = ToFileTime(st.st_ctim);
      data.ftLastAccessTime = ToFileTime(st.st_atim);
      data.ftLastWriteTime = ToFileTime(st.st_mtim);
    }
    if (!data.dwFileAttributes) data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    out.push_back(data);
  }
  closedir(d);
  std::sort(out.begin(), out.end(), FoldedLess);
  return out;
}

// Only compares the handle's address with the open ones and never reads through it, so a closed or
// foreign handle gives null. The caller must hold g_findMutex for as long as it uses the result.
FindList* Live(HANDLE h) {
  auto* list = static_cast<FindList*>(h);
  return LiveFinds().count(list) ? list : nullptr;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
  if (!lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::vector<std::string> candidates = platform::internal::PathCandidates(lpFileName);
  if (candidates.empty()) return INVALID_HANDLE_VALUE;
  // The first candidate with a match wins. Without one, the error stays ERROR_PATH_NOT_FOUND only
  // if no candidate's folder could be resolved.
  DWORD error = ERROR_PATH_NOT_FOUND;
  for (const std::string& candidate : candidates) {
    size_t slash = candidate.rfind('/');
    std::string dir = slash == std::string::npos ? "."
                      : slash == 0               ? "/"
                                                 : candidate.substr(0, slash);
    std::string pattern = slash == std::string::npos ? candidate : candidate.substr(slash + 1);
    std::string resolved;
    DWORD dirError = ERROR_SUCCESS;
    if (!platform::internal::ResolveNative(dir, true, &resolved, &dirError)) continue;
    std::vector<WIN32_FIND_DATAA> entries = List(resolved, pattern);
    if (entries.empty()) {
      error = ERROR_FILE_NOT_FOUND;
      continue;
    }
    auto* list = new FindList{std::move(entries), 1};
    *lpFindFileData = list->entries[0];
    // The folder was read without the lock, as no other thread can know the list before it is
    // inserted.
    std::lock_guard<std::mutex> lock(g_findMutex);
    LiveFinds().insert(list);
    return static_cast<HANDLE>(list);
  }
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
  // Held through the copy below, so that a FindClose on another thread cannot delete the list
  // while it is read.
  std::lock_guard<std::mutex> lock(g_findMutex);
  FindList* list = Live(hFindFile);
  if (!list || !lpFindFileData) {
    SetLastError(list ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // `next` stays at the end, so further calls keep giving ERROR_NO_MORE_FILES until the handle is
  // closed.
  if (list->next >= list->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *lpFindFileData = list->entries[list->next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  std::lock_guard<std::mutex> lock(g_findMutex);
  FindList* list = Live(hFindFile);
  if (!list) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  LiveFinds().erase(list);
  delete list;
  return TRUE;
}
