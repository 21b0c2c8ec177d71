#include "platform/win32/file_memory.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/testing/files.h"

namespace {

struct Bytes {
  const uint8_t* data;  // null: a missing file
  size_t size;
};

std::mutex g_lock;
// Checked before the lock, so that the opens of a program that sets no file cost nothing.
std::atomic<bool> g_any{false};

std::unordered_map<std::string, Bytes>& Files() {
  static auto* files = new std::unordered_map<std::string, Bytes>;
  return *files;
}

// The path as a key: one '/' for each run of separators, ASCII letters in lower case, no
// leading "./".
std::string Key(const char* path) {
  std::string key(std::strlen(path), '\0');
  size_t n = 0;
  for (const char* p = path; *p; ++p) {
    char c = *p == '\\' ? '/' : *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/' && n > 0 && key[n - 1] == '/') continue;
    key[n++] = c;
  }
  key.resize(n);
  while (key.size() > 2 && key[0] == '.' && key[1] == '/') key.erase(0, 2);
  return key;
}

}  // namespace

namespace platform::internal {

bool FindMemoryFile(const char* path, const uint8_t** data, size_t* size) {
  if (!g_any.load(std::memory_order_acquire) || !path) return false;
  const std::string key = Key(path);
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = Files().find(key);
  if (it == Files().end()) return false;
  *data = it->second.data;
  *size = it->second.size;
  return true;
}

}  // namespace platform::internal

namespace platform::testing {

void SetMemoryFile(const char* path, const void* data, size_t size) {
  if (!path) return;
  std::lock_guard<std::mutex> hold(g_lock);
  if (data)
    Files()[Key(path)] = Bytes{static_cast<const uint8_t*>(data), size};
  else
    Files().erase(Key(path));
  g_any.store(!Files().empty(), std::memory_order_release);
}

void SetMissingFile(const char* path) {
  if (!path) return;
  std::lock_guard<std::mutex> hold(g_lock);
  Files()[Key(path)] = Bytes{nullptr, 0};
  g_any.store(true, std::memory_order_release);
}

void ClearMemoryFiles() {
  std::lock_guard<std::mutex> hold(g_lock);
  Files().clear();
  g_any.store(false, std::memory_order_release);
}

}  // namespace platform::testing
