// The program's resource table. Entries are never removed, so a handle (the entry's address)
// and the bytes it hands out stay valid for the rest of the process.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32_file.h"
#include "platform/win32_module.h"
#include "platform/win32_resource.h"

namespace {

// Keeps named blocks of bytes and serves them through the Win32 find, load, lock and size calls.
// AddProgramResource fills the table, and FindResourceA searches it in order and returns the
// entry's address as the handle. LoadResource passes that same address on, and LockResource and
// SizeofResource cast it back to read the entry, so no step copies data or needs a release. Adding
// and finding take the table's mutex.
struct Resource {
  std::string name;
  std::uintptr_t typeNumber = 0;  // MAKEINTRESOURCE types
  std::string typeName;           // string types
  std::vector<unsigned char> bytes;
};

struct Table {
  std::mutex mutex;
  std::deque<Resource> entries;  // a deque keeps addresses stable as it grows
};

Table& Resources() {
  static Table table;
  return table;
}

constexpr DWORD kErrorResourceTypeNotFound = 1813;
constexpr DWORD kErrorResourceNameNotFound = 1814;

bool SameType(const Resource& r, LPCSTR type) {
  // A numbered type is a small integer in a pointer's clothing and must not be read as a string.
  // An empty typeName marks an entry with a numbered type, so numbered and string types never
  // match each other.
  if (IS_INTRESOURCE(type))
    return r.typeName.empty() && r.typeNumber == reinterpret_cast<std::uintptr_t>(type);
  return !r.typeName.empty() && strcasecmp(r.typeName.c_str(), type) == 0;
}

bool OwnModule(HMODULE module) { return module == nullptr || module == GetModuleHandleA(nullptr); }

}  // namespace

void platform::AddProgramResource(const char* name, LPCSTR type, const void* bytes,
                                  std::size_t size) {
  // Entries are found by string name only, so a numbered name is dropped here, and FindResourceA
  // refuses one too.
  if (!name || !type || IS_INTRESOURCE(name)) return;
  Resource entry;
  entry.name = name;
  if (IS_INTRESOURCE(type))
    entry.typeNumber = reinterpret_cast<std::uintptr_t>(type);
  else
    entry.typeName = type;
  if (bytes && size > 0)
    entry.bytes.assign(static_cast<const unsigned char*>(bytes),
                       static_cast<const unsigned char*>(bytes) + size);
  Table& t = Resources();
  std::lock_guard<std::mutex> hold(t.mutex);
  // Adding the same name and type again, without regard to case, swaps the bytes inside the
  // existing entry. The entry keeps its address, so its handle still names it, and no pair occurs
  // twice.
  for (Resource& r : t.entries) {
    if (strcasecmp(r.name.c_str(), name) == 0 && SameType(r, type)) {
      r.bytes = std::move(entry.bytes);
      return;
    }
  }
  t.entries.push_back(std::move(entry));
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (!OwnModule(module) || !name || !type || IS_INTRESOURCE(name)) {
    SetLastError(kErrorResourceNameNotFound);
    return nullptr;
  }
  Table& t = Resources();
  std::lock_guard<std::mutex> hold(t.mutex);
  // Tells the two failures apart: a type that no entry has gives 1813, a known type without this
  // name gives 1814.
  bool typeSeen = false;
  for (Resource& r : t.entries) {
    if (!SameType(r, type)) continue;
    typeSeen = true;
    if (strcasecmp(r.name.c_str(), name) == 0) return reinterpret_cast<HRSRC>(&r);
  }
  SetLastError(typeSeen ? kErrorResourceNameNotFound : kErrorResourceTypeNotFound);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!OwnModule(module) || !resource) return nullptr;
  return static_cast<HGLOBAL>(resource);
}

LPVOID LockResource(HGLOBAL loaded) {
  if (!loaded) return nullptr;
  auto* r = static_cast<Resource*>(loaded);
  // An empty resource still locks to a valid (never read) address.
  return r->bytes.empty() ? static_cast<LPVOID>(r) : static_cast<LPVOID>(r->bytes.data());
}

// An empty resource gives 0, as do a foreign module and a null handle. Check the size before
// reading from LockResource, whose address is non-null even when there are no bytes.
DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!OwnModule(module) || !resource) return 0;
  return static_cast<DWORD>(reinterpret_cast<Resource*>(resource)->bytes.size());
}
