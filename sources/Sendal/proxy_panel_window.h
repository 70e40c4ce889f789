// The panel window of the weather program: an empty child window of the panel host that keeps
// the weather program running in its panel mode ("DozePanel"), hands it two of the host's
// messages and closes it when the panel goes. It draws nothing itself.
#pragma once

#include "singleton.h"

#include <window_library.h>

#include <atomic>

class CProxyPanelWnd : public CWindowImpl<CProxyPanelWnd>, public CSingleton<CProxyPanelWnd> {
 public:
  CProxyPanelWnd() = default;
  ~CProxyPanelWnd() override;

  BEGIN_MSG_MAP(CProxyPanelWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_SIZE, OnIgnored)
    MESSAGE_HANDLER(kIdleNotice, OnIgnored)
    MESSAGE_HANDLER(kPanelShown, OnPanelShown)
    MESSAGE_HANDLER(kPanelScreenChanged, OnPanelShown)
    MESSAGE_HANDLER(kPanelHidden, OnForwarded)
    MESSAGE_HANDLER(kPanelClosing, OnForwarded)
  END_MSG_MAP()

  // Makes sure the weather program runs and shows itself for the panel.
  void ConnectMainProgram();
  // Closes the weather program, whoever started it.
  void Disconnect();

 private:
  static constexpr UINT kPanelShown = 6024;
  static constexpr UINT kPanelHidden = 6025;
  static constexpr UINT kPanelScreenChanged = 6026;
  static constexpr UINT kPanelClosing = 6027;
  static constexpr UINT kIdleNotice = 8030;

  LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
  LRESULT OnIgnored(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
  LRESULT OnPanelShown(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnForwarded(UINT message, WPARAM wParam, LPARAM lParam, BOOL&);

  LRESULT SendPanelCommand();
  void ForwardToMainWindow(UINT message, WPARAM wParam, LPARAM lParam);
  void FitToScreen();
  static DWORD WINAPI ThreadProc(LPVOID self);

  HANDLE m_readyEvent = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
  // Written by the window's thread and the worker, each under the named mutex; read without it.
  std::atomic<HWND> m_mainWindow{nullptr};
};

// The folder of the weather program (its AppPath value) with a trailing '\', or empty.
CString GetInstallPath();
