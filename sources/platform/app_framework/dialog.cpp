// Dialogs: the dialog procedure finds the object (waiting for its dialog, or riding in a page
// record) and runs the message through it; a message its handling left to Default goes back
// to the dialog manager.
#include <app_framework/app.h>
#include <app_framework/dialog.h>

#include <window_library/binding.h>
#include <window_library/dialog_init.h>

#include <win/property_sheet.h>
#include <win/shell.h>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_templateId(templateId), m_pParentWnd(parent) {}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent) {
  if (!dialogTemplate) return FALSE;
  m_indirect = dialogTemplate;
  if (parent) m_pParentWnd = parent;
  return TRUE;
}

HWND CDialog::ParentWindow() const { return m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow(); }

INT_PTR CDialog::DoModal() {
  if (m_hWnd || (!m_indirect && !m_templateId)) return -1;
  window_library::SetPendingObject(static_cast<CWnd*>(this), window_library::PendingKind::Dialog);
  const INT_PTR result =
      m_indirect ? ::DialogBoxIndirectParamW(AfxGetResourceHandle(), m_indirect, ParentWindow(), &DialogProc, 0)
                 : ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_templateId), ParentWindow(), &DialogProc, 0);
  window_library::TakePendingObject(window_library::PendingKind::Dialog);  // still waiting when the making failed
  return result;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  // The template's initialisation data (the items of its lists) first, as OnInitDialog expects them.
  if (!m_indirect && m_templateId)
    window_library::ExecuteDialogInit(m_hWnd, AfxGetResourceHandle(), static_cast<int>(m_templateId));
  // A dialog of its own (not a page) fills the screen below the task bar, whose Done button
  // confirms it, as the device's dialogs do.
  if (!(::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD)) {
    SHINITDLGINFO info{SHIDIM_FLAGS, m_hWnd, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    ::SHInitDialog(&info);
  }
  return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM, LPARAM) {
  if (m_current && m_current->message == message) m_current->defaulted = true;
  return 0;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* self = FromHandlePermanent(hwnd);
  if (!self) {
    self = static_cast<CWnd*>(window_library::TakePendingObject(window_library::PendingKind::Dialog));
    // A page's object rides in its page record.
    if (!self && message == WM_INITDIALOG && lParam)
      self = reinterpret_cast<CWnd*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    if (!self) return FALSE;
    self->Bind(hwnd);
  }
  bool defaulted = false;
  const LRESULT result = self->Dispatch(hwnd, message, wParam, lParam, &defaulted);
  if (defaulted) return FALSE;
  if (window_library::DialogAnswersDirectly(message)) return static_cast<INT_PTR>(result);
  if (::IsWindow(hwnd)) ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}
