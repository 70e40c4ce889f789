#include "browser/browse_dialog.h"

#include "controls/service_controls.h"
#include "handset/dialog_fonts.h"

#include <win/full_screen.h>

#include <algorithm>

CBrowseDialog::CBrowseDialog(BrowseMode mode, LPCWSTR rootFolder, LPCWSTR initialPath)
    : m_mode(mode),
      m_rootFolder(rootFolder != nullptr ? rootFolder : u""),
      m_initialPath(initialPath != nullptr ? initialPath : u"") {
  SetTitle(LocalizeText(mode == BrowseMode::SelectFile ? u"Select File" : u"Select Folder"));
}

// Older devices and those without a touch screen show the tree over the whole screen with no
// soft-key bar (the task bar's OK ends it) and no input-panel button.
bool CBrowseDialog::WithoutBar() { return IsSmartphone() || GetOSVersionClass() < 4; }

LRESULT CBrowseDialog::OnDialogInit() {
  if (!WithoutBar()) CreateSoftKeyBar(m_hWnd, IDR_DONE_CANCEL_BAR);
  m_tree.Create(m_hWnd, IDC_FOLDER_TREE, m_mode == BrowseMode::SelectFile, m_rootFolder);
  // Enter belongs to the tree: it opens and closes folders there.
  SubclassActionKey(m_tree.Window());
  ::SendMessageW(m_tree.Window(), WM_SETFONT, reinterpret_cast<WPARAM>(GetDialogFont(FALSE)), FALSE);
  BOOL handled = TRUE;
  OnSize(WM_SIZE, 0, 0, handled);
  m_tree.OpenPath(m_initialPath);
  ::SetFocus(m_tree.Window());
  return FALSE;
}

LRESULT CBrowseDialog::OnActivate(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (LOWORD(wParam) != WA_INACTIVE && WithoutBar()) SHFullScreen(m_hWnd, SHFS_HIDESIPBUTTON);
  return 0;
}

LRESULT CBrowseDialog::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
  handled = FALSE;
  if (m_tree.Window() == nullptr) return 0;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int top = HeaderBandHeight(m_hWnd) + 1;
  ::MoveWindow(m_tree.Window(), 0, top, client.right, std::max<LONG>(0, client.bottom - top), TRUE);
  return 0;
}

void CBrowseDialog::EndWithSelection() {
  const HTREEITEM selected = TreeView_GetSelection(m_tree.Window());
  if (selected == nullptr) return;
  m_result = m_tree.PathOf(selected);
  ::EndDialog(m_hWnd, IDOK);
}

LRESULT CBrowseDialog::OnDone(WORD, WORD, HWND, BOOL&) {
  EndWithSelection();
  return 0;
}

LRESULT CBrowseDialog::OnExpanding(int, LPNMHDR header, BOOL&) {
  m_tree.OnExpanding(*reinterpret_cast<NMTREEVIEWW*>(header));
  return FALSE;
}

LRESULT CBrowseDialog::OnExpanded(int, LPNMHDR header, BOOL&) {
  m_tree.OnExpanded(*reinterpret_cast<NMTREEVIEWW*>(header));
  return 0;
}

// The tree takes every key (Enter opens and closes folders), so Escape reaches it rather than
// the dialog: it cancels here.
LRESULT CBrowseDialog::OnTreeKey(int, LPNMHDR header, BOOL&) {
  if (reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey == VK_ESCAPE) ::EndDialog(m_hWnd, IDCANCEL);
  return 0;
}

LRESULT CBrowseDialog::OnReturn(int, LPNMHDR, BOOL&) {
  const HTREEITEM selected = TreeView_GetSelection(m_tree.Window());
  if (selected == nullptr) return 0;
  if (m_tree.HasChildren(selected)) TreeView_Expand(m_tree.Window(), selected, TVE_TOGGLE);
  else EndWithSelection();
  return 1;
}

LRESULT CBrowseDialog::OnDoubleTap(int, LPNMHDR, BOOL&) {
  EndWithSelection();
  return 1;
}
