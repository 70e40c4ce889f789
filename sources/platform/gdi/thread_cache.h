// A cache of the calling thread's own that is safe to ask for while the thread ends. Drawing may
// still happen from destructors that run after a thread's own objects are gone (the main thread's
// at the process's end, when static objects are destroyed); a thread_local cache asked for then
// would hand out what it already let go. This one answers null instead, and the caller goes the
// long way round.
#pragma once

namespace qor::gdi {

// The calling thread's T, or null once the thread's T has been destroyed.
template <class T>
T* ThreadCache() {
  thread_local bool ended = false;  // trivially destroyed: readable to the thread's very end
  struct Holder {
    T value;
    ~Holder() { ended = true; }
  };
  if (ended) return nullptr;
  thread_local Holder holder;
  return &holder.value;
}

}  // namespace qor::gdi
