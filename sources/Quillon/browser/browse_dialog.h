// The browser's folder tree: a folder (or, in Select File mode, a file) chosen by walking the
// device's folders, opened a level at a time with taps, Enter or the expand buttons.
#pragma once

#include "browser/folder_tree.h"
#include "dialogs/full_screen_dialog.h"
#include "program/quillon_resources.h"

#include <string>

enum class BrowseMode { SelectFolder = 1, SelectFile = 2 };

class CBrowseDialog : public CFullScreenDialog<CBrowseDialog> {
 public:
  enum { IDD = IDD_BROWSE };

  // `rootFolder` is the tree's top item ("\" when empty); `initialPath` is opened below it.
  CBrowseDialog(BrowseMode mode, LPCWSTR rootFolder, LPCWSTR initialPath);

  BEGIN_MSG_MAP(CBrowseDialog)
    COMMAND_ID_HANDLER(IDOK, OnDone)
    NOTIFY_HANDLER(IDC_FOLDER_TREE, TVN_ITEMEXPANDINGW, OnExpanding)
    NOTIFY_HANDLER(IDC_FOLDER_TREE, TVN_ITEMEXPANDEDW, OnExpanded)
    NOTIFY_HANDLER(IDC_FOLDER_TREE, NM_RETURN, OnReturn)
    NOTIFY_HANDLER(IDC_FOLDER_TREE, NM_DBLCLK, OnDoubleTap)
    NOTIFY_HANDLER(IDC_FOLDER_TREE, TVN_KEYDOWN, OnTreeKey)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ACTIVATE, OnActivate)
    CHAIN_MSG_MAP(CFullScreenDialog<CBrowseDialog>)
  END_MSG_MAP()

  LRESULT OnDialogInit();
  void OnPaintBelowHeader(HDC) {}

  // The full path of the item chosen.
  const std::u16string& Result() const { return m_result; }

 private:
  LRESULT OnDone(WORD, WORD, HWND, BOOL&);
  LRESULT OnExpanding(int, LPNMHDR header, BOOL&);
  LRESULT OnExpanded(int, LPNMHDR header, BOOL&);
  LRESULT OnReturn(int, LPNMHDR, BOOL&);
  LRESULT OnDoubleTap(int, LPNMHDR, BOOL&);
  LRESULT OnTreeKey(int, LPNMHDR header, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  LRESULT OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled);
  static bool WithoutBar();
  void EndWithSelection();

  BrowseMode m_mode;
  std::u16string m_rootFolder;
  std::u16string m_initialPath;
  std::u16string m_result;
  CFolderTreeCtrl m_tree;
};
