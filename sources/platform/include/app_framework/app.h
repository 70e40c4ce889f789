// The application object: one per program, made static; the program's start runs its
// InitInstance, and a message loop only when that answers TRUE.
#pragma once

#include <app_framework/cmd_target.h>

#include <win/cstring.h>

class CWinApp : public CCmdTarget {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  // The name is also the caption of the program's message boxes.
  LPCWSTR m_pszAppName = nullptr;
  HINSTANCE m_hInstance = nullptr;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int Run();
  virtual int ExitInstance() { return 0; }

  void SetAppName(LPCWSTR name);

 private:
  CString m_appName;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// A message box over the active window with the application's name as its caption.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
// The program's start: InitInstance, then Run when it answered TRUE; the program's exit code.
int AfxWinMain();
