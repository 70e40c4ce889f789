// The hidden window on a thread of its own through which a component's registered message
// reaches the program. It is the hidden window mechanism of the service's windows, named
// "QorTransport" followed by a fresh GUID unless the owner names it.
#pragma once

#include "window/hidden_window.h"

class CTransport : public CHiddenWindow {
 public:
  CTransport() = default;
  ~CTransport() override = default;

  // "QorTransport" + a new GUID text; empty when no GUID could be made.
  static CString MakeTransportWindowName();

  // 1 when the window runs within 15000 ms; a running window is stopped first. Null names a
  // new unique window; an empty name fails. On failure the thread is stopped.
  BOOL Start(LPCWSTR name = nullptr);
  // Posts WM_CLOSE and waits up to 3000 ms for the thread; one that does not end is given up.
  using CHiddenWindow::Stop;

  HWND GetWindow() const { return GetWindowHandle(); }
  // The wParam (sender) of the last WM_COPYDATA.
  HWND GetLastCopyDataSender() const { return GetLastSender(); }
};
