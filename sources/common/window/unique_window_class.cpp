#include "window/unique_window_class.h"

#include "window/com_init.h"

CUniqueWindowClass::CUniqueWindowClass(LPCWSTR prefix, WNDPROC windowProc, HINSTANCE instance)
    : m_instance(instance) {
  InitCom();
  m_name = CreateGuidString();
  if (!m_name.IsEmpty()) {
    CString name(prefix);
    name += m_name;
    m_name = name;
  }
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
