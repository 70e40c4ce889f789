// The reference count of the system's own objects, put over an interface (or over one of the
// query bases): {table; count} and then the class's fields. The count starts at 0 because a
// Create export hands the object out unowned and the caller takes the first reference.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

template <class Base>
class CComRefCount : public Base {
 public:
  using Base::Base;

  // Interlocked, so that objects may pass between threads.
  ULONG AddRef() override { return static_cast<ULONG>(++m_refCount); }

  // At 0 (or below, when an object that nobody took is released) the object deletes itself
  // through its deleting destructor, the last slot of its table.
  ULONG Release() override {
    const int32_t count = --m_refCount;
    if (count > 0) return static_cast<ULONG>(count);
    delete this;
    return 0;
  }

  virtual ~CComRefCount() = default;

 protected:
  CComRefCount() = default;

 private:
  std::atomic<int32_t> m_refCount{0};
};
