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

  // The base name and a GUID in braces, or the base name alone when no GUID could be made (an
  // empty base name with no GUID registers nothing).
  LPCWSTR GetName() const { return m_name; }
  HINSTANCE GetInstance() const { return m_instance; }

 private:
  HINSTANCE m_instance;
  CString m_name;
};
