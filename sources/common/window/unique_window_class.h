// A window class whose name is a prefix followed by a fresh GUID, so that no two programs of the
// suite (nor two starts of one) share it. Registered on construction, unregistered on
// destruction.
#pragma once

#include <win/cstring.h>
#include <win/window.h>

class CUniqueWindowClass {
 public:
  CUniqueWindowClass(LPCWSTR prefix, WNDPROC windowProc, HINSTANCE instance);
  ~CUniqueWindowClass();
  CUniqueWindowClass(const CUniqueWindowClass&) = delete;
  CUniqueWindowClass& operator=(const CUniqueWindowClass&) = delete;

  // Empty when no GUID could be made (and then no class was registered).
  LPCWSTR GetName() const { return m_name; }
  HINSTANCE GetInstance() const { return m_instance; }

 private:
  HINSTANCE m_instance;
  CString m_name;
};
