// The file browser's list of one folder at a time: its subfolders and the files of the chosen
// type, walked into with a tap or Enter and out with "Up" or the Left key; choosing a file ends
// it with the file's full path.
#pragma once

#include "browser/folder_listing.h"
#include "controls/service_controls.h"
#include "dialogs/full_screen_dialog.h"
#include "program/quillon_resources.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

enum class FileListMode { Open = 0, Save = 1, SelectFile = 2 };

// (name, ';'-separated patterns) pairs of the type list.
using FileFilter = std::vector<std::pair<std::u16string, std::u16string>>;

class CFileListDialog : public CFullScreenDialog<CFileListDialog> {
 public:
  enum { IDD = IDD_FILE_LIST };

  CFileListDialog(FileListMode mode, LPCWSTR initialPath, FileFilter filter, int filterIndex, LPCWSTR title);
  ~CFileListDialog() override;

  BEGIN_MSG_MAP(CFileListDialog)
    COMMAND_ID_HANDLER(IDOK, OnOpen)
    COMMAND_ID_HANDLER(IDM_UP, OnUp)
    COMMAND_HANDLER(IDC_FILE_TYPES, CBN_SELCHANGE, OnTypeChanged)
    NOTIFY_HANDLER(IDC_FILES, NM_CLICK, OnTap)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(CFullScreenDialog<CFileListDialog>)
  END_MSG_MAP()

  LRESULT OnDialogInit();
  void OnPaintBelowHeader(HDC dc);

  const std::u16string& Result() const { return m_result; }
  int ResultFilterIndex() const { return m_resultFilterIndex; }
  const std::u16string& Folder() const { return m_folder; }

 private:
  LRESULT OnOpen(WORD, WORD, HWND, BOOL&);
  LRESULT OnUp(WORD, WORD, HWND, BOOL&);
  LRESULT OnTypeChanged(WORD, WORD, HWND, BOOL&);
  LRESULT OnTap(int, LPNMHDR header, BOOL&);
  LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
  void CreateBar();
  void ShowFolder();
  void ShowFolderLabel();
  void SetUpButton(bool atRoot);
  void AddRow(const FolderEntry& entry, int index);

  FileListMode m_mode;
  std::u16string m_initialPath;
  FileFilter m_filter;
  int m_filterIndex;
  std::u16string m_folder;
  std::map<std::u16string, int> m_remembered;
  std::u16string m_result;
  int m_resultFilterIndex = 0;
  CLabelCtrl m_label;
  CFileListCtrl m_files;
  HWND m_bar = nullptr;
  HIMAGELIST m_icons = nullptr;
};
