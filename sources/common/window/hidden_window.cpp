#include "window/hidden_window.h"

#include "window/com_init.h"

#include <win/kernel.h>
#include <win/modules.h>

#include <mutex>

// What the window's thread shares with its object. When Stop gives up on a thread that does not
// end, the object forgets the thread and the thread stops touching the object.
struct CHiddenWindow::ThreadLink {
  std::mutex lock;
  CHiddenWindow* owner = nullptr;
  CString className;
  HANDLE readyEvent = nullptr;
  DWORD threadId = 0;
  ~ThreadLink() {
    if (readyEvent) CloseHandle(readyEvent);
  }
};

CHiddenWindow::CHiddenWindow()
    : m_thread(nullptr),
      m_window(nullptr),
      m_target(nullptr),
      m_readyEvent(nullptr),
      m_copyDataCallback(nullptr),
      m_copyDataContext(nullptr),
      m_messageCallback(nullptr),
      m_messageContext(nullptr),
      m_stopping(false) {}

CHiddenWindow::~CHiddenWindow() { Stop(); }

HWND CHiddenWindow::GetTarget() { return nullptr; }

BOOL CHiddenWindow::Create(LPCWSTR className) {
  if (m_stopping) return FALSE;
  if (m_thread || m_window.load()) Stop();
  if (className) {
    m_className = className;
  } else {
    InitCom();
    CString guid = CreateGuidString();
    m_className = guid.IsEmpty() ? CString() : CString(u"QorTransport") + guid;
  }
  if (m_className.IsEmpty()) return FALSE;

  auto link = std::make_shared<ThreadLink>();
  link->owner = this;
  link->className = m_className;
  link->readyEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!link->readyEvent) return FALSE;
  m_readyEvent = link->readyEvent;
  m_link = link;
  auto* parameter = new std::shared_ptr<ThreadLink>(link);
  m_thread = CreateThread(nullptr, 0, ThreadProc, parameter, 0, &link->threadId);
  if (!m_thread) {
    delete parameter;
    m_readyEvent = nullptr;
    m_link.reset();
    return FALSE;
  }
  // A thread that ends before signalling could not make its window; no need to sit out the
  // whole time limit then.
  HANDLE waits[2] = {m_readyEvent, m_thread};
  DWORD waited = WaitForMultipleObjects(2, waits, FALSE, 15000);
  m_readyEvent = nullptr;  // closed with the link
  if (waited == WAIT_OBJECT_0) return TRUE;
  Stop();
  return FALSE;
}

DWORD WINAPI CHiddenWindow::ThreadProc(LPVOID parameter) {
  std::shared_ptr<ThreadLink> link = *static_cast<std::shared_ptr<ThreadLink>*>(parameter);
  delete static_cast<std::shared_ptr<ThreadLink>*>(parameter);
  CHiddenWindow* self;
  {
    std::lock_guard<std::mutex> guard(link->lock);
    self = link->owner;
  }
  if (!self) return 0;
  LPCWSTR name = link->className;
  UnregisterClassW(name, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, name, u"", 0, -1, -1, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) {
    UnregisterClassW(name, nullptr);
    return 0;
  }
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  self->m_window.store(hwnd);
  SetEvent(link->readyEvent);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  {
    std::lock_guard<std::mutex> guard(link->lock);
    if (link->owner) link->owner->m_window.store(nullptr);
  }
  UnregisterClassW(name, nullptr);
  return 0;
}

LRESULT CALLBACK CHiddenWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CHiddenWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && self->m_messageCallback) {
    self->m_messageCallback(hwnd, message, wParam, lParam, self->m_messageContext);
    // A callback that outlasted Stop's patience leaves the window without its object.
    self = reinterpret_cast<CHiddenWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_COPYDATA:
      if (!self) return 0;
      self->m_target.store(reinterpret_cast<HWND>(wParam));
      return self->m_copyDataCallback
                 ? self->m_copyDataCallback(reinterpret_cast<HWND>(wParam),
                                            reinterpret_cast<const COPYDATASTRUCT*>(lParam), self->m_copyDataContext)
                 : 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

void CHiddenWindow::Stop() {
  if (m_stopping.exchange(true)) return;
  HWND window = m_window.load();
  bool posted = false;
  if (window && IsWindow(window)) posted = PostMessageW(window, WM_CLOSE, 0, 0) != FALSE;
  if (!m_thread) {
    m_window.store(nullptr);
    m_link.reset();
    m_stopping = false;
    return;
  }
  bool ended = false;
  bool ownThread = m_link && m_link->threadId == GetCurrentThreadId();
  if (posted && !ownThread) {
    // The thread ends once its loop sees WM_QUIT; wait for that as long as the slices would.
    WaitForSingleObject(m_thread, 3000);
    DWORD code = STILL_ACTIVE;
    ended = GetExitCodeThread(m_thread, &code) && code != STILL_ACTIVE;
  }
  if (!ended && !ownThread && m_window.load()) {
    TerminateThread(m_thread, static_cast<DWORD>(-1));
    // The thread may still run on; it must not reach this object any more.
    if (m_link) {
      std::lock_guard<std::mutex> guard(m_link->lock);
      m_link->owner = nullptr;
    }
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    // Nor may its code go: the library this code is part of (a plug-in stopping its windows as it
    // is freed) stays loaded, or the thread would run on into unmapped memory.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&CHiddenWindow::ThreadProc), &self);
  }
  if (ownThread && m_link) {
    // Stopped from a callback on the window's own thread: it ends by itself after WM_CLOSE.
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->owner = nullptr;
  }
  CloseHandle(m_thread);
  m_thread = nullptr;
  m_window.store(nullptr);
  m_link.reset();
  m_stopping = false;
}

LRESULT CHiddenWindow::SendCopyData(ULONG_PTR dwData, const void* lpData, DWORD cbData) {
  HWND target = GetTarget();
  if (!target) target = m_target.load();
  return SendCopyData(target, dwData, lpData, cbData);
}

LRESULT CHiddenWindow::SendCopyData(HWND target, ULONG_PTR dwData, const void* lpData, DWORD cbData) {
  if (m_stopping) return 0;
  HWND self = m_window.load();
  // A target that is gone answers 0 all the same; asking first would read its record from the
  // device's window table on every send.
  if (!target || !IsWindow(self)) return 0;
  COPYDATASTRUCT cds{dwData, cbData, const_cast<void*>(lpData)};
  return SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&cds));
}
