// Folder and file operations on engine paths.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/win32/path.h"
#include "platform/win32/save.h"
#include "platform/win32_file.h"

using platform::internal::SetLastErrorFromErrno;

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
  std::string native;
  if (!platform::NativePath(lpPathName, true, &native)) return FALSE;
  if (chdir(native.c_str()) != 0) {
    // A path that leads to a file instead of a folder is reported like a missing one.
    SetLastErrorFromErrno(errno == ENOTDIR ? ENOENT : errno);
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
  char buf[4096];
  if (!getcwd(buf, sizeof buf)) {
    SetLastErrorFromErrno(errno);
    return 0;
  }
  std::string path = platform::internal::ToEnginePath(buf);
  // The two results differ by the terminator: a path of 10 characters returns 11 (the size needed)
  // for a buffer of 10 and leaves it untouched, but returns 10 once the buffer holds 11. A null
  // buffer also asks for the size.
  if (path.size() + 1 > nBufferLength || !lpBuffer) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string native;
  if (!platform::NativePath(lpPathName, false, &native)) return FALSE;
  if (mkdir(native.c_str(), 0777) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR lpFileName) {
  std::string native;
  if (!platform::NativePath(lpFileName, true, &native)) return FALSE;
  // lstat looks at a link itself, not its target, and unlink likewise removes just the link.
  struct stat st;
  // A read-only file is refused, as on the original (the folder's permissions would not be).
  if (lstat(native.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(native.c_str()) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
  std::string from, to;
  if (!platform::NativePath(lpExistingFileName, true, &from)) return FALSE;
  if (!platform::NativePath(lpNewFileName, false, &to)) return FALSE;
  struct stat st;
  if (bFailIfExists && stat(to.c_str(), &st) == 0) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // Opening a folder for reading succeeds, so folders have to be turned away here.
  if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  platform::internal::WholeFileWriter writer;
  // Begun only once the source is open and known not to be a folder, so a bad source fails before
  // the writer is given the target.
  if (!writer.Begin(to)) {
    ::close(in);
    return FALSE;
  }
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(in, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // Kept before the clean-up, since close and Abandon may change errno.
      int e = errno;
      ::close(in);
      writer.Abandon();
      SetLastErrorFromErrno(e);
      return FALSE;
    }
    if (r == 0 || !writer.Write(buf, static_cast<size_t>(r))) break;
  }
  ::close(in);
  return writer.Commit() ? TRUE : FALSE;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
  std::string native;
  if (!platform::NativePath(lpFileName, true, &native)) return FALSE;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  // Read-only takes the write bit from everyone, but clearing it gives the bit back to the owner
  // alone: 0664 becomes 0444, then 0644. The other attributes are ignored, and the call still
  // succeeds.
  mode_t mode = st.st_mode & 07777;
  mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222))
                                                      : (mode | S_IWUSR);
  if (chmod(native.c_str(), mode) != 0) {
    SetLastErrorFromErrno(errno);
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  std::string native;
  if (!platform::NativePath(lpFileName, true, &native)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastErrorFromErrno(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL stands for "nothing else set", so it is never combined with the folder
  // or read-only flag.
  return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}
