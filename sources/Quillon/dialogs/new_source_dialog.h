// The new-source dialog: a provider library or weather template chosen with the file browser,
// a display name, and the kind of city code requests to it carry; checked against the
// service's sources before the source object takes them.
#pragma once

#include "dialogs/code_types.h"
#include "dialogs/header_dialog.h"
#include "program/quillon_resources.h"

#include "component/ambrel.h"
#include "interfaces/IWeatherSource.h"

class CNewSourceDialog : public CHeaderDialog<CNewSourceDialog> {
 public:
  enum { IDD = IDD_NEW_SOURCE };
  static constexpr UINT kCreateBar = WM_USER + 2;

  // Keeps a reference to the source, which it changes on Browse and on a successful OK.
  CNewSourceDialog(IWeatherSource* source, CAmbrel& component);
  ~CNewSourceDialog() override;

  BEGIN_MSG_MAP(CNewSourceDialog)
    MESSAGE_HANDLER(kCreateBar, OnCreateBar)
    COMMAND_ID_HANDLER(IDC_BROWSE, OnBrowse)
    COMMAND_ID_HANDLER(IDOK, OnOK)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(CHeaderDialog<CNewSourceDialog>)
  END_MSG_MAP()

  LRESULT OnDialogInit();

 private:
  LRESULT OnCreateBar(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnBrowse(WORD, WORD, HWND, BOOL&);
  LRESULT OnOK(WORD, WORD, HWND, BOOL&);
  LRESULT OnCancel(WORD, WORD, HWND, BOOL&);
  LRESULT OnHelp(UINT, WPARAM, LPARAM, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
  // The fields reach across the dialog, keeping the template's left margin on the right too;
  // Browse keeps its width at the right edge.
  void LayOutFields();
  void FillCodeTypes();
  // Puts the offered types into the list, item data the type number, and selects the offered one.
  void OfferTypes(const OfferedCodeTypes& offered);
  void ReadFields();
  void ShowFields();
  void Refuse(LPCWSTR text);

  IWeatherSource* m_source;
  CAmbrel& m_component;
  CString m_file;
  CString m_name;
};

// The name a chosen file suggests when none was typed: the text between the last '\' and the
// last '.', or the whole path when there is no '.' after the last '\'.
CString FileBaseName(const CString& path);
