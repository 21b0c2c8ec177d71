/*
 * Replaces the program's global operator new and delete with versions built on malloc and free,
 * and keeps one flag per thread that makes the next allocation fail. Allocate spends that flag on
 * the first request it meets.
 */
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool failNext = false;

void* Allocate(std::size_t size) {
  if (failNext) {
    failNext = false;
    return nullptr;
  }
  // malloc(0) may give null, which would look like a failed allocation, so an empty request asks
  // for one byte.
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace

void FailNextAllocation() { failNext = true; }

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
