/*
 * Keeps one process-wide table from class ids to factories and creates objects through it.
 * RegisterComClass adds to the table or replaces an entry, and CoCreateInstance looks a factory up
 * and calls it, provided the calling thread has entered through CoInitialize or CoInitializeEx.
 * The table is shared under a lock; the entry count is per thread and needs none.
 */
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win32_com.h"

namespace {

struct ComClass {
  CLSID clsid;
  platform::ComFactory factory;
};

// Function-local statics: back ends register from their static initialisers, which may run
// before anything of this file has been initialised.
std::mutex& ClassLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

std::vector<ComClass>& Classes() {
  static auto* classes = new std::vector<ComClass>;
  return *classes;
}

platform::ComFactory FactoryOf(const CLSID& clsid) {
  // The lock ends with this lookup, before the factory runs, so a factory may itself create or
  // register classes without deadlocking on the non-recursive mutex.
  std::lock_guard<std::mutex> hold(ClassLock());
  for (const ComClass& entry : Classes())
    if (entry.clsid == clsid) return entry.factory;
  return nullptr;
}

// How many times the calling thread has entered without leaving.
thread_local unsigned t_entered = 0;

}  // namespace

void platform::RegisterComClass(const CLSID& clsid, ComFactory factory) {
  std::lock_guard<std::mutex> hold(ClassLock());
  for (ComClass& entry : Classes()) {
    if (entry.clsid == clsid) {
      entry.factory = factory;
      return;
    }
  }
  Classes().push_back(ComClass{clsid, factory});
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD) {
  if (reserved != nullptr) return E_INVALIDARG;
  // Nested entries count too: after two calls (S_OK, then S_FALSE) one CoUninitialize leaves the
  // count at 1 and the thread still entered.
  return t_entered++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize(void) {
  if (t_entered > 0) --t_entered;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD class_context, REFIID iid,
                         LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (t_entered == 0) return CO_E_NOTINITIALIZED;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  platform::ComFactory factory = FactoryOf(clsid);
  if (factory == nullptr || (class_context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
  HRESULT result = factory(iid, object);
  if (FAILED(result)) *object = nullptr;
  return result;
}
