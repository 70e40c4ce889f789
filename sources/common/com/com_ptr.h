// Holds one reference of an interface pointer.
#pragma once

#include <windows.h>

#include <utility>

template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* p) : m_p(p) {  // NOLINT: implicit, as a raw pointer converts
    if (m_p) m_p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.m_p) {}
  CComPtr(CComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  ~CComPtr() {
    if (m_p) m_p->Release();
  }
  CComPtr& operator=(CComPtr other) noexcept {
    std::swap(m_p, other.m_p);
    return *this;
  }

  // Takes over a reference the caller already holds.
  static CComPtr Adopt(T* p) {
    CComPtr result;
    result.m_p = p;
    return result;
  }
  // For out parameters of calls that hand out a reference: releases what is held first.
  T** Out() {
    *this = CComPtr();
    return &m_p;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* Detach() { return std::exchange(m_p, nullptr); }

  T* Get() const { return m_p; }
  T* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  bool operator==(const T* other) const { return m_p == other; }

 private:
  T* m_p = nullptr;
};

// A BSTR freed when it goes out of scope.
class CBstr {
 public:
  CBstr() = default;
  ~CBstr() { SysFreeString(m_text); }
  CBstr(const CBstr&) = delete;
  CBstr& operator=(const CBstr&) = delete;
  BSTR* Out() {
    SysFreeString(m_text);
    m_text = nullptr;
    return &m_text;
  }
  LPCWSTR Text() const { return m_text ? m_text : u""; }
  bool IsEmpty() const { return SysStringLen(m_text) == 0; }

 private:
  BSTR m_text = nullptr;
};
