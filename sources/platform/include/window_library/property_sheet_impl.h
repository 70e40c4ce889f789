// Property sheets and pages as C++ objects. The sheet object takes over the sheet window as soon
// as it exists (its map sees WM_INITDIALOG then, with the tabs made and no page yet), and what its
// map leaves goes on to the sheet's own handling: a WM_COMMAND IDOK left alone applies the pages
// and closes the sheet. A page's map gets the sheet's notifications as calls to OnSetActive,
// OnKillActive, OnApply, OnReset, OnQueryCancel and OnHelp, which the page class may define.
#pragma once

#include <window_library/dialog_impl.h>

#include <win/property_sheet.h>

#include <string>
#include <vector>

class CPropertySheetWindow : public CWindow {
 public:
  CPropertySheetWindow(HWND hWnd = nullptr) noexcept : CWindow(hWnd) {}

  HWND GetTabControl() const { return ::PropSheet_GetTabControl(m_hWnd); }
  HWND GetActivePage() const { return ::PropSheet_GetCurrentPageHwnd(m_hWnd); }
  int GetActiveIndex() const { return TabCtrl_GetCurSel(GetTabControl()); }
  BOOL SetActivePage(int index) { return ::PropSheet_SetCurSel(m_hWnd, nullptr, index); }
  BOOL SetActivePage(HPROPSHEETPAGE page) { return ::PropSheet_SetCurSel(m_hWnd, page, 0); }
  void PressButton(int button) { SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0); }
  BOOL Apply() { return static_cast<BOOL>(SendMessage(PSM_APPLY, 0, 0)); }
  void SetModified(HWND page, BOOL changed = TRUE) {
    SendMessage(changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(page), 0);
  }
};

class CPropertyPageWindow : public CWindow {
 public:
  CPropertyPageWindow(HWND hWnd = nullptr) noexcept : CWindow(hWnd) {}

  CPropertySheetWindow GetPropertySheet() const { return CPropertySheetWindow(GetParent()); }
  void SetModified(BOOL changed = TRUE) { GetPropertySheet().SetModified(m_hWnd, changed); }
};

template <class T, class TBase = CPropertySheetWindow>
class CPropertySheetImpl : public CWindowImplBaseT<TBase> {
 public:
  PROPSHEETHEADERW m_psh{};

  explicit CPropertySheetImpl(LPCWSTR title = nullptr, UINT startPage = 0, HWND parent = nullptr) {
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_USECALLBACK;
    m_psh.hwndParent = parent;
    m_psh.hInstance = CLibraryModule::GetResourceInstance();
    m_psh.nStartPage = startPage;
    m_psh.pfnCallback = &PropSheetCallback;
    if (title) SetTitle(title);
  }
  ~CPropertySheetImpl() override {
    for (HPROPSHEETPAGE page : m_pages) ::DestroyPropertySheetPage(page);  // never shown
  }
  CPropertySheetImpl(const CPropertySheetImpl&) = delete;
  CPropertySheetImpl& operator=(const CPropertySheetImpl&) = delete;

  BOOL AddPage(HPROPSHEETPAGE page) {
    if (!page) return FALSE;
    m_pages.push_back(page);
    return TRUE;
  }
  BOOL AddPage(LPCPROPSHEETPAGEW page) { return AddPage(::CreatePropertySheetPageW(page)); }
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }

  void SetTitle(LPCWSTR title) {
    m_title = title ? title : u"";
    m_psh.pszCaption = m_title.c_str();
    if (this->m_hWnd) ::SetWindowTextW(this->m_hWnd, m_psh.pszCaption);
  }
  // The page in front: chosen now when the sheet runs, else the page it opens on.
  BOOL SetActivePage(int index) {
    if (this->m_hWnd) return TBase::SetActivePage(index);
    if (index < 0) return FALSE;
    m_psh.nStartPage = static_cast<UINT>(index);
    return TRUE;
  }
  int GetActiveIndex() const {
    return this->m_hWnd ? TBase::GetActiveIndex() : static_cast<int>(m_psh.nStartPage);
  }

  // Runs the sheet: 1 after OK, 0 after Cancel, -1 when it could not be made. The pages added
  // so far belong to that run.
  INT_PTR DoModal(HWND parent = ::GetActiveWindow()) {
    if (this->m_hWnd || m_pages.empty()) return -1;
    if (parent) m_psh.hwndParent = parent;
    std::vector<HPROPSHEETPAGE> pages;
    pages.swap(m_pages);
    m_psh.nPages = static_cast<UINT>(pages.size());
    m_psh.phpage = pages.data();
    window_library::SetPendingObject(static_cast<CWindowImplBaseT<TBase>*>(this), window_library::PendingKind::Sheet);
    const INT_PTR result = ::PropertySheetW(&m_psh);
    window_library::TakePendingObject(window_library::PendingKind::Sheet);
    m_psh.phpage = nullptr;
    return result;
  }

  static int CALLBACK PropSheetCallback(HWND hWnd, UINT message, LPARAM) {
    if (message != PSCB_INITIALIZED) return 0;
    auto* self = static_cast<CWindowImplBaseT<TBase>*>(window_library::TakePendingObject(window_library::PendingKind::Sheet));
    if (!self || !self->SubclassWindow(hWnd)) return 0;
    LRESULT ignored = 0;
    self->ProcessWindowMessage(hWnd, WM_INITDIALOG, 0, 0, ignored, 0);
    return 0;
  }

 private:
  std::u16string m_title;
  std::vector<HPROPSHEETPAGE> m_pages;
};

template <class T, class TBase = CPropertyPageWindow>
class CPropertyPageImpl : public CDialogImplBaseT<TBase> {
 public:
  PROPSHEETPAGEW m_psp{};

  explicit CPropertyPageImpl(LPCWSTR title = nullptr) {
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.hInstance = CLibraryModule::GetResourceInstance();
    m_psp.pszTemplate = MAKEINTRESOURCEW(T::IDD);
    m_psp.pfnDlgProc = &T::DialogProc;
    m_psp.pfnCallback = &PropPageCallback;
    // The page's object, as its dialog procedure finds it on WM_INITDIALOG.
    m_psp.lParam = reinterpret_cast<LPARAM>(static_cast<CDialogImplBaseT<TBase>*>(this));
    if (title) SetTitle(title);
  }
  CPropertyPageImpl(const CPropertyPageImpl&) = delete;
  CPropertyPageImpl& operator=(const CPropertyPageImpl&) = delete;

  operator PROPSHEETPAGEW*() { return &m_psp; }
  HPROPSHEETPAGE Create() { return ::CreatePropertySheetPageW(&m_psp); }

  // The tab's title instead of the template's caption: a text, or a string resource.
  void SetTitle(LPCWSTR title) {
    m_title = title ? title : u"";
    m_psp.pszTitle = m_title.c_str();
    m_psp.dwFlags |= PSP_USETITLE;
  }
  void SetTitle(UINT stringId) {
    m_psp.pszTitle = MAKEINTRESOURCEW(stringId);
    m_psp.dwFlags |= PSP_USETITLE;
  }

  // What a page answers unless its class says otherwise.
  int OnSetActive() { return 0; }
  BOOL OnKillActive() { return FALSE; }  // FALSE: the page may be left
  int OnApply() { return PSNRET_NOERROR; }
  void OnReset() {}
  BOOL OnQueryCancel() { return TRUE; }  // TRUE: the sheet may be cancelled
  void OnHelp() {}

  BEGIN_MSG_MAP(CPropertyPageImpl)
    MESSAGE_HANDLER(WM_NOTIFY, OnSheetNotify)
  END_MSG_MAP()

  LRESULT OnSheetNotify(UINT, WPARAM, LPARAM lParam, BOOL& bHandled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || header->hwndFrom != ::GetParent(this->m_hWnd)) {
      bHandled = FALSE;
      return 0;
    }
    T* self = static_cast<T*>(this);
    switch (header->code) {
      case PSN_SETACTIVE: return self->OnSetActive();
      case PSN_KILLACTIVE: return self->OnKillActive();
      case PSN_APPLY: return self->OnApply();
      case PSN_RESET: self->OnReset(); return 0;
      case PSN_QUERYCANCEL: return self->OnQueryCancel() ? FALSE : TRUE;
      case PSN_HELP: self->OnHelp(); return 0;
      default: bHandled = FALSE; return 0;
    }
  }

 private:
  static UINT CALLBACK PropPageCallback(HWND, UINT, PROPSHEETPAGEW*) { return 1; }

  std::u16string m_title;
};
