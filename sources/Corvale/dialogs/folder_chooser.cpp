#include "dialogs/folder_chooser.h"

#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "localizer/localizer.h"

namespace {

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
      m_extensions(extensions), m_images(images), m_look(DialogLookOptions{true, true, true, true, false}) {
  InitModalIndirect(m_template.Get(), parent);
}

LRESULT CFolderSelectionDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return m_look.Run(*this, message, wParam, lParam,
                    [this](UINT m, WPARAM w, LPARAM l) { return CDialog::WindowProc(m, w, l); });
}

BOOL CFolderSelectionDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree = CreateWindowExW(0, WC_TREEVIEW, u"",
                           WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS |
                               TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                           0, 0, 10, 10, m_hWnd, reinterpret_cast<HMENU>(IDC_TREE), nullptr, nullptr);
  const int width = ByScreen(180, 120, 90), height = ByScreen(40, 26, 20);
  m_ok = CreateWindowExW(0, u"BUTTON", LocalizeText(u"OK"), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 0, 0, width,
                         height, m_hWnd, reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  m_cancel = CreateWindowExW(0, u"BUTTON", LocalizeText(u"Cancel"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, width,
                             height, m_hWnd, reinterpret_cast<HMENU>(IDCANCEL), nullptr, nullptr);
  SetDialogFonts(m_hWnd);
  if (m_images) TreeView_SetImageList(m_tree, m_images, TVSIL_NORMAL);
  HTREEITEM root = InsertFolderTreeItem(m_tree, TVI_ROOT, u"\\", 0, kFolderWithContent);
  TreeView_Expand(m_tree, root, TVE_EXPAND);
  WalkFolderTree(m_tree, m_path, m_extensions);
  m_look.SetTitle(m_title);
  SubclassControl(m_tree);
  SubclassControl(m_ok);
  SubclassControl(m_cancel);
  Layout();
  return TRUE;
}

void CFolderSelectionDialog::OnItemExpanding(NMHDR* header, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMTREEVIEWW*>(header);
  if ((change->action & TVE_EXPAND) && HasPlaceholder(m_tree, change->itemNew.hItem))
    FillFolderTreeItem(m_tree, change->itemNew.hItem, m_extensions);
  *result = FALSE;
}

void CFolderSelectionDialog::OnSelectionChanged(NMHDR*, LRESULT*) {
  const CString path = FolderTreeItemPath(m_tree, TreeView_GetSelection(m_tree));
  ::EnableWindow(m_ok, !path.IsEmpty() && IsChoosablePath(path, m_extensions));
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
  if (path.IsEmpty() || !IsChoosablePath(path, m_extensions)) return;
  m_path = path;
  EndDialog(IDOK);
}

void CFolderSelectionDialog::OnSize(UINT type, int width, int height) {
  CDialog::OnSize(type, width, height);
  Layout();
}

void CFolderSelectionDialog::Layout() {
  if (!m_tree) return;
  const int side = ByScreen(-2, -1, -1), edge = ByScreen(10, 6, 5);
  AnchorChildWindow(m_tree, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM, side, ByScreen(48, 32, 24), side,
                    ByScreen(60, 40, 30));
  const DWORD corner = ANCHOR_RIGHT | ANCHOR_BOTTOM | ANCHOR_KEEP_WIDTH | ANCHOR_KEEP_HEIGHT;
  AnchorChildWindow(m_ok, corner, 0, 0, ByScreen(210, 140, 105), edge);
  AnchorChildWindow(m_cancel, corner, 0, 0, edge, edge);
}
