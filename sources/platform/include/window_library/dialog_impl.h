// Dialogs whose messages go to a C++ object's message map. The class names its template with
// `enum { IDD = <resource id> };`; the map's answer becomes the dialog procedure's result as
// the dialog manager expects it (DWLP_MSGRESULT, or the return value for the messages that
// answer directly).
#pragma once

#include <window_library/module.h>
#include <window_library/window_impl.h>

#include <win/property_sheet.h>

template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
 public:
  virtual ~CDialogImplBaseT() {
    if (this->m_hWnd && window_library::BoundObject(this->m_hWnd) == this) window_library::UnbindObject(this->m_hWnd);
  }
  virtual DLGPROC GetDialogProc() { return DialogProc; }
  virtual void OnFinalMessage(HWND) {}

  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CDialogImplBaseT*>(window_library::BoundObject(hWnd));
    if (!self) {
      self = static_cast<CDialogImplBaseT*>(window_library::TakePendingObject(window_library::PendingKind::Dialog));
      // A property page's object rides in its page record.
      if (!self && uMsg == WM_INITDIALOG && lParam)
        self = reinterpret_cast<CDialogImplBaseT*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
      if (!self) return FALSE;
      self->m_hWnd = hWnd;
      window_library::BindObject(hWnd, self);
    }
    LRESULT result = 0;
    BOOL handled = FALSE;
    if (self->RunMessage(hWnd, uMsg, wParam, lParam, result, handled, [](LRESULT&) {})) {
      window_library::UnbindObject(hWnd);
      self->m_hWnd = nullptr;
      self->OnFinalMessage(hWnd);  // may delete the object
      return handled ? TRUE : FALSE;
    }
    if (!handled) return FALSE;
    if (window_library::DialogAnswersDirectly(uMsg)) return static_cast<INT_PTR>(result);
    ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, result);
    return TRUE;
  }
};

template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
 public:
  // Runs the dialog modally over `parent`; its EndDialog code, or -1 when it could not be made.
  INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM initParam = 0) {
    if (this->m_hWnd) return -1;
    window_library::SetPendingObject(static_cast<CDialogImplBaseT<TBase>*>(this), window_library::PendingKind::Dialog);
    const INT_PTR result = ::DialogBoxParamW(CLibraryModule::GetResourceInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                             T::DialogProc, initParam);
    window_library::TakePendingObject(window_library::PendingKind::Dialog);
    return result;
  }
  // Makes the dialog without running it (it shows when its template says so).
  HWND Create(HWND parent, LPARAM initParam = 0) {
    if (this->m_hWnd) return nullptr;
    window_library::SetPendingObject(static_cast<CDialogImplBaseT<TBase>*>(this), window_library::PendingKind::Dialog);
    HWND made = ::CreateDialogParamW(CLibraryModule::GetResourceInstance(), MAKEINTRESOURCEW(T::IDD), parent,
                                     T::DialogProc, initParam);
    window_library::TakePendingObject(window_library::PendingKind::Dialog);
    return made;
  }
  BOOL EndDialog(int result) { return ::EndDialog(this->m_hWnd, result); }
};
