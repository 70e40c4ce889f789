#include "window/unique_window_class.h"

#include "window/com_init.h"

CUniqueWindowClass::CUniqueWindowClass(LPCWSTR prefix, WNDPROC windowProc, HINSTANCE instance)
    : m_instance(instance) {
  InitCom();
  // The base name and a fresh GUID; the base name alone when no GUID could be made.
  m_name = prefix;
  m_name += CreateGuidString();
  if (m_name.IsEmpty()) return;
  UnregisterClassW(m_name, m_instance);
  WNDCLASSW wc{};
  wc.style = 0;
  wc.lpfnWndProc = windowProc;
  wc.hInstance = m_instance;
  wc.lpszClassName = m_name;
  RegisterClassW(&wc);
}

CUniqueWindowClass::~CUniqueWindowClass() {
  if (!m_name.IsEmpty()) UnregisterClassW(m_name, m_instance);
}
