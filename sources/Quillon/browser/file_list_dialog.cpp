/*
 * Shows one folder at a time as a list of icon rows, lets the user walk down into folders and back
 * up, and ends with OK once a file row is chosen. OnDialogInit builds the controls and picks the
 * start folder, then every change of folder or file type goes through ShowFolder, which refills
 * the list from ListFolder and resets the Up button. Each row's item data tells OnOpen whether it
 * is a folder to enter or a file to return. m_remembered maps each folder left by a descent to the
 * row that was entered, so coming back up reselects it.
 */
#include "browser/file_list_dialog.h"

#include "handset/dialog_fonts.h"

#include <win/gdi.h>
#include <win/imagelist.h>
#include <win/shell.h>

namespace {

// Scales a size given at 96 dpi to the screen, rounding to nearest: 16 at 128 dpi gives (2048 +
// 48) / 96 = 21.
int Scaled(int value, int dpi) { return (value * dpi + 48) / 96; }

// Open and any value not listed both fall to the "Open" caption.
LPCWSTR ModeTitle(FileListMode mode) {
  switch (mode) {
    case FileListMode::Save: return u"Save";
    case FileListMode::SelectFile: return u"Select File";
    default: return u"Open";
  }
}

}  // namespace

CFileListDialog::CFileListDialog(FileListMode mode, LPCWSTR initialPath, FileFilter filter, int filterIndex,
                                 LPCWSTR title)
    : m_mode(mode),
      m_initialPath(initialPath != nullptr ? initialPath : u""),
      m_filter(std::move(filter)),
      m_filterIndex(filterIndex) {
  // A null or empty title falls back to the mode's own caption; either one is localized.
  SetTitle(LocalizeText(title != nullptr && title[0] != 0 ? title : ModeTitle(mode)));
}

CFileListDialog::~CFileListDialog() {
  // The image list is made in OnDialogInit, so a dialog never shown has none to destroy.
  if (m_icons != nullptr) ImageList_Destroy(m_icons);
}

LRESULT CFileListDialog::OnDialogInit() {
  m_label.SubclassWindow(Item(IDC_FOLDER_LABEL));
  // The folder in the dialogs' regular text font: a folder two levels down fits a portrait
  // screen whole, where the bold system font of the captions cut its first letters.
  ::SendMessageW(m_label, WM_SETFONT, reinterpret_cast<WPARAM>(GetDialogFont(FALSE)), FALSE);
  m_files.SubclassWindow(Item(IDC_FILES));
  m_files.SetEmptyText(LocalizeText(u"No files"));
  SubclassActionKey(m_hWnd);
  CreateBar();

  // Row icons are 16 pixels at 96 dpi, scaled to the screen; the list grows 8 icons at a time.
  const int iconSize = Scaled(16, GetScreenDpiX());
  m_icons = ImageList_Create(iconSize, iconSize, ILC_MASK | ILC_COLOR32, 8, 8);
  ListView_SetImageList(m_files, m_icons, LVSIL_SMALL);
  PrepareSingleColumnList(m_files, u"Files");

  // Set before OnSize runs below, which draws the folder label only once m_folder is non-empty.
  m_folder = StartFolder(m_initialPath);
  const HWND types = Item(IDC_FILE_TYPES);
  for (const auto& [name, patterns] : m_filter) {
    // Each type's item data points at the patterns string inside m_filter and ShowFolder reads it
    // back, so m_filter must not change while the dialog lives.
    const int at = static_cast<int>(::SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    ::SendMessageW(types, CB_SETITEMDATA, at, reinterpret_cast<LPARAM>(&patterns));
  }
  const int count = static_cast<int>(m_filter.size());
  // The requested type index is clamped into range: with three types, 5 selects the last and -1
  // the first.
  if (count > 0) ::SendMessageW(types, CB_SETCURSEL, std::min(std::max(m_filterIndex, 0), count - 1), 0);

  // The platform sized the dialog before the controls were ready: lay them out now.
  BOOL handled = TRUE;
  // OnSize returns early until m_files is subclassed, which is why this call comes after it.
  OnSize(WM_SIZE, 0, 0, handled);
  ShowFolder();
  GetLocalizer().LocalizeDialog(m_hWnd);
  ::SetFocus(m_files);
  return FALSE;
}

void CFileListDialog::CreateBar() {
  // SelectFile mode gets a bar without Up; SetUpButton and OnUp both do nothing in that mode.
  m_bar = CreateSoftKeyBar(m_hWnd, m_mode == FileListMode::SelectFile ? IDR_FILE_LIST_SELECT_BAR : IDR_FILE_LIST_UP_BAR);
}

void CFileListDialog::SetUpButton(bool atRoot) {
  // The button is set by index 0, the bar's first button.
  if (m_bar == nullptr || m_mode == FileListMode::SelectFile) return;
  // At the root there is nothing above: the button is blank and greyed.
  const CString text = atRoot ? CString() : CString(LocalizeText(u"Up"));
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT | TBIF_STATE | TBIF_BYINDEX;
  info.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(text));
  info.fsState = atRoot ? 0 : TBSTATE_ENABLED;
  ::SendMessageW(m_bar, TB_SETBUTTONINFOW, 0, reinterpret_cast<LPARAM>(&info));
}

void CFileListDialog::AddRow(const FolderEntry& entry, int index) {
  // m_folder ends in '\', so the name is appended directly.
  const std::u16string path = m_folder + entry.name;
  SHFILEINFOW shell{};
  int image = -1;
  // A row whose icon can't be fetched gets image -1; a fetched icon is added to the image list and
  // its own handle released.
  if (::SHGetFileInfoW(path.c_str(), 0, &shell, sizeof shell, SHGFI_ICON | SHGFI_SMALLICON) && shell.hIcon) {
    image = ImageList_AddIcon(m_icons, shell.hIcon);
    ::DestroyIcon(shell.hIcon);
  }
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = index;
  item.pszText = const_cast<LPWSTR>(entry.name.c_str());
  item.iImage = image;
  // 0 marks a folder and 1 a file; OnOpen reads this back to choose between entering and
  // returning.
  item.lParam = entry.folder ? 0 : 1;
  ::SendMessageW(m_files, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CFileListDialog::ShowFolder() {
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  // The image list is emptied with the rows so icons don't pile up from folder to folder.
  ListView_DeleteAllItems(m_files);
  ImageList_SetImageCount(m_icons, 0);
  ShowFolderLabel();
  const HWND types = Item(IDC_FILE_TYPES);
  const int type = static_cast<int>(::SendMessageW(types, CB_GETCURSEL, 0, 0));
  // With no type selected the pattern text is empty, which SplitPatterns turns into no patterns,
  // so only folders are listed.
  const auto* patterns = type >= 0 ? reinterpret_cast<const std::u16string*>(::SendMessageW(types, CB_GETITEMDATA, type, 0))
                                   : nullptr;
  const std::vector<FolderEntry> entries =
      ListFolder(m_folder, patterns != nullptr ? *patterns : std::u16string(), m_mode != FileListMode::SelectFile);
  for (size_t i = 0; i < entries.size(); ++i) AddRow(entries[i], static_cast<int>(i));
  const auto remembered = m_remembered.find(m_folder);
  // The row remembered for this folder, else the first; an index past the new list's end selects
  // nothing.
  const int select = remembered != m_remembered.end() ? remembered->second : 0;
  if (select < static_cast<int>(entries.size())) {
    ListView_SetItemState(m_files, select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(m_files, select, FALSE);
  }
  ::InvalidateRect(m_files, nullptr, TRUE);
  SetUpButton(m_folder == u"\\");
  ::SetCursor(previous);
}

void CFileListDialog::ShowFolderLabel() {
  RECT client{};
  ::GetClientRect(m_label, &client);
  m_label.SetText(TailThatFits(m_label, m_folder, client.right - Scaled(1, GetScreenDpiX())).c_str());
}

LRESULT CFileListDialog::OnOpen(WORD, WORD, HWND, BOOL&) {
  const int index = ListView_GetNextItem(m_files, -1, LVNI_SELECTED);
  if (index < 0) return 0;
  WCHAR name[MAX_PATH] = {};
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index;
  item.pszText = name;
  item.cchTextMax = MAX_PATH;
  ::SendMessageW(m_files, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // A file row: its full path and the type then shown become the result; the type index is -1 when
  // none is selected.
  if (item.lParam != 0) {
    m_result = m_folder + name;
    m_resultFilterIndex = static_cast<int>(::SendMessageW(Item(IDC_FILE_TYPES), CB_GETCURSEL, 0, 0));
    ::EndDialog(m_hWnd, IDOK);
    return 0;
  }
  // Remembered before descending: entering row 3 of "\a\" stores 3 under "\a\" and moves to
  // "\a\b\", so Up later reselects row 3.
  m_remembered[m_folder] = index;
  m_folder += std::u16string(name) + u"\\";
  ShowFolder();
  return 0;
}

LRESULT CFileListDialog::OnUp(WORD, WORD, HWND, BOOL&) {
  // ParentFolder cuts "\a\b\" to "\a\"; the root and SelectFile mode stay put.
  if (m_mode == FileListMode::SelectFile || m_folder == u"\\") return 0;
  m_folder = ParentFolder(m_folder);
  ShowFolder();
  return 0;
}

LRESULT CFileListDialog::OnTypeChanged(WORD, WORD, HWND, BOOL&) {
  ShowFolder();
  return 0;
}

LRESULT CFileListDialog::OnTap(int, LPNMHDR header, BOOL&) {
  // Posting IDOK lets OnOpen act on the tapped row after the click notification returns; a tap
  // below the last row has item -1 and is ignored.
  if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0) ::PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
  return 0;
}

LRESULT CFileListDialog::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  // Left unhandled so the base dialog's chain also sees WM_SIZE.
  handled = FALSE;
  if (m_files.m_hWnd == nullptr) return 0;
  const int dpiX = GetScreenDpiX();
  AnchorChildWindow(m_label, ANCHOR_RIGHT, 0, 0, 0, 0);
  // The type's field reaches across to the right edge less the margin its label keeps on the left.
  RECT caption{};
  ::GetWindowRect(Item(IDC_TYPE_CAPTION), &caption);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&caption), 2);
  const HWND types = Item(IDC_FILE_TYPES);
  AnchorChildWindow(types, ANCHOR_RIGHT, 0, 0, std::max<int>(0, caption.left), 0);
  RECT typesRect{}, client{};
  ::GetWindowRect(types, &typesRect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&typesRect), 2);
  ::GetClientRect(m_hWnd, &client);
  // The file list sits 3 scaled pixels below the type field and fills the rest of the client area,
  // its size clamped at zero.
  const int top = typesRect.bottom + Scaled(3, GetScreenDpiY());
  const int left = Scaled(2, dpiX);
  ::MoveWindow(m_files, left, top, std::max<LONG>(0, client.right - left), std::max<LONG>(0, client.bottom - top), TRUE);
  RECT listClient{};
  ::GetClientRect(m_files, &listClient);
  // The single column takes the list's whole client width.
  ListView_SetColumnWidth(m_files, 0, listClient.right);
  if (!m_folder.empty()) ShowFolderLabel();
  return 0;
}

void CFileListDialog::OnPaintBelowHeader(HDC dc) {
  RECT types{}, client{};
  ::GetWindowRect(Item(IDC_FILE_TYPES), &types);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&types), 2);
  ::GetClientRect(m_hWnd, &client);
  // A one-pixel black rule one scaled pixel under the type field, across the whole client width.
  const int y = types.bottom + Scaled(1, GetScreenDpiY());
  RECT line{0, y, client.right, y + 1};
  ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}
