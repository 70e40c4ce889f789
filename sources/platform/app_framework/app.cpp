// The application object and the program's start.
#include <app_framework/app.h>

namespace {

// The process's one application object: each CWinApp constructor takes the slot, and only the
// object currently in it clears it on destruction.
CWinApp* application_ = nullptr;

}  // namespace

CWinApp::CWinApp(LPCWSTR appName) {
  application_ = this;
  SetAppName(appName);
}

CWinApp::~CWinApp() {
  if (application_ == this) application_ = nullptr;
}

void CWinApp::SetAppName(LPCWSTR name) {
  m_appName = name ? name : u"";
  // A null name leaves m_pszAppName null, which AfxMessageBox turns into an empty caption;
  // otherwise it points at m_appName's text.
  m_pszAppName = name ? static_cast<LPCWSTR>(m_appName) : nullptr;
}

int CWinApp::Run() {
  MSG msg{};
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ExitInstance();
  // GetMessageW returns 0 on WM_QUIT, whose wParam carries the exit code given to PostQuitMessage;
  // an error (-1) also ends the loop.
  return static_cast<int>(msg.wParam);
}

CWinApp* AfxGetApp() { return application_; }
HINSTANCE AfxGetInstanceHandle() { return application_ ? application_->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

int AfxMessageBox(LPCWSTR text, UINT type) {
  LPCWSTR caption = application_ && application_->m_pszAppName ? application_->m_pszAppName : u"";
  return ::MessageBoxW(::GetActiveWindow(), text, caption, type);
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // A failed InitInstance still gets ExitInstance, and its value becomes the exit code.
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}
