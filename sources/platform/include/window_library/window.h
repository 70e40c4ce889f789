// CWindow: a window handle with the calls made on it as members. It owns nothing: copying it
// copies the handle, and the window outlives the object.
#pragma once

#include <window_library/dialog_init.h>
#include <window_library/module.h>

#include <windows.h>

#include <win/cstring.h>
#include <win/dialogs.h>
#include <win/painting.h>
#include <win/window_rects.h>

// Wraps one HWND in `m_hWnd`, and nearly every member forwards to the Win32 call of the same name
// with that handle as its window. The implicit conversions from and to HWND let a CWindow stand
// wherever a handle is expected. Only the constructor, `operator=`, `Attach`, `Detach`, `Create`
// and a successful `DestroyWindow` change the handle. Style edits share the private `Modify`, and
// `ExecuteDlgInit` passes the handle on to the dialog-initialisation code.
class CWindow {
 public:
  // Null while no window is held; the window_impl templates set and clear it directly as they bind
  // and release windows.
  HWND m_hWnd = nullptr;

  CWindow(HWND hWnd = nullptr) noexcept : m_hWnd(hWnd) {}
  CWindow& operator=(HWND hWnd) noexcept {
    m_hWnd = hWnd;
    return *this;
  }
  operator HWND() const noexcept { return m_hWnd; }

  // Replaces the handle without doing anything to the window held before.
  void Attach(HWND hWnd) noexcept { m_hWnd = hWnd; }
  HWND Detach() noexcept {
    HWND hWnd = m_hWnd;
    m_hWnd = nullptr;
    return hWnd;
  }

  // The rectangle becomes position and size: {10, 20, 110, 70} gives x 10, y 20, width 100, height
  // 50. `id` goes in the menu slot, which child windows take as their control id. `m_hWnd` takes
  // the result even when it is null.
  HWND Create(LPCWSTR className, HWND parent, const RECT& rect, LPCWSTR name = nullptr, DWORD style = 0,
              DWORD exStyle = 0, UINT id = 0, LPVOID param = nullptr) {
    m_hWnd = ::CreateWindowExW(exStyle, className, name, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                               nullptr, param);
    return m_hWnd;
  }
  BOOL DestroyWindow() {
    // On failure the handle is kept, so the caller can still inspect the window.
    if (!::DestroyWindow(m_hWnd)) return FALSE;
    m_hWnd = nullptr;
    return TRUE;
  }

  BOOL IsWindow() const { return ::IsWindow(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }

  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)); }
  // Takes `remove` off the style and adds `add`; FALSE when nothing changed.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0) { return Modify(GWL_STYLE, remove, add, swpFlags); }
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0) { return Modify(GWL_EXSTYLE, remove, add, swpFlags); }
  LONG GetWindowLong(int index) const { return ::GetWindowLongW(m_hWnd, index); }
  LONG SetWindowLong(int index, LONG value) { return ::SetWindowLongW(m_hWnd, index, value); }
  LONG_PTR GetWindowLongPtr(int index) const { return ::GetWindowLongPtrW(m_hWnd, index); }
  LONG_PTR SetWindowLongPtr(int index, LONG_PTR value) { return ::SetWindowLongPtrW(m_hWnd, index, value); }

  BOOL SetWindowText(LPCWSTR text) { return ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(LPWSTR buffer, int maxCount) const { return ::GetWindowTextW(m_hWnd, buffer, maxCount); }
  // Sizes the buffer to the measured length and allows one more character for the terminator
  // (length 5 asks for 6). `ReleaseBuffer` trims the string to what was actually copied, and the
  // result is TRUE only when that count matches the measured length.
  BOOL GetWindowText(CString& text) const {
    const int length = ::GetWindowTextLengthW(m_hWnd);
    const int got = ::GetWindowTextW(m_hWnd, text.GetBufferSetLength(length), length + 1);
    text.ReleaseBuffer(got);
    return got == length;
  }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

  BOOL GetWindowRect(LPRECT rect) const { return ::GetWindowRect(m_hWnd, rect); }
  BOOL GetClientRect(LPRECT rect) const { return ::GetClientRect(m_hWnd, rect); }
  BOOL ClientToScreen(LPPOINT point) const { return ::ClientToScreen(m_hWnd, point); }
  BOOL ScreenToClient(LPPOINT point) const { return ::ScreenToClient(m_hWnd, point); }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  // `rect` must not be null; its right and bottom are turned into width and height as in `Create`.
  BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, width, height, flags);
  }

  BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  BOOL InvalidateRect(const RECT* rect, BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, rect, erase); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }

  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND GetWindow(UINT relation) const { return ::GetWindow(m_hWnd, relation); }
  // Climbs while the window has WS_CHILD. For a button in a child dialog inside a frame, the
  // button gives the dialog, the dialog gives the frame, and the frame stops the walk. A window
  // that is not a child returns itself.
  HWND GetTopLevelParent() const {
    HWND top = m_hWnd;
    for (HWND up = top; up && (::GetWindowLongW(up, GWL_STYLE) & WS_CHILD); up = ::GetParent(up)) top = ::GetParent(up);
    return top;
  }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }

  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  BOOL SetDlgItemText(int id, LPCWSTR text) { return ::SetDlgItemTextW(m_hWnd, id, text); }
  UINT GetDlgItemText(int id, LPWSTR buffer, int maxCount) const {
    return ::GetDlgItemTextW(m_hWnd, id, buffer, maxCount);
  }
  // `isSigned` decides how the bits are shown: 0xFFFFFFFF appears as -1 when signed and as
  // 4294967295 when not.
  BOOL SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { return ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
  // The call returns 0 on failure too, so pass `translated` to tell a bad entry from a real zero.
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
  }
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendDlgItemMessageW(m_hWnd, id, message, wParam, lParam);
  }
  BOOL CheckDlgButton(int id, UINT check) { return ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  BOOL CheckRadioButton(int firstId, int lastId, int checkId) {
    return ::CheckRadioButton(m_hWnd, firstId, lastId, checkId);
  }
  HWND GetNextDlgTabItem(HWND control, BOOL previous = FALSE) const {
    return ::GetNextDlgTabItem(m_hWnd, control, previous);
  }
  BOOL MapDialogRect(LPRECT rect) const { return ::MapDialogRect(m_hWnd, rect); }
  // Fills the dialog's combo and list boxes from its initialisation data, if it has any.
  BOOL ExecuteDlgInit(int dialogId) {
    return window_library::ExecuteDialogInit(m_hWnd, CLibraryModule::GetResourceInstance(), dialogId);
  }

  // The redraw flag travels in the low word of lParam.
  void SetFont(HFONT font, BOOL redraw = TRUE) {
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
  }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }

  // With a null `proc` the timer posts WM_TIMER to this window.
  UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapseMs, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

 private:
  // New bits are (old & ~remove) | add: old 0x3, remove 0x1, add 0x4 gives 0x6. The window
  // position is touched only when `swpFlags` is nonzero, and it never moves, resizes, reorders or
  // activates, so only the flags the caller adds (a frame change, say) take effect.
  BOOL Modify(int index, DWORD remove, DWORD add, UINT swpFlags) {
    const DWORD old = static_cast<DWORD>(::GetWindowLongW(m_hWnd, index));
    const DWORD changed = (old & ~remove) | add;
    if (changed == old) return FALSE;
    ::SetWindowLongW(m_hWnd, index, static_cast<LONG>(changed));
    if (swpFlags) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
  }
};
