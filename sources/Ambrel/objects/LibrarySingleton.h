// A library-global holder of a process singleton (the storage, the source manager): built on
// the first request, held with one reference until the library is unloaded. A failed build is
// retried at the next request. The holder is locked, so two threads asking first at once get
// one object.
//
// The singletons mirror per-device state (the source list comes from the device's registry), so
// when this process is pointed at another device the held object is let go and the next
// request builds a fresh one; a caller that took its own reference keeps the old object alive.
#pragma once

#include <win/device.h>

#include <mutex>

namespace qor::ambrel {

template <class I>
class CLibrarySingleton {
 public:
  using Factory = I* (*)();

  explicit CLibrarySingleton(Factory make) : m_make(make) {}
  ~CLibrarySingleton() { Drop(); }
  CLibrarySingleton(const CLibrarySingleton&) = delete;
  CLibrarySingleton& operator=(const CLibrarySingleton&) = delete;

  // The held object without a reference for the caller; null when it can't be built. The
  // factory's exceptions pass through (nothing is held then).
  I* Get() {
    std::lock_guard<std::mutex> lock(m_lock);
    const unsigned generation = qor::device::RootGeneration();
    if (m_object != nullptr && m_generation != generation) Drop();
    if (m_object == nullptr) {
      I* made = m_make();
      if (made == nullptr) return nullptr;
      made->AddRef();
      m_object = made;
      m_generation = generation;
    }
    return m_object;
  }

 private:
  void Drop() {
    if (m_object == nullptr) return;
    I* held = m_object;
    m_object = nullptr;
    held->Release();
  }

  Factory m_make;
  std::mutex m_lock;
  I* m_object = nullptr;
  unsigned m_generation = 0;
};

}  // namespace qor::ambrel
