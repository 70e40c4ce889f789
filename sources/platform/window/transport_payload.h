// The bytes of a WM_COPYDATA that came from another process. The memory of a large one is kept
// for the next when its message has been handled: fresh memory costs a page fault for every
// page it is written to, which costs more than reading the bytes from the socket, and a
// connection that carries one large answer usually carries more.
#pragma once

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace qor::window {

// A block of at least `bytes`; blocks of 64 KiB and more come from the kept ones when one of the
// same size class is there. Throws std::bad_alloc.
void* TakePayloadBlock(size_t bytes);
// Gives back a block taken for `bytes`: kept while the kept ones stay small, freed otherwise.
void GivePayloadBlock(void* block, size_t bytes);

template <class T>
struct PayloadAllocator {
  using value_type = T;
  PayloadAllocator() = default;
  template <class U>
  PayloadAllocator(const PayloadAllocator<U>&) {}
  T* allocate(size_t count) { return static_cast<T*>(TakePayloadBlock(count * sizeof(T))); }
  void deallocate(T* block, size_t count) { GivePayloadBlock(block, count * sizeof(T)); }
  // Room made for a payload is written by the socket read that follows and never read before:
  // it is not cleared first.
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const PayloadAllocator&, const PayloadAllocator&) { return true; }
};

using PayloadBytes = std::vector<unsigned char, PayloadAllocator<unsigned char>>;

}  // namespace qor::window
