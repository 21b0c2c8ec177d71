// The archive reader over files named by the engine's paths (kept apart from the stream
// reader so that the stream reader builds without the platform), and the entries decoded ahead.
#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/graphics/zag.h"
#include "platform/win32_file.h"

namespace vorn_zag {
namespace {

// An entry decoded ahead, with the identity of the file it came from.
struct Kept {
  std::string name;
  dev_t device = 0;
  ino_t inode = 0;
  off_t bytes = 0;
  timespec modified{};
  uint32_t width = 0, height = 0, format = 0;
  std::vector<uint8_t> pixels;
};

std::mutex& KeptMutex() {
  static std::mutex m;
  return m;
}

std::vector<Kept>& KeptEntries() {
  static std::vector<Kept> kept;
  return kept;
}

bool SameFile(const struct stat& st, const Kept& k) {
  return st.st_dev == k.device && st.st_ino == k.inode && st.st_size == k.bytes &&
         st.st_mtim.tv_sec == k.modified.tv_sec && st.st_mtim.tv_nsec == k.modified.tv_nsec;
}

// Answers from an entry decoded ahead of the same file, as ReadEntry would from the file: the
// size pass leaves it kept, the data pass takes it. False when none is kept for it.
bool AnswerFromKept(std::FILE* f, const char* name, uint32_t* width, uint32_t* height,
                    uint8_t** data, uint32_t* format, uint32_t* size) {
  std::lock_guard<std::mutex> lock(KeptMutex());
  std::vector<Kept>& kept = KeptEntries();
  if (kept.empty()) return false;
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return false;
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->name != name || !SameFile(st, *it)) continue;
    if (width) *width = it->width;
    if (height) *height = it->height;
    if (format) *format = it->format;
    *size = static_cast<uint32_t>(it->pixels.size());
    if (data == nullptr) return true;
    if (*data == nullptr) {
      *size = 0;
      return true;
    }
    std::memcpy(*data, it->pixels.data(), it->pixels.size());
    kept.erase(it);
    return true;
  }
  return false;
}

}  // namespace

void Prefetch(const char* archivePath, const char* name) {
  if (archivePath == nullptr || name == nullptr) return;
  std::FILE* f = PlatformFopen(archivePath, "rb");
  if (f == nullptr) return;
  Kept k;
  struct stat st {};
  uint32_t size = 0;
  if (fstat(fileno(f), &st) == 0)
    size = ReadEntry(f, name, &k.width, &k.height, nullptr, &k.format, nullptr);
  if (size != 0) {
    k.pixels.resize(size);
    uint8_t* p = k.pixels.data();
    std::rewind(f);
    uint32_t width = 0, height = 0, format = 0;
    if (ReadEntry(f, name, &width, &height, &p, &format, nullptr) != size || width != k.width ||
        height != k.height || format != k.format)
      size = 0;
  }
  std::fclose(f);
  if (size == 0) return;
  k.name = name;
  k.device = st.st_dev;
  k.inode = st.st_ino;
  k.bytes = st.st_size;
  k.modified = st.st_mtim;
  std::lock_guard<std::mutex> lock(KeptMutex());
  KeptEntries().push_back(std::move(k));
}

uint32_t ReadEntry(const char* archivePath, const char* name, uint32_t* width, uint32_t* height,
                   uint8_t** data, uint32_t* format, VornProgressCallback callback) {
  if (archivePath == nullptr) return 0;
  std::FILE* f = PlatformFopen(archivePath, "rb");
  if (f == nullptr) return 0;
  uint32_t size = 0;
  // A reader that shows its progress reads the file, step by step.
  if (callback != nullptr || name == nullptr ||
      !AnswerFromKept(f, name, width, height, data, format, &size))
    size = ReadEntry(f, name, width, height, data, format, callback);
  std::fclose(f);
  return size;
}

}  // namespace vorn_zag
