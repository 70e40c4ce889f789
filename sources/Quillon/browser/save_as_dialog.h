// The browser's Save As: a name typed (file-name characters only) or taken from a file of the
// folder, the folder chosen from the folder tree, and the type whose extension the name gets.
// Saving over a file of that name and type asks first.
#pragma once

#include "browser/file_list_dialog.h"
#include "dialogs/full_screen_dialog.h"
#include "program/quillon_resources.h"

#include <string>

class CSaveAsDialog : public CFullScreenDialog<CSaveAsDialog> {
 public:
  enum { IDD = IDD_SAVE_AS };

  CSaveAsDialog(LPCWSTR initialFile, FileFilter filter, int filterIndex, LPCWSTR title);

  BEGIN_MSG_MAP(CSaveAsDialog)
    COMMAND_ID_HANDLER(IDOK, OnDone)
    COMMAND_HANDLER(IDC_SAVE_NAME, CBN_EDITCHANGE, OnNameChanged)
    COMMAND_HANDLER(IDC_SAVE_NAME, CBN_DROPDOWN, OnDropDown)
    COMMAND_HANDLER(IDC_SAVE_FOLDERS, CBN_DROPDOWN, OnDropDown)
    MESSAGE_HANDLER(kOpenListMessage, OnOpenList)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(CFullScreenDialog<CSaveAsDialog>)
  END_MSG_MAP()

  LRESULT OnDialogInit();
  void OnPaintBelowHeader(HDC) {}

  // Folder, name and the type's extension; the type's index.
  const std::u16string& Result() const { return m_result; }
  int ResultFilterIndex() const { return m_resultFilterIndex; }

 private:
  LRESULT OnDone(WORD, WORD, HWND, BOOL&);
  LRESULT OnNameChanged(WORD, WORD, HWND, BOOL&);
  // Opening either list opens a browser instead: the list is closed first, and the browser
  // runs once the list's own loop has ended.
  static constexpr UINT kOpenListMessage = WM_APP + 1;
  LRESULT OnDropDown(WORD, WORD id, HWND, BOOL&);
  LRESULT OnOpenList(UINT, WPARAM id, LPARAM stage, BOOL&);
  void ChooseName(HWND control);
  void ChooseFolder();
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  void ShowFolder();
  // Where the labels of the template begin, from the dialog's left edge.
  int LabelsLeft() const;
  std::u16string TypedName() const;
  int SelectedType() const;
  // Asks before each existing file the name would replace; false when the user says no.
  bool MayReplace(const std::u16string& name, int type);

  std::u16string m_initialFile;
  FileFilter m_filter;
  int m_filterIndex;
  // The folder saved into, without the trailing '\' (empty for the root).
  std::u16string m_folder;
  std::u16string m_result;
  int m_resultFilterIndex = 0;
};
