// Window objects: bound to their windows by a window property; a subclassed window's messages
// reach its object first, and the window is given back its procedure after its last message.
#include <app_framework/dialog.h>
#include <app_framework/wnd.h>

#include <vector>

namespace {

// The name of the window property that holds the object pointer, the one link from a window to its
// object.
constexpr const char16_t* kObjectProperty = u"QorAppFrameworkObject";

}  // namespace

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd() {
  if (!m_hWnd) return;
  // The window's old procedure is put back only while this object is still the one bound, so
  // another object's binding keeps its chain.
  if (m_pfnSuper && FromHandlePermanent(m_hWnd) == this)
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  Unbind();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  // A null handle gives null without a property lookup.
  return hwnd ? static_cast<CWnd*>(::GetPropW(hwnd, kObjectProperty)) : nullptr;
}

void CWnd::Bind(HWND hwnd) {
  m_hWnd = hwnd;
  ::SetPropW(hwnd, kObjectProperty, this);
}

void CWnd::Unbind() {
  // The property is removed only if it still names this object, so unbinding a stale object leaves
  // another binding alone.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) ::RemovePropW(m_hWnd, kObjectProperty);
  m_hWnd = nullptr;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Fails when this object already has a window, when the handle is not a window, or when the
  // window already has an object.
  if (m_hWnd || !::IsWindow(hwnd) || FromHandlePermanent(hwnd)) return FALSE;
  Bind(hwnd);
  // The old procedure is kept so that DefWindowProc passes unhandled messages on to it.
  m_pfnSuper = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

HWND CWnd::UnsubclassWindow() {
  if (!m_pfnSuper || !m_hWnd) return nullptr;
  HWND hwnd = m_hWnd;
  ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  Unbind();
  return hwnd;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = FromHandlePermanent(hwnd);
  if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  bool defaulted = false;
  return self->Dispatch(hwnd, message, wParam, lParam, &defaulted);
}

LRESULT CWnd::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* defaulted) {
  // Each dispatch links its own CurrentMessage to the outer one, so a message sent while another
  // is being handled gets its own defaulted flag, and Default acts on the innermost message.
  CurrentMessage current{message, wParam, lParam, false, m_current};
  struct Restore {
    CWnd* self;
    const CurrentMessage* outer;
    // Restore's destructor pops the message even when WindowProc throws.
    ~Restore() { self->m_current = const_cast<CurrentMessage*>(outer); }
  };
  LRESULT result = 0;
  {
    m_current = &current;
    Restore restore{this, current.outer};
    result = WindowProc(message, wParam, lParam);
  }
  *defaulted = current.defaulted;
  // WM_NCDESTROY only marks the end. The unbinding waits until the outermost dispatch returns
  // (m_current null), so outer handlers still running keep their binding.
  if (message == WM_NCDESTROY) m_finalPending = true;
  if (m_finalPending && !m_current) {
    m_finalPending = false;
    // The window gets its procedure back and loses its binding before PostNcDestroy, which may
    // delete the object, so nothing touches the object after that call.
    if (m_pfnSuper) ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    Unbind();
    PostNcDestroy();  // may delete the object
  }
  return result;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // Anything not taken goes to DefWindowProc, which also marks the message as defaulted.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // A command taken by the map answers 0. An untaken one falls through to the plain message
  // entries.
  if (message == WM_COMMAND && OnCommand(wParam, lParam)) {
    *result = 0;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    LRESULT answer = 0;
    if (OnNotify(wParam, lParam, &answer)) {
      *result = answer;
      return TRUE;
    }
  }
  const AFX_MSGMAP_ENTRY* entry = FindEntry(AfxEntryKind::Message, message, 0, 0);
  if (!entry) return FALSE;
  *result = entry->call(this, message, wParam, lParam, nullptr);
  return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  int code = HIWORD(wParam);
  // TranslateAcceleratorW sends code 1 with lParam 0, so an accelerator reaches the same code-0
  // ON_COMMAND entry as its menu item.
  if (code == 1 && lParam == 0) code = 0;  // an accelerator's command is a menu item's
  return OnCmdMsg(LOWORD(wParam), code, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return FALSE;
  const AFX_MSGMAP_ENTRY* entry =
      FindEntry(AfxEntryKind::Notify, WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
  if (!entry) return FALSE;
  *result = 0;
  entry->call(this, WM_NOTIFY, 0, lParam, result);
  return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The mark makes the dialog procedure return FALSE, so the dialog manager does its own handling.
  if (m_current && m_current->message == message) m_current->defaulted = true;
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  // Outside any dispatch there is no message to default, so it gives 0.
  return m_current ? DefWindowProc(m_current->message, m_current->wParam, m_current->lParam) : 0;
}

void CWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
  // The system menu's items are not updated.
  if (!sysMenu) CCmdUI::UpdatePopup(popup, this);
  Default();
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  // Without a window, it gives FALSE and exchanges nothing.
  if (!m_hWnd) return FALSE;
  CDataExchange exchange(this, saveAndValidate);
  try {
    DoDataExchange(&exchange);
  } catch (const CDataExchange::Failure&) {
    return FALSE;
  }
  return TRUE;
}

void CWnd::GetWindowText(CString& text) const {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  // One more than the length for the terminator, so an empty title reads as an empty string.
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
  text = buffer.data();
}
