// The intrusive, interlocked reference count of the engine's counted objects (data-bag values,
// skins, factories, layouts, rule nodes) and the pointer that holds one reference.
#pragma once

#include <windows.h>

#include <utility>

class CBaseRefCount {
 public:
  CBaseRefCount() = default;
  CBaseRefCount(const CBaseRefCount&) = delete;
  CBaseRefCount& operator=(const CBaseRefCount&) = delete;
  virtual ~CBaseRefCount() = default;

  void AddRef() { InterlockedIncrement(&m_refCount); }
  void Release() {
    if (InterlockedDecrement(&m_refCount) == 0) delete this;
  }
  LONG GetRefCount() const { return m_refCount; }

 private:
  LONG volatile m_refCount = 0;
};

// Holds one reference of a CBaseRefCount object.
template <class T>
class CRefPtr {
 public:
  CRefPtr() = default;
  CRefPtr(T* object) : m_p(object) {  // NOLINT: implicit, as a raw pointer converts
    if (m_p) m_p->AddRef();
  }
  CRefPtr(const CRefPtr& other) : CRefPtr(other.m_p) {}
  template <class U>
  CRefPtr(const CRefPtr<U>& other) : CRefPtr(other.Get()) {}
  CRefPtr(CRefPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~CRefPtr() {
    if (m_p) m_p->Release();
  }
  CRefPtr& operator=(CRefPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  bool operator==(const CRefPtr& other) const { return m_p == other.m_p; }

 private:
  T* m_p = nullptr;
};
