// An invisible window with a thread and a message loop of its own, so that other processes can
// reach an object by window messages (WM_COPYDATA above all) while its owner does something
// else. Callbacks are set by the owner before Create and run on the window's thread.
//
// The service's windows, the client proxies' reply windows and the component loader's
// transport all run on this one mechanism: a subclass or owner picks the class name, sets the
// callbacks and, where the target is found anew for every send, overrides GetTarget.
#pragma once

#include <win/cstring.h>
#include <win/window.h>

#include <atomic>
#include <memory>

class CHiddenWindow {
 public:
  typedef LRESULT (*CopyDataCallback)(HWND sender, const COPYDATASTRUCT* data, void* context);
  typedef void (*MessageCallback)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, void* context);

  CHiddenWindow();
  virtual ~CHiddenWindow();
  CHiddenWindow(const CHiddenWindow&) = delete;
  CHiddenWindow& operator=(const CHiddenWindow&) = delete;

  // The window to send to when no target is named; 0 means the last sender (m_target).
  virtual HWND GetTarget();

  // 1 when the window exists and its thread runs. Without a name the class is "QorTransport"
  // followed by a new GUID. A running window is stopped first.
  BOOL Create(LPCWSTR className = nullptr);
  // Closes the window and ends its thread.
  void Stop();

  // Sends WM_COPYDATA (wParam = this window) to GetTarget(), or to the last sender when that
  // is 0, and returns the answer; 0 when stopping or when either window is gone.
  LRESULT SendCopyData(ULONG_PTR dwData, const void* lpData, DWORD cbData);
  // The same to the window the caller names for this one send. Owners that send from several
  // threads use this: the shared target can change between setting it and sending.
  LRESULT SendCopyData(HWND target, ULONG_PTR dwData, const void* lpData, DWORD cbData);

  void SetCopyDataCallback(CopyDataCallback callback, void* context) {
    m_copyDataCallback = callback;
    m_copyDataContext = context;
  }
  void SetMessageCallback(MessageCallback callback, void* context) {
    m_messageCallback = callback;
    m_messageContext = context;
  }
  void SetTarget(HWND target) { m_target.store(target); }
  HWND GetLastSender() const { return m_target.load(); }
  HWND GetWindowHandle() const { return m_window.load(); }
  LPCWSTR GetWindowClassName() const { return m_className; }

 private:
  struct ThreadLink;
  static DWORD WINAPI ThreadProc(LPVOID parameter);
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  CString m_className;
  HANDLE m_thread;
  std::atomic<HWND> m_window;
  std::atomic<HWND> m_target;
  HANDLE m_readyEvent;
  CopyDataCallback m_copyDataCallback;
  void* m_copyDataContext;
  MessageCallback m_messageCallback;
  void* m_messageContext;
  std::atomic<bool> m_stopping;

 private:
  std::shared_ptr<ThreadLink> m_link;
};
