// Dynamic modules: built-in modules registered by platform back ends, else shared objects.
#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/base.h"
#include "platform/win32/path.h"
#include "platform/win32_file.h"
#include "platform/win32_module.h"

namespace {

// Serves library loading, export lookup and release from one registry guarded by a single mutex. A
// handle is the address of a Module, which export lookup and release check against the registry
// before reading through it. Loading consults the test failure list, then the built-in table, then
// the disk. The load count decides when a shared object's entry is deleted and whether a built-in
// module can be found by name. The program itself has a handle outside the registry, and its path
// comes from the system or a test's override, kept under a separate mutex.
struct Module {
  std::string name;                              // file name, e.g. "D3D8.DLL"
  platform::BuiltinProcLookup lookup = nullptr;  // built-in modules
  void* dl = nullptr;                            // shared objects
  int loads = 0;
};

// Function-local so that back ends can register from static initialisers of any library.
struct Registry {
  // Not recursive: code that runs while it is held, such as a built-in module's lookup function,
  // must not call back into the functions here that lock it.
  std::mutex mutex;
  std::vector<std::unique_ptr<Module>> builtins;  // never removed: their handles stay valid
  std::set<Module*> shared;                       // loaded shared objects
  std::set<std::string> failLoads;                // folded names
  std::set<std::string> failProcs;
};

Registry& Modules() {
  static Registry registry;
  return registry;
}

// Only the address is used, as the program's own handle. Live does not know it, so GetProcAddress
// and FreeLibrary answer it with ERROR_INVALID_HANDLE.
char g_programModule;

std::string Folded(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The module's file name as the built-in table knows it: last component, ".DLL" by default.
std::string ModuleFileName(const char* path) {
  std::string s = path;
  size_t cut = s.find_last_of("\\/");
  if (cut != std::string::npos) s = s.substr(cut + 1);
  // The folder is cut off first, so its dots do not count as an extension: "v1.2\d3d8" gives
  // "D3D8.DLL", while "sub\foo.ax" gives "FOO.AX".
  if (s.find('.') == std::string::npos) s += ".DLL";
  return Folded(s);
}

Module* FindBuiltin(Registry& r, const std::string& folded) {
  for (auto& m : r.builtins)
    if (Folded(m->name) == folded) return m.get();
  return nullptr;
}

// Compares addresses without reading through h, so a stale handle is simply not found. The result
// holds only while the caller keeps r.mutex, since FreeLibrary deletes shared entries.
Module* Live(Registry& r, HMODULE h) {
  auto* m = reinterpret_cast<Module*>(h);
  for (auto& b : r.builtins)
    if (b.get() == m) return m;
  return r.shared.count(m) ? m : nullptr;
}

}  // namespace

namespace platform {

// The name must carry its extension: lookups search for "D3D8.DLL" even when asked for "d3d8", so
// a module registered as "D3D8" would not be found. A duplicate, ignoring case, is refused and the
// first registration stays.
bool RegisterBuiltinModule(const char* name, BuiltinProcLookup lookup) {
  if (!name || !lookup) return false;
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (FindBuiltin(r, Folded(name))) return false;
  auto m = std::make_unique<Module>();
  m->name = name;
  m->lookup = lookup;
  r.builtins.push_back(std::move(m));
  return true;
}

}  // namespace platform

HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Registry& r = Modules();
  std::string fileName = ModuleFileName(lpLibFileName);
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // Checked before the built-in table so that a test can make built-in modules fail too.
    if (r.failLoads.count(fileName)) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    if (Module* m = FindBuiltin(r, fileName)) {
      ++m->loads;
      return reinterpret_cast<HMODULE>(m);
    }
  }
  std::string native;
  if (!platform::NativePath(lpLibFileName, true, &native)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  if (native.find('/') == std::string::npos) native = "./" + native;  // never a library search
  // Runs without the registry lock, because the object's static initialisers may call
  // RegisterBuiltinModule, which takes it.
  void* dl = dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!dl) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(r.mutex);
  // dlopen returns the same pointer for an object that is already open. Loading one file under two
  // spellings therefore gives one Module with loads at 2, filed under the name used first.
  for (Module* m : r.shared) {
    if (m->dl == dl) {
      ++m->loads;
      return reinterpret_cast<HMODULE>(m);
    }
  }
  auto* m = new Module;
  m->name = fileName;
  m->dl = dl;
  m->loads = 1;
  r.shared.insert(m);
  return reinterpret_cast<HMODULE>(m);
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  Module* m = Live(r, hModule);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Exports by ordinal (a "name" below 0x10000) are not supported.
  if (reinterpret_cast<uintptr_t>(lpProcName) < 0x10000 || r.failProcs.count(lpProcName)) {
    // The range check comes before the set lookup, which would build a string from the pointer and
    // read through a null or an ordinal.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC proc =
      m->lookup ? m->lookup(lpProcName) : reinterpret_cast<FARPROC>(dlsym(m->dl, lpProcName));
  if (!proc) SetLastError(ERROR_PROC_NOT_FOUND);
  return proc;
}

BOOL FreeLibrary(HMODULE hLibModule) {
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  Module* m = Live(r, hLibModule);
  // A built-in module stays registered at zero loads, so one release too many is caught here by
  // its count; a shared one is gone from the registry by then.
  if (!m || m->loads <= 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --m->loads;
  if (m->dl) {
    // Each successful load called dlopen once, so each release pays back one dlclose, not just the
    // last.
    dlclose(m->dl);
    if (m->loads == 0) {
      r.shared.erase(m);
      delete m;
    }
  }
  return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return reinterpret_cast<HMODULE>(&g_programModule);
  Registry& r = Modules();
  std::string fileName = ModuleFileName(lpModuleName);
  std::lock_guard<std::mutex> lock(r.mutex);
  Module* m = FindBuiltin(r, fileName);
  // A built-in module counts as present only while loaded, although its old handle still works in
  // GetProcAddress.
  if (m && m->loads > 0) return reinterpret_cast<HMODULE>(m);
  for (Module* s : r.shared)
    if (s->name == fileName) return reinterpret_cast<HMODULE>(s);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

namespace {

// The program's file as a test names it (empty: the running binary).
std::string& ProgramPathOverrideStorage() {
  static std::string path;
  return path;
}
std::mutex& ProgramPathMutex() {
  static std::mutex m;
  return m;
}
std::string ProgramPathOverride() {
  std::lock_guard<std::mutex> lock(ProgramPathMutex());
  return ProgramPathOverrideStorage();
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule && hModule != reinterpret_cast<HMODULE>(&g_programModule)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Done before anything else can fail, so the later error returns leave the caller an empty
  // string.
  if (lpFilename && nSize > 0) lpFilename[0] = '\0';
  char buf[4096];
  std::string native = ProgramPathOverride();
  if (native.empty()) {
    // readlink writes no terminator; the byte held back leaves room for the one added below.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
    buf[n] = '\0';
    native = buf;
  }
  std::string path = platform::internal::ToEnginePath(native.c_str());
  // The terminator needs room but is not part of the returned length: a path of 10 bytes needs
  // nSize of 11 and returns 10. A shorter buffer gets no partial path.
  if (!lpFilename || path.size() + 1 > nSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(lpFilename, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

namespace platform::testing {

void FailLoadLibrary(const char* moduleName) {
  if (!moduleName) return;
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.failLoads.insert(ModuleFileName(moduleName));
}

void FailGetProcAddress(const char* procName) {
  if (!procName) return;
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Matched exactly, case included, and for every module, unlike the folded names in failLoads.
  r.failProcs.insert(procName);
}

void SetProgramPath(const char* path) {
  std::lock_guard<std::mutex> lock(ProgramPathMutex());
  ProgramPathOverrideStorage() = path ? path : "";
}

// Lifts both kinds of forced failure; the path given to SetProgramPath stays in force.
void ClearModuleFailures() {
  Registry& r = Modules();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.failLoads.clear();
  r.failProcs.clear();
}

}  // namespace platform::testing
