// The stdio shim over engine paths: binary streams are plain stdio streams; text streams,
// whole-file writes and files served from memory are custom streams (fopencookie) that close
// with plain fclose.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <algorithm>

#include "platform/win32/file_memory.h"
#include "platform/win32/path.h"
#include "platform/win32/save.h"
#include "platform/win32_file.h"

namespace {

using platform::internal::SetLastErrorFromErrno;
using platform::internal::WholeFileWriter;

struct Stream {
  FILE* file = nullptr;
  virtual ~Stream() = default;
  virtual int64_t Length() = 0;
};

std::mutex g_streamsMutex;
// Never destroyed: the engine's module lists write their release lines to the log from static
// destructors at exit, after a function-local table would already be gone.
std::unordered_map<FILE*, Stream*>& Streams() {
  static auto* streams = new std::unordered_map<FILE*, Stream*>;
  return *streams;
}

FILE* Register(Stream* s, const char* mode, cookie_io_functions_t io) {
  FILE* f = fopencookie(s, mode, io);
  if (!f) {
    int e = errno;
    delete s;
    SetLastErrorFromErrno(e);
    errno = e;
    return nullptr;
  }
  s->file = f;
  std::lock_guard<std::mutex> lock(g_streamsMutex);
  Streams()[f] = s;
  return f;
}

void Unregister(Stream* s) {
  std::lock_guard<std::mutex> lock(g_streamsMutex);
  Streams().erase(s->file);
}

int64_t FdLength(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Text read: the whole file, CR LF turned into LF, cut at the first Ctrl-Z.
struct TextReader : Stream {
  std::string data;
  size_t pos = 0;
  int64_t rawSize = 0;
  int64_t Length() override { return rawSize; }
};

ssize_t TextRead(void* cookie, char* buf, size_t size) {
  auto* s = static_cast<TextReader*>(cookie);
  size_t n = std::min(size, s->data.size() - std::min(s->pos, s->data.size()));
  std::memcpy(buf, s->data.data() + s->pos, n);
  s->pos += n;
  return static_cast<ssize_t>(n);
}

// A seek of a stream read from bytes held in memory: `*pos` moves within (or past) `size`.
int SeekInBytes(size_t* pos, size_t size, off64_t* offset, int whence) {
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(*pos)
                                      : static_cast<int64_t>(size);
  int64_t to = base + *offset;
  if (to < 0) {
    errno = EINVAL;
    return -1;
  }
  *pos = static_cast<size_t>(to);
  *offset = to;
  return 0;
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<TextReader*>(cookie);
  return SeekInBytes(&s->pos, s->data.size(), offset, whence);
}

int TextReaderClose(void* cookie) {
  auto* s = static_cast<TextReader*>(cookie);
  Unregister(s);
  delete s;
  return 0;
}

// "w"/"wb": a whole-file writer, committed by fclose.
struct WholeStream : Stream {
  WholeFileWriter writer;
  bool text = false;
  int64_t Length() override { return FdLength(writer.fd()); }
};

// Text output: LF becomes CR LF.
template <typename Sink>
bool WriteTranslated(const char* buf, size_t size, bool text, Sink sink) {
  if (!text) return sink(buf, size);
  std::string out;
  out.reserve(size + size / 8);
  for (size_t i = 0; i < size; ++i) {
    if (buf[i] == '\n') out += '\r';
    out += buf[i];
  }
  return sink(out.data(), out.size());
}

ssize_t WholeWrite(void* cookie, const char* buf, size_t size) {
  auto* s = static_cast<WholeStream*>(cookie);
  bool ok = WriteTranslated(buf, size, s->text,
                            [s](const char* p, size_t n) { return s->writer.Write(p, n); });
  return ok ? static_cast<ssize_t>(size) : 0;
}

int WholeSeek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<WholeStream*>(cookie);
  if (s->text && !(whence == SEEK_CUR && *offset == 0)) {
    errno = EINVAL;
    return -1;
  }
  off64_t to = lseek64(s->writer.fd(), *offset, whence);
  if (to < 0) return -1;
  *offset = to;
  return 0;
}

int WholeClose(void* cookie) {
  auto* s = static_cast<WholeStream*>(cookie);
  Unregister(s);
  bool ok = s->writer.Commit();
  delete s;
  return ok ? 0 : -1;
}

// "a"/"at": appending in place, LF becomes CR LF.
struct TextAppender : Stream {
  int fd = -1;
  bool failed = false;
  ~TextAppender() override {
    if (fd >= 0) ::close(fd);
  }
  int64_t Length() override { return FdLength(fd); }
};

ssize_t AppendWrite(void* cookie, const char* buf, size_t size) {
  auto* s = static_cast<TextAppender*>(cookie);
  bool ok = WriteTranslated(buf, size, true, [s](const char* p, size_t n) {
    while (n > 0) {
      ssize_t w = ::write(s->fd, p, n);
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  });
  if (!ok) s->failed = true;
  return ok ? static_cast<ssize_t>(size) : 0;
}

int AppendSeek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<TextAppender*>(cookie);
  if (!(whence == SEEK_CUR && *offset == 0)) {
    errno = EINVAL;
    return -1;
  }
  off64_t to = lseek64(s->fd, 0, SEEK_END);
  if (to < 0) return -1;
  *offset = to;
  return 0;
}

int AppendClose(void* cookie) {
  auto* s = static_cast<TextAppender*>(cookie);
  Unregister(s);
  bool closed = ::close(s->fd) == 0;
  s->fd = -1;
  bool ok = !s->failed && closed;
  delete s;
  return ok ? 0 : -1;
}

FILE* Fail(int e) {
  SetLastErrorFromErrno(e);
  errno = e;
  return nullptr;
}

// Text read of the bytes of a whole file.
FILE* TextReadOf(const std::string& raw) {
  auto* s = new TextReader;
  s->rawSize = static_cast<int64_t>(raw.size());
  s->data.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\x1A') break;
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    s->data += raw[i];
  }
  return Register(s, "r", cookie_io_functions_t{TextRead, nullptr, TextSeek, TextReaderClose});
}

FILE* OpenTextRead(const std::string& native) {
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(errno);
  std::string raw;
  char buf[65536];
  for (;;) {
    ssize_t r = ::read(fd, buf, sizeof buf);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      int e = errno;
      ::close(fd);
      return Fail(e);
    }
    if (r == 0) break;
    raw.append(buf, static_cast<size_t>(r));
  }
  ::close(fd);
  return TextReadOf(raw);
}

// Binary read of bytes set in memory; they stay the setter's.
struct MemoryReader : Stream {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  int64_t Length() override { return static_cast<int64_t>(size); }
};

ssize_t MemoryRead(void* cookie, char* buf, size_t size) {
  auto* s = static_cast<MemoryReader*>(cookie);
  size_t n = std::min(size, s->size - std::min(s->pos, s->size));
  if (n > 0) std::memcpy(buf, s->data + s->pos, n);
  s->pos += n;
  return static_cast<ssize_t>(n);
}

int MemorySeek(void* cookie, off64_t* offset, int whence) {
  auto* s = static_cast<MemoryReader*>(cookie);
  return SeekInBytes(&s->pos, s->size, offset, whence);
}

int MemoryClose(void* cookie) {
  auto* s = static_cast<MemoryReader*>(cookie);
  Unregister(s);
  delete s;
  return 0;
}

FILE* OpenMemoryRead(const uint8_t* data, size_t size, bool binary) {
  if (!binary) return TextReadOf(std::string(reinterpret_cast<const char*>(data), size));
  auto* s = new MemoryReader;
  s->data = data;
  s->size = size;
  // Buffered as stdio's default: an unbuffered custom stream is read one byte a call (the
  // library refills its one-byte buffer for each), while a buffered one takes a large read
  // straight into the caller's buffer.
  return Register(s, "rb", cookie_io_functions_t{MemoryRead, nullptr, MemorySeek, MemoryClose});
}

}  // namespace

FILE* PlatformFopen(const char* path, const char* mode) {
  if (!mode || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) return Fail(EINVAL);
  bool binary = false, plus = false;
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == 'b')
      binary = true;
    else if (*m == '+')
      plus = true;
    else if (*m != 't')
      return Fail(EINVAL);
  }
  char kind = mode[0];
  const uint8_t* memory = nullptr;
  size_t memorySize = 0;
  if (kind == 'r' && !plus && platform::internal::FindMemoryFile(path, &memory, &memorySize))
    return memory ? OpenMemoryRead(memory, memorySize, binary) : Fail(ENOENT);
  std::string native;
  if (!platform::NativePath(path, kind == 'r', &native)) {
    errno =
        GetLastError() == static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE) ? ENAMETOOLONG : ENOENT;
    return nullptr;
  }
  struct stat st;
  // Only regular files are data: a folder, a FIFO or a device is refused at once (a FIFO would
  // block the opener until a writer came).
  if (stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return Fail(EACCES);

  if (kind == 'r') {
    if (binary || plus) {
      FILE* f = fopen(native.c_str(), plus ? "r+be" : "rbe");
      return f ? f : Fail(errno);
    }
    return OpenTextRead(native);
  }
  if (kind == 'w' && !plus) {
    auto* s = new WholeStream;
    s->text = !binary;
    if (!s->writer.Begin(native)) {
      delete s;
      errno = GetLastError() == static_cast<DWORD>(ERROR_ACCESS_DENIED) ? EACCES : EIO;
      return nullptr;
    }
    return Register(s, "w", cookie_io_functions_t{nullptr, WholeWrite, WholeSeek, WholeClose});
  }
  if (plus || binary) {
    FILE* f = fopen(native.c_str(), kind == 'w' ? "w+be" : plus ? "a+be" : "abe");
    return f ? f : Fail(errno);
  }
  int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(errno);
  auto* s = new TextAppender;
  s->fd = fd;
  return Register(s, "a", cookie_io_functions_t{nullptr, AppendWrite, AppendSeek, AppendClose});
}

int64_t PlatformFileLength(FILE* stream) {
  if (!stream) return -1;
  {
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    auto it = Streams().find(stream);
    if (it != Streams().end()) return it->second->Length();
  }
  int fd = fileno(stream);
  return fd < 0 ? -1 : FdLength(fd);
}
