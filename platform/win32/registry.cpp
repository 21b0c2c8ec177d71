// The per-user settings store: keys by path under HKEY_CURRENT_USER, each with named string and
// DWORD values, kept for the life of the process. Keys and value names are compared without
// case; a key path's leading, trailing and doubled backslashes are ignored.

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/win32_file.h"
#include "platform/win32_shell.h"

namespace {

// Backs the registry calls with an in-memory store that begins with nothing but its root key. A
// handle other than HKEY_CURRENT_USER is a heap OpenKey that holds a normalised path, not a
// pointer into the store; PathOf turns it back into that path, and the calls look the path up
// under the store's single mutex. Opening or creating works on the set of keys, while values sit
// in a separate map under the same path. A handle from Open has to be given back through
// RegCloseKey, which frees it.
struct OpenKey {
  uint32_t magic;
  std::string path;  // normalised, lower case
};

constexpr uint32_t kKeyMagic = 0x5945484Bu;  // "KHEY"

struct Value {
  DWORD type;
  std::vector<BYTE> data;
};

struct Store {
  std::mutex lock;
  // The root "" exists from the start, so opening HKEY_CURRENT_USER with a null or empty subkey
  // succeeds without creating anything.
  std::set<std::string> keys{""};
  // A path gets an entry here with its first value, so a key can exist in keys and still be absent
  // here.
  std::map<std::string, std::map<std::string, Value>> values;  // key path -> lower name
};

// Built on first use, so a call made from another file's static initialiser still finds a
// constructed store.
Store& S() {
  static Store store;
  return store;
}

// Changes only the bytes A to Z, whatever the locale, so a stored name and a looked-up name always
// fold alike.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// "a\\b\\" and "\\A\\B" are both "a\\b".
std::string Normalise(const std::string& parent, const char* sub) {
  std::string path = parent;
  std::string part;
  for (const char* c = sub ? sub : "";; ++c) {
    // The terminator is treated like a separator, so the last part is added before the loop ends.
    // Empty parts add nothing: parent "a" with "\\B\\\\C" gives "a\\b\\c", and a null sub gives
    // the parent itself.
    if (*c == '\\' || *c == '\0') {
      if (!part.empty()) path += (path.empty() ? "" : "\\") + Lower(part);
      part.clear();
      if (!*c) break;
    } else {
      part += *c;
    }
  }
  return path;
}

// The key path of a handle, or false for a handle that is no key.
bool PathOf(HKEY key, std::string* path) {
  // This has to come first: the predefined root is a constant, not the address of an OpenKey, so
  // its magic must not be read.
  if (key == HKEY_CURRENT_USER) {
    path->clear();
    return true;
  }
  const auto* open = reinterpret_cast<const OpenKey*>(key);
  if (!open || open->magic != kKeyMagic) return false;
  *path = open->path;
  return true;
}

HKEY NewHandle(const std::string& path) {
  return reinterpret_cast<HKEY>(new OpenKey{kKeyMagic, path});
}

LONG Open(HKEY key, LPCSTR subKey, bool create, HKEY* result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string parent;
  if (!PathOf(key, &parent)) return ERROR_INVALID_HANDLE;
  const std::string path = Normalise(parent, subKey);
  Store& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  const bool existed = s.keys.count(path) > 0;
  if (!existed && !create) return ERROR_FILE_NOT_FOUND;
  // Adds each ancestor and then the key itself, so that a parent can be opened later: "a\\b\\c"
  // inserts "a", "a\\b" and "a\\b\\c". The last round has at == npos, for which substr returns the
  // whole path.
  for (std::size_t at = 0; at != std::string::npos;) {
    at = path.find('\\', at + 1);
    s.keys.insert(path.substr(0, at));
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

}  // namespace

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, DWORD, void*, HKEY* result,
                     LPDWORD disposition) {
  return Open(key, subKey, true, result, disposition);
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, DWORD, HKEY* result) {
  return Open(key, subKey, false, result, nullptr);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  Value value{type, {}};
  if (type == REG_SZ) {
    const char* text = reinterpret_cast<const char*>(data);
    // The text ends at its first nul or at size, and one nul is then added, so "abc" is stored as
    // four bytes whether size is 3 or 4. Null data is stored as an empty string.
    const std::size_t n = text ? strnlen(text, size) : 0;
    value.data.assign(data, data + n);
    value.data.push_back(0);
  } else if (type == REG_DWORD) {
    if (!data || size != sizeof(DWORD)) return ERROR_INVALID_PARAMETER;
    value.data.assign(data, data + size);
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  Store& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  // Replaces the type as well as the data of an existing value. A null name means the value named
  // "".
  s.values[path][Lower(name ? name : "")] = std::move(value);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  Store& s = S();
  std::lock_guard<std::mutex> hold(s.lock);
  const auto k = s.values.find(path);
  if (k == s.values.end()) return ERROR_FILE_NOT_FOUND;
  const auto v = k->second.find(Lower(name ? name : ""));
  if (v == k->second.end()) return ERROR_FILE_NOT_FOUND;
  if (type) *type = v->second.type;
  const auto needed = static_cast<DWORD>(v->second.data.size());
  // Without a buffer this is a size query: it succeeds and reports the bytes needed, including a
  // string's nul.
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (!size) return ERROR_INVALID_PARAMETER;
  // Nothing is copied when the buffer is too small; the caller can retry with the size reported
  // here, such as 4 for "abc".
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  std::memcpy(data, v->second.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  auto* open = reinterpret_cast<OpenKey*>(key);
  if (!open || open->magic != kKeyMagic) return ERROR_INVALID_HANDLE;
  open->magic = 0;
  delete open;
  return ERROR_SUCCESS;
}

BOOL SystemParametersInfoA(UINT action, UINT, LPVOID pvParam, UINT winIni) {
  if (action != SPI_SETDESKWALLPAPER) return FALSE;
  // No desktop to repaint here; the profile keeps the choice when asked to.
  if (winIni & SPIF_UPDATEINIFILE) {
    const char* path = static_cast<const char*>(pvParam);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
      return FALSE;
    const std::string text = path ? path : "";
    // The size counts the terminating nul. A null path is stored as an empty string.
    RegSetValueExA(key, "Wallpaper", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }
  return TRUE;
}
