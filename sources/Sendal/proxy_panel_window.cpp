/*
 * Keeps an external program attached to a host panel window. A worker thread started from
 * WM_CREATE finds or launches the program by its window class, tells it to enter panel mode
 * through WM_COPYDATA, signals the window thread, then idles in a message loop until OnDestroy
 * posts WM_QUIT and waits for it. Later focus and panel-shown messages reconnect from the window
 * thread, and two host messages are relayed unchanged. The cached program window is shared by both
 * threads as an atomic, and every connect, disconnect and clear of it runs under the same named
 * mutex.
 */
#include "proxy_panel_window.h"

#include "config/app_path.h"
#include "programclose/program_close.h"
#include "registry/mutex_lock.h"
#include "registry/vo_registry.h"

#include <win/registry.h>

namespace {

constexpr LPCWSTR kPanelMutex = u"13AE63DE-823C-4cef-BDE3-90DB2DADC8E3";
constexpr LPCWSTR kMainWindowClass = u"NIMBRA{4BCD6222-5D26-420d-98BB-D4E5EFDA7B9A}";
constexpr LPCWSTR kPanelCommand = u"DozePanel";
constexpr DWORD kStartWaitMs = 30000;
constexpr DWORD kStartPollMs = 50;

}  // namespace

// Opens the program key read-only under HKLM; a key that can't be opened gives an empty string
// instead of a path.
CString GetInstallPath() {
  CVORegistry key(HKEY_LOCAL_MACHINE, QOR_PROGRAM_KEY, FALSE, FALSE, KEY_READ);
  if (!key.GetKey()) return CString();
  return AddTrailingBackslash(key.GetString(u"AppPath", u""));
}

// OnDestroy closes and nulls both handles, so only ones it never reached are closed here and none
// is closed twice.
CProxyPanelWnd::~CProxyPanelWnd() {
  if (m_readyEvent != nullptr) CloseHandle(m_readyEvent);
  if (m_thread != nullptr) CloseHandle(m_thread);
}

// The payload is the command text with its null: 9 characters plus the null make 10 UTF-16 units,
// 20 bytes. SendMessageW blocks until the program has handled it and its result is returned, or 0
// when no live program window is cached.
LRESULT CProxyPanelWnd::SendPanelCommand() {
  const HWND main = m_mainWindow;
  if (main == nullptr || !::IsWindow(main)) return 0;
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = 20;  // "DozePanel" and its terminator
  data.lpData = const_cast<LPWSTR>(kPanelCommand);
  return ::SendMessageW(main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

void CProxyPanelWnd::ForwardToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND main = m_mainWindow;
  if (main != nullptr && ::IsWindow(main)) ::SendMessageW(main, message, wParam, lParam);
}

// Runs on the worker during creation and on the window thread afterwards. Under the mutex it
// reuses a cached window that still exists, else looks one up by class; a found window gets the
// panel command and nothing is launched.
void CProxyPanelWnd::ConnectMainProgram() {
  CMutexLock lock(kPanelMutex);
  if (!lock.IsHeld()) return;  // no program is started unlocked: the panel stays unconnected
  const HWND known = m_mainWindow;
  if (known == nullptr || !::IsWindow(known)) m_mainWindow = ::FindWindowW(kMainWindowClass, nullptr);
  if (m_mainWindow.load() != nullptr) {
    SendPanelCommand();
    return;
  }
  // Otherwise the program is started from its install folder with the command as its command line;
  // GetBuffer is used because CreateProcessW may write into that buffer. Both handles are closed
  // at once since nothing waits on the process.
  const CString program = GetInstallPath() + u"Nimbra.exe";
  CString commandLine(kPanelCommand);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &process))
    return;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // The command line has told the program already; it only has to be found.
  const DWORD start = ::GetTickCount();
  // Polls every 50 ms for up to 30 s, about 600 tries, while still holding the mutex; the unsigned
  // tick difference stays correct across a tick-count wrap. On timeout the cache is set to null.
  HWND found = nullptr;
  while ((found = ::FindWindowW(kMainWindowClass, nullptr)) == nullptr && ::GetTickCount() - start < kStartWaitMs)
    ::Sleep(kStartPollMs);
  m_mainWindow = found;
}

// Looks the program up afresh instead of trusting the cache, so a program started by someone else
// is closed too, then clears the cache; without the mutex nothing happens.
void CProxyPanelWnd::Disconnect() {
  CMutexLock lock(kPanelMutex);
  if (!lock.IsHeld()) return;
  const HWND main = ::FindWindowW(kMainWindowClass, nullptr);
  if (main != nullptr && ::IsWindow(main)) qor::ambrel::CloseProgramByWindow(main, TRUE);
  m_mainWindow = nullptr;
}

// Covers the primary screen from its top-left corner and asks for a repaint.
void CProxyPanelWnd::FitToScreen() {
  ::MoveWindow(m_hWnd, 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN), TRUE);
}

DWORD WINAPI CProxyPanelWnd::ThreadProc(LPVOID parameter) {
  auto* self = static_cast<CProxyPanelWnd*>(parameter);
  // The thread's queue exists from here on, so the window's quit cannot miss it.
  MSG peek;
  ::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE);
  try {
    self->ConnectMainProgram();
    // Leaving without setting the event still releases OnCreate, which also waits on the thread
    // handle.
    if (self->m_mainWindow == nullptr) return 0;
    ::SetEvent(self->m_readyEvent);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    // After WM_QUIT the cache is cleared under the mutex, so later readers find no window.
    CMutexLock lock(kPanelMutex);
    if (lock.IsHeld()) self->m_mainWindow = nullptr;
  } catch (const CQorException&) {
    return 0;
  }
  return 0;
}

LRESULT CProxyPanelWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
  // Manual-reset, so once set it stays signalled.
  m_readyEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_thread = ::CreateThread(nullptr, 0, ThreadProc, this, 0, &m_threadId);
  // WM_CREATE returns only after the worker has connected or ended, which can take the whole 30 s
  // launch wait; if either handle could not be made nothing is waited for.
  if (m_readyEvent != nullptr && m_thread != nullptr) {
    const HANDLE handles[2] = {m_readyEvent, m_thread};
    ::WaitForMultipleObjects(2, handles, FALSE, INFINITE);
  }
  return 0;
}

LRESULT CProxyPanelWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
  // The worker is stopped and joined before Disconnect, so its closing clear of the cache happens
  // first and Disconnect then closes the program by a fresh lookup.
  if (m_thread != nullptr) {
    // A worker that has not reached its message loop yet gets the quit when it does.
    ::PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
    ::WaitForSingleObject(m_thread, INFINITE);
    ::CloseHandle(m_thread);
    m_thread = nullptr;
    m_threadId = 0;
  }
  if (m_readyEvent != nullptr) {
    ::CloseHandle(m_readyEvent);
    m_readyEvent = nullptr;
  }
  Disconnect();
  return 0;
}

LRESULT CProxyPanelWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&) {
  ConnectMainProgram();
  return 0;
}

// BeginPaint and EndPaint validate the update region, so WM_PAINT stops arriving even though
// nothing is drawn.
LRESULT CProxyPanelWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint;
  ::BeginPaint(m_hWnd, &paint);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

// Handles both the shown and the screen-changed messages: resize, then reconnect or relaunch.
LRESULT CProxyPanelWnd::OnPanelShown(UINT, WPARAM, LPARAM, BOOL&) {
  FitToScreen();
  ConnectMainProgram();
  return 0;
}

// Relays the hidden and closing messages with their parameters unchanged and waits for the program
// to handle them.
LRESULT CProxyPanelWnd::OnForwarded(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  ForwardToMainWindow(message, wParam, lParam);
  return 0;
}
