// A cache of the calling thread's own that is safe to ask for while the thread ends. Drawing may
// still happen from destructors that run after a thread's own objects are gone (the main thread's
// at the process's end, when static objects are destroyed); a thread_local cache asked for then
// would hand out what it already let go. This one answers null instead, and the caller goes the
// long way round.
#pragma once

namespace qor::gdi {

// The calling thread's T, or null once the thread's T has been destroyed. The way in is one
// plain thread_local (no guard, nothing to destroy), as drawing asks for these on every call.
template <class T>
T* ThreadCache() {
  struct Slot {
    T* cache = nullptr;
    bool ended = false;  // readable to the thread's very end
  };
  thread_local Slot slot;
  if (slot.cache || slot.ended) return slot.cache;
  struct Owner {
    Slot* slot;
    T value{};
    ~Owner() {
      slot->cache = nullptr;
      slot->ended = true;
    }
  };
  thread_local Owner owner{&slot};  // made on the thread's first call, destroyed as it ends
  slot.cache = &owner.value;
  return slot.cache;
}

}  // namespace qor::gdi
