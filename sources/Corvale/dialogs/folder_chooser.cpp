/*
 * A modal folder chooser built on an empty template. OnInitDialog adds the soft-key bar and a tree
 * view rooted at "\\", calls WalkFolderTree with the starting folder and keeps OK disabled. Items
 * are filled the first time they expand, and each selection change rechecks whether the folder may
 * be chosen. OnOK checks again before storing the path in m_path, and Layout keeps the tree
 * anchored between the title strip and the soft-key bar.
 */
#include "dialogs/folder_chooser.h"

#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"
#include "look/screen_scaling.h"
#include "program/corvale_resources.h"

namespace {

// Tree notification codes that OnNotify answers with 1 and keeps from the dialog's own handling.
constexpr UINT kGestureQuery = static_cast<UINT>(-16);
constexpr UINT kGestureCompanion = static_cast<UINT>(-50);

// High-resolution / 320 x 320 / other screens.
int ByScreen(int hiRes, int square, int other) { return IsHiResScreen() ? hiRes : Is320x320Screen() ? square : other; }

}  // namespace

BEGIN_MESSAGE_MAP(CFolderSelectionDialog, CDialog)
  ON_NOTIFY(TVN_ITEMEXPANDING, IDC_TREE, OnItemExpanding)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, OnSelectionChanged)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CFolderSelectionDialog::CFolderSelectionDialog(LPCWSTR initialFolder, LPCWSTR title, const ExtensionMap* extensions,
                                               HIMAGELIST images, CWnd* parent)
    : CDialog(0, parent), m_path(initialFolder ? initialFolder : u""), m_title(title ? title : u""),
      m_extensions(extensions), m_images(images), m_opener(parent ? parent->m_hWnd : nullptr),
      m_look(DialogLookOptions{true, true, true, true, false}) {
  InitModalIndirect(m_template.Get(), parent);
}

LRESULT CFolderSelectionDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_look.Run(*this, message, wParam, lParam,
                    [this](UINT m, WPARAM w, LPARAM l) { return CDialog::WindowProc(m, w, l); });
}

BOOL CFolderSelectionDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // As the program's pages: OK and Cancel are the soft keys, the dialog stands above their bar,
  // and the task bar names the program, as it does over the sheet the chooser opens from.
  if (!m_softKeys.Create(this) || !m_softKeys.InsertMenuBar(IDR_CHOOSE_FOLDER_BAR)) {
    EndDialog(IDCANCEL);
    return FALSE;
  }
  // OK stays off until a selection passes IsChoosablePath.
  EnableOk(false);
  FitToWorkArea(m_hWnd);
  HWND opener = m_opener;
  while (opener && (::GetWindowLongW(opener, GWL_STYLE) & WS_CHILD)) opener = ::GetParent(opener);
  WCHAR name[64] = {};
  if (opener && ::GetWindowTextW(opener, name, 64) > 0) SetWindowText(name);
  // Made at a placeholder 10 x 10; Layout gives it its real size.
  m_tree = CreateWindowExW(0, WC_TREEVIEW, u"",
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                               TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                           0, 0, 10, 10, m_hWnd, reinterpret_cast<HMENU>(IDC_TREE), nullptr, nullptr);
  SetDialogFonts(m_hWnd);
  if (m_images) TreeView_SetImageList(m_tree, m_images, TVSIL_NORMAL);
  HTREEITEM root = InsertFolderTreeItem(m_tree, TVI_ROOT, u"\\", 0, kFolderWithContent);
  TreeView_Expand(m_tree, root, TVE_EXPAND);
  WalkFolderTree(m_tree, m_path, m_extensions);
  m_look.SetTitle(m_title);
  SubclassControl(m_tree);
  Layout();
  ::SetFocus(m_tree);
  return FALSE;  // the focus is set
}

void CFolderSelectionDialog::EnableOk(bool enable) {
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE;
  info.fsState = enable ? TBSTATE_ENABLED : 0;
  ::SendMessageW(m_softKeys.m_hWnd, TB_SETBUTTONINFOW, IDOK, reinterpret_cast<LPARAM>(&info));
}

void CFolderSelectionDialog::OnItemExpanding(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
  // Only an item still holding its placeholder is filled, so each folder is read once and
  // collapsing does nothing.
  if ((change->action & TVE_EXPAND) && HasPlaceholder(m_tree, change->itemNew.hItem))
    FillFolderTreeItem(m_tree, change->itemNew.hItem, m_extensions);
  *result = FALSE;
}

void CFolderSelectionDialog::OnSelectionChanged(NMHDR*, LRESULT*) {
  const CString path = FolderTreeItemPath(m_tree, TreeView_GetSelection(m_tree));
  EnableOk(!path.IsEmpty() && IsChoosablePath(path, m_extensions));
}

BOOL CFolderSelectionDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_TREE && (header->code == kGestureQuery || header->code == kGestureCompanion)) {
    *result = 1;
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

void CFolderSelectionDialog::OnOK() {
  const CString path = FolderTreeItemPath(m_tree, TreeView_GetSelection(m_tree));
  // A path that fails the check leaves the dialog open.
  if (path.IsEmpty() || !IsChoosablePath(path, m_extensions)) return;
  // After IDOK m_path holds the chosen folder; on cancel it keeps the folder given at
  // construction.
  m_path = path;
  EndDialog(IDOK);
}

void CFolderSelectionDialog::OnSize(UINT type, int width, int height) {
  CDialog::OnSize(type, width, height);
  Layout();
}

void CFolderSelectionDialog::Layout() {
  // WM_SIZE can come before OnInitDialog creates the tree.
  if (!m_tree) return;
  // Under the title strip and its rule, down to the soft-key bar.
  const int side = ByScreen(-2, -1, -1), top = corvale::ScaleY(24) + corvale::ScaleY(4);
  AnchorChildWindow(m_tree, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM, side, top, side, 0);
}
