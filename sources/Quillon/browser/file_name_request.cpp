/*
 * Holds a caller's file request in fixed buffers and runs either CSaveAsDialog or a file list in
 * Open mode, copying the chosen path and type index back only when the dialog ends with OK.
 */
#include "browser/file_name_request.h"

#include "browser/save_as_dialog.h"

#include <algorithm>

namespace {

// Copies at most `room - 1` characters and always ends the copy.
void CopyCut(WCHAR* to, int room, const std::u16string& from) {
  const size_t count = std::min(from.size(), static_cast<size_t>(room - 1));
  std::copy_n(from.begin(), count, to);
  to[count] = 0;
}

}  // namespace

CFileNameRequest::CFileNameRequest(bool open, LPCWSTR defaultExtension, LPCWSTR initialFile, DWORD flags,
                                   LPCWSTR filter, HWND owner)
    : m_open(open), m_owner(owner), m_flags(flags), m_defaultExtension(defaultExtension) {
  if (filter != nullptr) {
    // The list ends with two nulls; both stay inside the buffer.
    for (int i = 0; i + 2 < kFilterChars; ++i) {
      m_filter[i] = filter[i];
      if (filter[i] == 0 && (i == 0 || filter[i - 1] == 0)) break;
    }
  }
  if (initialFile != nullptr) CopyCut(m_file, kFileChars, initialFile);
}

FileFilter CFileNameRequest::Filter() const {
  FileFilter pairs;
  const WCHAR* at = m_filter;
  const WCHAR* end = m_filter + kFilterChars;
  // Reads name and pattern texts in pairs; a name left without a pattern at the end is dropped.
  while (at < end && *at != 0) {
    const std::u16string name(at);
    at += name.size() + 1;
    if (at >= end || *at == 0) break;
    const std::u16string pattern(at);
    at += pattern.size() + 1;
    pairs.emplace_back(name, pattern);
  }
  return pairs;
}

INT_PTR CFileNameRequest::DoModal(HWND owner) {
  if (!m_open) {
    CSaveAsDialog dialog(m_file, Filter(), m_filterIndex, m_title);
    return RunInto(dialog, owner);
  }
  CFileListDialog dialog(FileListMode::Open, m_file, Filter(), m_filterIndex, m_title);
  return RunInto(dialog, owner);
}

template <class Dialog>
INT_PTR CFileNameRequest::RunInto(Dialog& dialog, HWND owner) {
  const INT_PTR result = dialog.DoModal(owner);
  if (result != IDOK) return result;
  // A path longer than 259 characters is cut to fit the buffer.
  CopyCut(m_file, kFileChars, dialog.Result());
  m_filterIndex = dialog.ResultFilterIndex();
  return IDOK;
}
