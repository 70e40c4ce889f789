// Property sheets and pages: the pages' records handed to the platform's sheet, the sheet's
// object bound to its window when the sheet calls back, and the sheet's notifications turned
// into the pages' calls.
#include <app_framework/app.h>
#include <app_framework/property_sheet.h>

#include <window_library/binding.h>

// ---- page ------------------------------------------------------------------------------------

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId) {
  m_psp.dwSize = sizeof m_psp;
  m_psp.dwFlags = PSP_DEFAULT;
  m_psp.hInstance = AfxGetResourceHandle();
  m_psp.pszTemplate = MAKEINTRESOURCEW(templateId);
  // Pages run through the same dialog procedure as dialogs, which finds the object in lParam.
  m_psp.pfnDlgProc = &CDialog::DialogProc;
  // The page's object, as the dialog procedure finds it on WM_INITDIALOG.
  m_psp.lParam = reinterpret_cast<LPARAM>(static_cast<CWnd*>(this));
  if (captionId) {
    // The caption starts as a resource id. SetTitle can later replace it with text held in
    // m_title.
    m_psp.pszTitle = MAKEINTRESOURCEW(captionId);
    m_psp.dwFlags |= PSP_USETITLE;
  }
}

void CPropertyPage::SetTitle(LPCWSTR title) {
  m_title = title ? title : u"";
  // The record points into m_title, so it holds good while the page lives and until the next
  // SetTitle.
  m_psp.pszTitle = m_title.c_str();
  m_psp.dwFlags |= PSP_USETITLE;
}

BOOL CPropertyPage::OnSetActive() {
  // The first activation skips loading because OnInitDialog has already filled the controls. Each
  // later activation refills them from the members.
  if (m_firstSetActive) m_firstSetActive = false;
  else UpdateData(FALSE);
  return TRUE;
}

// Leaving the page saves and validates it, and a failure keeps the page shown.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // Only notifications whose sender is the parent, the sheet, are sheet notifications. Any others
  // take the dialog path.
  if (message != WM_NOTIFY || !header || header->hwndFrom != GetParent())
    return CDialog::OnWndMsg(message, wParam, lParam, result);
  switch (header->code) {
    // Returning -1 refuses the activation.
    case PSN_SETACTIVE: *result = OnSetActive() ? 0 : -1; return TRUE;
    // For PSN_KILLACTIVE, TRUE keeps the page, so a failed OnKillActive is answered TRUE.
    case PSN_KILLACTIVE: *result = OnKillActive() ? FALSE : TRUE; return TRUE;
    // A refused apply keeps the sheet open on this page.
    case PSN_APPLY: *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; return TRUE;
    case PSN_RESET: OnReset(); *result = 0; return TRUE;
    // For PSN_QUERYCANCEL, TRUE stops the cancel.
    case PSN_QUERYCANCEL: *result = OnQueryCancel() ? FALSE : TRUE; return TRUE;
    default: return CDialog::OnWndMsg(message, wParam, lParam, result);
  }
}

// ---- sheet -----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage) {
  m_psh.dwSize = sizeof m_psh;
  m_psh.dwFlags = PSH_USECALLBACK;
  m_psh.hwndParent = parent ? parent->m_hWnd : nullptr;
  m_psh.hInstance = AfxGetResourceHandle();
  m_psh.nStartPage = selectPage;
  // The callback binds this object to the sheet's window when the sheet reports PSCB_INITIALIZED.
  m_psh.pfnCallback = &SheetCallback;
  SetTitle(caption);
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (page) m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (int i = 0; i < GetPageCount(); ++i)
    if (m_pages[static_cast<size_t>(i)] == page) return i;
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

int CPropertySheet::GetActiveIndex() const {
  // Before the sheet exists, the active page is the start page. After that, it is the tab
  // control's selection.
  if (!m_hWnd) return static_cast<int>(m_psh.nStartPage);
  return static_cast<int>(TabCtrl_GetCurSel(GetTabControl()));
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  // Once the sheet is up, the sheet itself changes pages; otherwise only the start page changes.
  if (m_hWnd) return ::PropSheet_SetCurSel(m_hWnd, nullptr, index);
  m_psh.nStartPage = static_cast<UINT>(index);
  return TRUE;
}

HWND CPropertySheet::GetTabControl() const { return m_hWnd ? ::PropSheet_GetTabControl(m_hWnd) : nullptr; }

void CPropertySheet::SetTitle(LPCWSTR title) {
  m_caption = title ? title : u"";
  // The record points into m_caption, and a live sheet also gets the new text at once.
  m_psh.pszCaption = m_caption.c_str();
  if (m_hWnd) ::SetWindowTextW(m_hWnd, m_psh.pszCaption);
}

INT_PTR CPropertySheet::DoModal() {
  // Gives -1 while the sheet is already showing, or when it has no pages.
  if (m_hWnd || m_pages.empty()) return -1;
  std::vector<HPROPSHEETPAGE> handles;
  for (CPropertyPage* page : m_pages) {
    HPROPSHEETPAGE handle = ::CreatePropertySheetPageW(&page->m_psp);
    if (!handle) {
      // If any page fails, the pages already made are destroyed, since no sheet will own them.
      for (HPROPSHEETPAGE made : handles) ::DestroyPropertySheetPage(made);
      return -1;
    }
    handles.push_back(handle);
  }
  // A start page out of range falls back to the first: with 3 pages and nStartPage 5, the sheet
  // opens on page 0.
  if (m_psh.nStartPage >= handles.size()) m_psh.nStartPage = 0;
  m_psh.nPages = static_cast<UINT>(handles.size());
  // The handles live in a local vector, so phpage is cleared again once PropertySheetW returns.
  m_psh.phpage = handles.data();
  window_library::SetPendingObject(static_cast<CWnd*>(this), window_library::PendingKind::Sheet);
  const INT_PTR result = ::PropertySheetW(&m_psh);
  // Takes the pending object back in case the callback never ran, for instance when the sheet
  // failed to open.
  window_library::TakePendingObject(window_library::PendingKind::Sheet);
  m_psh.phpage = nullptr;
  if (result < 0) return -1;
  // A negative result becomes -1, a positive one IDOK, and zero IDCANCEL.
  return result > 0 ? IDOK : IDCANCEL;
}

int CALLBACK CPropertySheet::SheetCallback(HWND hwnd, UINT message, LPARAM) {
  if (message != PSCB_INITIALIZED) return 0;
  auto* self = static_cast<CWnd*>(window_library::TakePendingObject(window_library::PendingKind::Sheet));
  // If the window cannot be subclassed, OnInitDialog is not called.
  if (!self || !self->SubclassWindow(hwnd)) return 0;
  static_cast<CPropertySheet*>(self)->OnInitDialog();
  return 0;
}
