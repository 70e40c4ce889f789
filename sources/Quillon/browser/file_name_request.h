// A request for a file name in the manner of the platform's open-file-name record: the caller
// fills it, DoModal runs the file browser, and the chosen path comes back in the file buffer.
#pragma once

#include "browser/file_list_dialog.h"

#include <windows.h>

class CFileNameRequest {
 public:
  static constexpr int kFilterChars = 520;
  static constexpr int kFileChars = 260;

  // `filter`: name and pattern texts each ended by a null, the list by an empty text; cut at
  // the buffer's size. `initialFile` may be null.
  CFileNameRequest(bool open, LPCWSTR defaultExtension, LPCWSTR initialFile, DWORD flags, LPCWSTR filter, HWND owner);

  // 1 with the chosen path in File(); otherwise the browser's answer and the buffer unchanged.
  INT_PTR DoModal(HWND owner);

  LPCWSTR File() const { return m_file; }
  int FilterIndex() const { return m_filterIndex; }
  void SetTitle(LPCWSTR title) { m_title = title; }
  // The (name, pattern) pairs of the filter text.
  FileFilter Filter() const;

 private:
  // Runs the dialog; its choice fills the file buffer and filter index when it ends with OK.
  template <class Dialog>
  INT_PTR RunInto(Dialog& dialog, HWND owner);

  bool m_open;
  HWND m_owner;
  WCHAR m_filter[kFilterChars] = {};
  int m_filterIndex = 0;
  WCHAR m_file[kFileChars] = {};
  LPCWSTR m_title = nullptr;
  DWORD m_flags;
  CString m_defaultExtension;
};
