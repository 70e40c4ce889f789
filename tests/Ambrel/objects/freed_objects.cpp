/*
 * Replaces the global allocation and release functions so that every form allocates with malloc
 * and releases with free, and records whether one watched address has gone through a scalar
 * operator delete. WatchForFree clears the flag and sets the address. Each scalar delete form
 * compares the pointer it releases against that address and sets the flag on a match.
 * WatchedWasFreed reads the flag. Only one address is watched at a time, and a new watch replaces
 * the previous one.
 */
#include "freed_objects.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<const void*> g_watched{nullptr};
std::atomic<bool> g_freed{false};

void NoteFree(void* p) noexcept {
  // A null pointer never matches, so watching nullptr never reports a free.
  if (p != nullptr && p == g_watched.load()) g_freed.store(true);
}

void* Allocate(std::size_t size) {
  // A zero-byte request still gets one byte, so each call returns a distinct non-null pointer. A
  // malloc failure becomes std::bad_alloc, as a throwing operator new must.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace qor::test {

void WatchForFree(const void* address) {
  // The flag is cleared before the new address is stored, so a free of the new address after the
  // store is never wiped out.
  g_freed.store(false);
  g_watched.store(address);
}

bool WatchedWasFreed() { return g_freed.load(); }

}  // namespace qor::test

// Allocation and release are replaced as a pair so that both sides use malloc and free (also
// under the sanitizers, which intercept those).
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  NoteFree(p);
  std::free(p);
}
// The array forms do not call NoteFree, so a watched address released with delete[] leaves the
// flag unchanged.
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept {
  NoteFree(p);
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept {
  NoteFree(p);
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
