/*
 * Asks for a file name, folder and type and ends with the full path to save to. The folder is kept
 * without a trailing '\', the root as an empty text, and shown as a single entry in a combo box
 * whose drop-down opens a folder browser; dropping the name box opens a file list in SelectFile
 * mode instead. OnDone checks the name and type, asks before replacing matching files, and adds
 * the type's extension.
 */
#include "browser/save_as_dialog.h"

#include "browser/browse_dialog.h"
#include "browser/folder_listing.h"
#include "controls/file_name_text.h"
#include "controls/service_controls.h"

#include <win/files.h>
#include <win/message_box.h>

#include <algorithm>

namespace {

// The name between the last '\' and the last '.' after it.
std::u16string BaseName(const std::u16string& path) {
  const size_t slash = path.rfind(u'\\');
  // "\a\report.txt" gives "report"; "a.b.c" gives "a.b".
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string WithoutSlash(std::u16string folder) {
  while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  return folder;
}

}  // namespace

CSaveAsDialog::CSaveAsDialog(LPCWSTR initialFile, FileFilter filter, int filterIndex, LPCWSTR title)
    : m_initialFile(initialFile != nullptr ? initialFile : u""), m_filter(std::move(filter)), m_filterIndex(filterIndex) {
  SetTitle(LocalizeText(title != nullptr && title[0] != 0 ? title : u"Save As"));
}

LRESULT CSaveAsDialog::OnDialogInit() {
  CreateSoftKeyBar(m_hWnd, IDR_DONE_CANCEL_BAR);
  CreateSipPref(m_hWnd);
  const HWND name = Item(IDC_SAVE_NAME);
  ::SendMessageW(name, CB_LIMITTEXT, MAX_PATH - 1, 0);
  ::SetWindowTextW(name, BaseName(m_initialFile).c_str());
  FilterFileName(::GetDlgItem(name, 1001));
  // StartFolder falls back to the documents folder when the initial file's folder doesn't exist.
  m_folder = WithoutSlash(StartFolder(m_initialFile));
  // The platform sized the dialog before the controls were ready: lay them out now.
  BOOL handled = TRUE;
  OnSize(WM_SIZE, 0, 0, handled);
  const HWND types = Item(IDC_SAVE_TYPES);
  for (const auto& entry : m_filter) ::SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.first.c_str()));
  const int count = static_cast<int>(m_filter.size());
  // Clamped as in the file list: an index past the end selects the last type.
  if (count > 0) ::SendMessageW(types, CB_SETCURSEL, std::min(std::max(m_filterIndex, 0), count - 1), 0);
  GetLocalizer().LocalizeDialog(m_hWnd);
  ::SetFocus(name);
  return FALSE;
}

LRESULT CSaveAsDialog::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  // The fields reach across to the right edge less the margin their labels keep on the left.
  const int margin = LabelsLeft();
  for (int id : {IDC_SAVE_NAME, IDC_SAVE_FOLDERS, IDC_SAVE_TYPES}) AnchorChildWindow(Item(id), ANCHOR_RIGHT, 0, 0, margin, 0);
  // The folder's text is cut to the field's new width.
  if (Item(IDC_SAVE_FOLDERS) != nullptr) ShowFolder();
  return 0;
}

int CSaveAsDialog::LabelsLeft() const {
  int left = -1;
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (static_cast<WORD>(::GetDlgCtrlID(child)) != 0xFFFF) continue;  // the template's labels have no identifier
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // The leftmost label sets the margin; with no labels it is 0.
    if (left < 0 || r.left < left) left = r.left;
  }
  return std::max(left, 0);
}

void CSaveAsDialog::ShowFolder() {
  const HWND folders = Item(IDC_SAVE_FOLDERS);
  RECT field{};
  ::GetClientRect(folders, &field);
  // Room left of the square arrow button, less the field's inner margins.
  const int room = field.right - field.bottom - (8 * GetScreenDpiX() + 48) / 96;
  // An empty m_folder stands for the root and is shown as "\".
  const std::u16string shown = PathEndThatFits(folders, m_folder.empty() ? u"\\" : m_folder, room);
  ::SendMessageW(folders, CB_RESETCONTENT, 0, 0);
  ::SendMessageW(folders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  ::SendMessageW(folders, CB_SETCURSEL, 0, 0);
}

std::u16string CSaveAsDialog::TypedName() const {
  WCHAR text[MAX_PATH] = {};
  ::GetWindowTextW(Item(IDC_SAVE_NAME), text, MAX_PATH);
  return text;
}

int CSaveAsDialog::SelectedType() const {
  return static_cast<int>(::SendMessageW(Item(IDC_SAVE_TYPES), CB_GETCURSEL, 0, 0));
}

LRESULT CSaveAsDialog::OnNameChanged(WORD, WORD, HWND, BOOL&) {
  FilterFileName(::GetDlgItem(Item(IDC_SAVE_NAME), 1001));
  return 0;
}

LRESULT CSaveAsDialog::OnDropDown(WORD, WORD id, HWND, BOOL&) {
  ::PostMessageW(m_hWnd, kOpenListMessage, id, 0);
  return 0;
}

LRESULT CSaveAsDialog::OnOpenList(UINT, WPARAM id, LPARAM stage, BOOL&) {
  const HWND control = Item(static_cast<int>(id));
  if (stage == 0) {
    ::SendMessageW(control, CB_SHOWDROPDOWN, FALSE, 0);
    ::PostMessageW(m_hWnd, kOpenListMessage, id, 1);
  } else if (id == IDC_SAVE_FOLDERS) {
    ChooseFolder();
  } else {
    ChooseName(control);
  }
  return 0;
}

void CSaveAsDialog::ChooseFolder() {
  // The list holds only the folder: opening it means choosing another one from the tree.
  CBrowseDialog browse(BrowseMode::SelectFolder, u"\\", m_folder.c_str());
  if (browse.DoModal(m_hWnd) == IDOK) {
    // Trimmed to match how m_folder is kept everywhere else.
    m_folder = WithoutSlash(browse.Result());
    ShowFolder();
  }
}

void CSaveAsDialog::ChooseName(HWND control) {
  // The typed name is joined to the folder so the list starts in that folder; a negative type
  // index is passed as 0.
  CFileListDialog files(FileListMode::SelectFile, (m_folder + u"\\" + TypedName()).c_str(), m_filter,
                        std::max(SelectedType(), 0), nullptr);
  if (files.DoModal(m_hWnd) == IDOK) {
    ::SetWindowTextW(control, BaseName(files.Result()).c_str());
    FilterFileName(::GetDlgItem(control, 1001));
    // -1 means the file list had no type selected, and the current type is kept.
    if (files.ResultFilterIndex() >= 0) ::SendMessageW(Item(IDC_SAVE_TYPES), CB_SETCURSEL, files.ResultFilterIndex(), 0);
  }
}

bool CSaveAsDialog::MayReplace(const std::u16string& name, int type) {
  // `type` must already be a valid index into m_filter; OnDone checks it first.
  for (const std::u16string& pattern : SplitPatterns(m_filter[type].second)) {
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((m_folder + u"\\" + pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) continue;
    bool replace = true;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      // Files match by base name regardless of case, so typing "notes" with type "*.txt" asks
      // about an existing "Notes.TXT".
      if (::lstrcmpiW(BaseName(found.cFileName).c_str(), name.c_str()) != 0) continue;
      const std::u16string path = m_folder + u"\\" + found.cFileName;
      CString question;
      question.Format(LocalizeText(u"%s already exists. Do you want to replace it?"), path.c_str());
      // Cancel stops the search and the save; OK goes on to the next match.
      replace = ::MessageBoxW(m_hWnd, question, LocalizeText(u"Save As"), MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
    } while (replace && ::FindNextFileW(search, &found));
    ::FindClose(search);
    if (!replace) return false;
  }
  return true;
}

LRESULT CSaveAsDialog::OnDone(WORD, WORD, HWND, BOOL&) {
  const std::u16string name = TypedName();
  const int type = SelectedType();
  // An empty name or no valid type leaves the dialog open.
  if (name.empty() || type < 0 || type >= static_cast<int>(m_filter.size())) return 0;
  if (!MayReplace(name, type)) return 0;
  const std::vector<std::u16string> patterns = SplitPatterns(m_filter[type].second);
  std::u16string extension;
  if (!patterns.empty()) {
    const size_t dot = patterns.front().rfind(u'.');
    // The extension follows the last '.' of the first pattern: "*.txt;*.log" gives "txt", so
    // "notes" in "\a" becomes "\a\notes.txt".
    if (dot != std::u16string::npos) extension = patterns.front().substr(dot + 1);
  }
  m_result = m_folder + u"\\" + name;
  // A type of any extension ("*.*") adds none: a name ending in '*' could never be saved.
  if (!extension.empty() && extension.find_first_of(u"*?") == std::u16string::npos) m_result += u"." + extension;
  m_resultFilterIndex = type;
  ::EndDialog(m_hWnd, IDOK);
  return 0;
}
