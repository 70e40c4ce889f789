// The framework's window object: a window's messages reach its object's message map first and
// its default handling afterwards. An object is bound to its window for as long as both live
// (FromHandlePermanent finds it); a window made elsewhere, a dialog's control say, is taken
// over with SubclassWindow and given back when it is destroyed.
#pragma once

#include <app_framework/cmd_target.h>

#include <win/cstring.h>

class CDataExchange;

class CWnd : public CCmdTarget {
 public:
  HWND m_hWnd = nullptr;

  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object bound to `hwnd`, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);

  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();

  // The message's way through the object: its maps, then DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE with `*result` set when the maps took the message.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The handling a message gets when the maps leave it: the window's own procedure.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // DefWindowProc of the message being handled.
  LRESULT Default();
  // After the window's last message.
  virtual void PostNcDestroy() {}

  // Data exchange between the window's controls and the object's members: FALSE when a
  // control's value could not be taken (the exchange stops there).
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(CDataExchange*) {}

  // Handlers the maps of derived classes name; each leaves the message to Default.
  void OnSize(UINT, int, int) { Default(); }
  void OnActivate(UINT, HWND, BOOL) { Default(); }
  void OnSettingChange(UINT, LPCWSTR) { Default(); }
  void OnPaint() { Default(); }
  void OnDestroy() { Default(); }
  // Asks the window's maps for the state of the popup's items (ON_UPDATE_COMMAND_UI).
  void OnInitMenuPopup(HMENU popup, UINT index, BOOL sysMenu);

  // Window calls on m_hWnd.
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void SetFont(HFONT font, BOOL redraw = TRUE) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
  }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }

  static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  DECLARE_MESSAGE_MAP()

 protected:
  friend class CDialog;
  // The message being handled, and whether its handler left it to the default handling.
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool defaulted;
    const CurrentMessage* outer;
  };
  // Runs WindowProc on one message as the current message; `*defaulted` tells whether the
  // handling left it to DefWindowProc. After the window's last message the object is let go.
  LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* defaulted);
  void Bind(HWND hwnd);
  void Unbind();

  CurrentMessage* m_current = nullptr;
  WNDPROC m_pfnSuper = nullptr;  // the subclassed window's own procedure
  bool m_finalPending = false;
};

