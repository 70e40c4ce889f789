// The about box: the product's name, version and build, a short notice and the program's icon
// stacked in the middle of a full-width dialog; help opens the weather program's help.
#pragma once

#include "dialogs/empty_template.h"
#include "look/dialog_look.h"

#include <app_framework.h>

class CQorAboutDialog : public CDialog {
 public:
  CQorAboutDialog(LPCWSTR product, LPCWSTR version, LPCWSTR build, LPCWSTR helpTopic, UINT iconId, CWnd* parent = nullptr);
  ~CQorAboutDialog() override;

  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  enum Part { kProductName, kVersionLine, kNotice, kIcon, kPartCount };
  HWND PartWindow(Part part) const { return m_parts[part]; }

 protected:
  void OnSize(UINT type, int width, int height);
  void OnSettingChange(UINT flags, LPCWSTR section);
  LRESULT OnHelp(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void Layout();

  CString m_product;
  CString m_version;
  CString m_build;
  CString m_helpTopic;
  HICON m_icon = nullptr;
  HFONT m_productFont = nullptr;  // the product name's: bold and larger than the texts under it
  HWND m_parts[kPartCount] = {};
  CDialogLook m_look;
  EmptyDialogTemplate m_template;
};

// The options program's about box, run modally over the active window.
void ShowAbout();
