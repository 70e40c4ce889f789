// Windows whose messages go to a C++ object's message map: CWindowImpl for windows made by the
// object (or subclassed by it), and CWindowGuard, the form a window object is created in when it
// lives on the heap and must neither let an exception out of its window procedure nor outlive
// its window.
#pragma once

#include <window_library/binding.h>
#include <window_library/message_map.h>
#include <window_library/window.h>

#include <string>

template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
 public:
  static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_dwStyle : style; }
  static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_dwExStyle : exStyle; }
};
typedef CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CControlWinTraits;
typedef CWinTraits<WS_OVERLAPPED | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0> CFrameWinTraits;

// A window class registered for the objects of one C++ class.
struct CWndClassInfo {
  LPCWSTR name;  // null: a name made from the class's window procedure
  UINT style;
  HBRUSH background;
  std::u16string madeName;
  LPCWSTR Register(WNDPROC proc);
};

// In the class of a window object: the window class it registers.
#define DECLARE_WND_CLASS(WndClassName) DECLARE_WND_CLASS_EX(WndClassName, 0, COLOR_WINDOW)
#define DECLARE_WND_CLASS_EX(WndClassName, classStyle, backgroundColour)                                   \
  static CWndClassInfo& GetWndClassInfo() {                                                                \
    static CWndClassInfo info{WndClassName, classStyle,                                                    \
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>((backgroundColour) + 1)), {}}; \
    return info;                                                                                           \
  }

template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
 public:
  // The message being handled, while a handler runs.
  const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

 protected:
  // Runs the map on one message, which is the current message meanwhile, and `fallback` on the
  // result when the map leaves it. True when the window's last message has come and this is the
  // outermost message: the caller then lets the object go.
  template <class Fallback>
  bool RunMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& result, BOOL& handled,
                  Fallback fallback) {
    MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
    const MSG* outer = m_pCurrentMsg;
    m_pCurrentMsg = &msg;
    handled = this->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, result, 0);
    if (!handled) fallback(result);
    m_pCurrentMsg = outer;
    if (uMsg == WM_NCDESTROY) m_finalPending = true;
    if (!m_finalPending || outer) return false;
    m_finalPending = false;
    return true;
  }

  const MSG* m_pCurrentMsg = nullptr;

 private:
  bool m_finalPending = false;  // WM_NCDESTROY came while an outer message was being handled
};

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
 public:
  WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

  virtual ~CWindowImplBaseT() { Release(); }
  virtual WNDPROC GetWindowProc() { return WindowProc; }
  // After the window's last message; the object may delete itself here.
  virtual void OnFinalMessage(HWND) {}

  static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
  static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

  // The handling a message gets when the map leaves it: the window's previous procedure.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, message, wParam, lParam);
  }
  LRESULT DefWindowProc() {
    const MSG* msg = this->m_pCurrentMsg;
    return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
  }

  // Takes over a window made elsewhere (a dialog's control, say): its messages reach this
  // object's map first, then its own procedure.
  BOOL SubclassWindow(HWND hWnd) {
    if (this->m_hWnd || !::IsWindow(hWnd) || window_library::BoundObject(hWnd)) return FALSE;
    window_library::BindObject(hWnd, this);
    this->m_hWnd = hWnd;
    m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
    m_subclassed = true;
    return TRUE;
  }
  // Gives the window back its own procedure; null when this object did not subclass one.
  HWND UnsubclassWindow() {
    if (!m_subclassed || !this->m_hWnd) return nullptr;
    HWND hWnd = this->m_hWnd;
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    window_library::UnbindObject(hWnd);
    m_pfnSuperWindowProc = ::DefWindowProcW;
    m_subclassed = false;
    this->m_hWnd = nullptr;
    return hWnd;
  }

  static LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CWindowImplBaseT*>(window_library::BoundObject(hWnd));
    if (!self) {
      self = static_cast<CWindowImplBaseT*>(window_library::TakePendingObject(window_library::PendingKind::Window));
      if (!self) return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
      self->m_hWnd = hWnd;
      window_library::BindObject(hWnd, self);
    }
    LRESULT result = 0;
    BOOL handled = FALSE;
    const bool last = self->RunMessage(hWnd, uMsg, wParam, lParam, result, handled,
                                       [&](LRESULT& answer) { answer = self->DefWindowProc(uMsg, wParam, lParam); });
    if (last) self->Finish(hWnd);  // may delete the object
    return result;
  }

 protected:
  HWND CreateImpl(LPCWSTR className, HWND parent, const RECT* rect, LPCWSTR name, DWORD style, DWORD exStyle,
                  HMENU menu, LPVOID param) {
    if (this->m_hWnd || !className) return nullptr;
    window_library::SetPendingObject(this, window_library::PendingKind::Window);
    HWND made = ::CreateWindowExW(exStyle, className, name, style, rect ? rect->left : CW_USEDEFAULT,
                                  rect ? rect->top : CW_USEDEFAULT, rect ? rect->right - rect->left : CW_USEDEFAULT,
                                  rect ? rect->bottom - rect->top : CW_USEDEFAULT, parent, menu,
                                  nullptr, param);
    window_library::TakePendingObject(window_library::PendingKind::Window);  // still waiting when the making failed
    return made;
  }

 private:
  void Finish(HWND hWnd) {
    if (m_subclassed) ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
    window_library::UnbindObject(hWnd);
    m_subclassed = false;
    m_pfnSuperWindowProc = ::DefWindowProcW;
    this->m_hWnd = nullptr;
    OnFinalMessage(hWnd);
  }
  // An object going while its window stays: the window forgets it.
  void Release() {
    if (!this->m_hWnd) return;
    if (window_library::BoundObject(this->m_hWnd) == this) {
      if (m_subclassed)
        ::SetWindowLongPtrW(this->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
      window_library::UnbindObject(this->m_hWnd);
    }
    this->m_hWnd = nullptr;
  }

  bool m_subclassed = false;
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
 public:
  DECLARE_WND_CLASS(nullptr)

  // Registers the class on first use and makes the window; null on failure. No rectangle: the
  // default place and size.
  HWND Create(HWND hWndParent, const RECT* rect = nullptr, LPCWSTR windowName = nullptr, DWORD style = 0,
              DWORD exStyle = 0, UINT_PTR menuOrId = 0, LPVOID createParam = nullptr) {
    LPCWSTR className = T::GetWndClassInfo().Register(&CWindowImplBaseT<TBase, TWinTraits>::WindowProc);
    return this->CreateImpl(className, hWndParent, rect, windowName, T::GetWndStyle(style),
                            T::GetWndExStyle(exStyle), reinterpret_cast<HMENU>(menuOrId), createParam);
  }
};

// A window object made with new: exceptions from its message map end there (the message
// counts as handled, with result 0), and the object deletes itself after its window's last
// message.
template <class T>
class CWindowGuard : public T {
 public:
  using T::T;

  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                            DWORD dwMsgMapID = 0) override {
    try {
      return T::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);
    } catch (...) {
      lResult = 0;
      return TRUE;
    }
  }
  void OnFinalMessage(HWND hWnd) override {
    T::OnFinalMessage(hWnd);
    delete this;
  }
};
