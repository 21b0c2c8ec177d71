/*
 * Keeps the process's open handles in one map from handle value to shared object, and numbers the
 * threads. Insert, Find and Remove each take Lock() themselves, while FindLocked serves callers
 * that already hold it. Pointers of other kinds enter the same map wrapped in Foreign, so
 * CloseHandle treats both alike: it drops the table's reference, and the object's destructor does
 * the closing once no one else holds it.
 */
#include "platform/win32/handle.h"

#include <atomic>
#include <unordered_map>
#include <utility>

#include "platform/testing/kernel.h"
#include "platform/win32_file.h"
#include "platform/win32_thread.h"

namespace platform::kernel {
namespace {

struct Table {
  std::unordered_map<uintptr_t, std::shared_ptr<Object>> objects;
  // Handle values step by 4 from 4 and are never reused: a stale handle stays invalid instead
  // of reaching a newer object.
  uintptr_t next = 4;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every static destructor that might close handles
  return *table;
}

std::atomic<DWORD> g_next_thread_id{1};
thread_local DWORD tThreadId = 0;

}  // namespace

// Allocated and not freed, like the table, so that code running during static destruction can
// still lock it.
std::mutex& Lock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

std::condition_variable& Changed() {
  static std::condition_variable* changed = new std::condition_variable;
  return *changed;
}

HANDLE Insert(std::shared_ptr<Object> object) {
  std::lock_guard<std::mutex> hold(Lock());
  Table& table = TheTable();
  uintptr_t value = table.next;
  table.next += 4;
  if (table.next == static_cast<uintptr_t>(-1) - 3) table.next = 4;
  table.objects.emplace(value, std::move(object));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> FindLocked(HANDLE handle) {
  Table& table = TheTable();
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<Object> Find(HANDLE handle) {
  std::lock_guard<std::mutex> hold(Lock());
  return FindLocked(handle);
}

bool Remove(HANDLE handle) {
  // Declared outside the locked block so that the last reference goes after the unlock. A
  // destructor that takes Lock() would otherwise deadlock.
  std::shared_ptr<Object> closing;
  {
    std::lock_guard<std::mutex> hold(Lock());
    Table& table = TheTable();
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) return false;
    closing = std::move(it->second);
    table.objects.erase(it);
  }
  return true;
}

std::size_t Count() {
  std::lock_guard<std::mutex> hold(Lock());
  return TheTable().objects.size();
}

// 0 marks a thread without an id in tThreadId, so when the counter wraps round to 0 another number
// is drawn.
DWORD NewThreadId() {
  DWORD id = g_next_thread_id.fetch_add(1, std::memory_order_relaxed);
  return id == 0 ? g_next_thread_id.fetch_add(1, std::memory_order_relaxed) : id;
}

// Has to run before the thread first asks for its id; otherwise CurrentThreadId has already
// assigned another one.
void AdoptThreadId(DWORD id) { tThreadId = id; }

DWORD CurrentThreadId() {
  if (tThreadId == 0) tThreadId = NewThreadId();
  return tThreadId;
}

void SetError(DWORD code) { SetLastError(code); }

}  // namespace platform::kernel

namespace platform {
namespace {

class Foreign final : public kernel::Object {
 public:
  Foreign(void* object, void (*close)(void*)) : object_(object), close_(close) {}
  // Runs with the last reference, so a caller still holding the object from Find delays the close.
  ~Foreign() override {
    if (close_ != nullptr) close_(object_);
  }
  void* object() const { return object_; }
  bool ClosesWith(void (*close)(void*)) const { return close_ == close; }

 private:
  void* object_;
  void (*close_)(void*);
};

}  // namespace

HANDLE OpenForeignHandle(void* object, void (*close)(void* object)) {
  return kernel::Insert(std::make_shared<Foreign>(object, close));
}

// The close function doubles as the type tag: a handle opened with another one yields null, so the
// caller can cast the result to its own type.
void* ForeignHandleObject(HANDLE handle, void (*close)(void* object)) {
  auto foreign = kernel::FindAs<Foreign>(handle);
  return foreign != nullptr && foreign->ClosesWith(close) ? foreign->object() : nullptr;
}

}  // namespace platform

BOOL CloseHandle(HANDLE object) {
  if (!platform::kernel::Remove(object)) {
    platform::kernel::SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

DWORD GetCurrentThreadId(void) { return platform::kernel::CurrentThreadId(); }

std::size_t platform::testing::OpenKernelHandleCount() { return platform::kernel::Count(); }
