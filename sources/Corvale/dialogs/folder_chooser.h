// The folder chooser: a tree of the device's folders (and, given extensions, files) under the
// program's title strip, with OK and Cancel as its soft keys, OK enabled while the selection may be
// chosen; the chosen path is read after it ends with IDOK.
#pragma once

#include "dialogs/empty_template.h"
#include "dialogs/folder_tree.h"
#include "look/dialog_look.h"
#include "pages/option_page.h"

#include <app_framework.h>

#include <win/imagelist.h>

class CFolderSelectionDialog : public CDialog {
 public:
  enum { IDC_TREE = 1000 };

  CFolderSelectionDialog(LPCWSTR initialFolder, LPCWSTR title, const ExtensionMap* extensions = nullptr,
                         HIMAGELIST images = nullptr, CWnd* parent = nullptr);

  const CString& GetPath() const { return m_path; }

  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnItemExpanding(NMHDR* header, LRESULT* result);
  void OnSelectionChanged(NMHDR* header, LRESULT* result);
  void OnSize(UINT type, int width, int height);

  DECLARE_MESSAGE_MAP()

 private:
  void Layout();
  // The OK soft key is enabled or not.
  void EnableOk(bool enable);

  CString m_path;
  CString m_title;
  const ExtensionMap* m_extensions;
  HIMAGELIST m_images;
  HWND m_tree = nullptr;
  HWND m_opener = nullptr;  // the window the chooser opens over
  CCeCommandBarTranslating m_softKeys;
  CDialogLook m_look;
  EmptyDialogTemplate m_template;
};
