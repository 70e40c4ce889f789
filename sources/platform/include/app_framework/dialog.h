// Dialogs of the framework: from a template resource or one in memory, run modally; the
// dialog's messages go through its object's maps (OK and Cancel to the virtual OnOK and
// OnCancel), what they leave goes to the dialog manager. A dialog that is not a page fills the
// screen below the task bar, with the task bar's Done button for OK. Data exchange moves members into the
// controls when the dialog starts and back when it is confirmed.
#pragma once

#include <app_framework/wnd.h>

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);

  // A template in memory instead of the resource; the caller keeps it alive while it runs.
  BOOL InitModalIndirect(LPCDLGTEMPLATE dialogTemplate, CWnd* parent = nullptr);

  // Runs the dialog: its EndDialog code, or -1 when it could not be made.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  // Fills the controls from the members; TRUE lets the dialog manager focus the first control.
  virtual BOOL OnInitDialog();
  // Reads the controls back (the dialog stays when that fails) and ends with IDOK.
  virtual void OnOK();
  virtual void OnCancel();

  UINT GetTemplateId() const { return m_templateId; }

  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  // Left to the dialog manager.
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND ParentWindow() const;
  LRESULT HandleInitDialog(WPARAM, LPARAM);

  UINT m_templateId;
  CWnd* m_pParentWnd;
  LPCDLGTEMPLATE m_indirect = nullptr;

  DECLARE_MESSAGE_MAP()
};

// One exchange: the direction, and the dialog whose controls take part.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  HWND m_hLastControl = nullptr;

  // The control of that id, remembered for the checks that follow its exchange.
  HWND PrepareCtrl(int id);
  // Ends the exchange: the last control gets the focus and UpdateData answers FALSE.
  [[noreturn]] void Fail();

  struct Failure {};
};

// A drop-down list's selected index (-1 for none); an index with no item clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// A check box: BST_UNCHECKED, BST_CHECKED (or BST_INDETERMINATE).
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, bool& value);
// A control's text.
void DDX_Text(CDataExchange* dx, int id, CString& value);
// After DDX_Text of an edit: it takes at most `count` characters; a longer text read back fails.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
