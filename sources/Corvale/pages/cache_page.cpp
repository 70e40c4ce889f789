#include "pages/cache_page.h"

#include "cache/cache_folder_change.h"
#include "config/client_config.h"
#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "dialogs/folder_chooser.h"
#include "localizer/localizer.h"
#include "program/corvale_resources.h"
#include "sheet/change_flags.h"

#include <win/resource_images.h>

#include <algorithm>

namespace {

constexpr int kLongestFolder = 255;

HIMAGELIST FolderImages() {
  const bool large = IsHiResScreen();
  const int side = large ? 32 : 16;
  HIMAGELIST images = ImageList_Create(side, side, ILC_COLOR | ILC_MASK, 1, 0);
  HBITMAP folder = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(large ? IDB_FOLDER_LARGE : IDB_FOLDER_SMALL));
  if (images && folder) ImageList_AddMasked(images, folder, RGB(255, 0, 255));
  if (folder) DeleteObject(folder);
  return images;
}

}  // namespace

BEGIN_MESSAGE_MAP(CGlobalOptionsCachePage, CGlobalOptionsPage)
  ON_BN_CLICKED(IDC_BROWSE, OnBrowse)
  ON_BN_CLICKED(IDC_CLEAR_CACHE, ClearCache)
  ON_WM_SIZE()
  ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

CGlobalOptionsCachePage::CGlobalOptionsCachePage() : CGlobalOptionsPage(IDD_CACHE_PAGE, IDS_CACHE) {}

CGlobalOptionsCachePage::~CGlobalOptionsCachePage() {
  if (m_folderImages) ImageList_Destroy(m_folderImages);
}

void CGlobalOptionsCachePage::DoDataExchange(CDataExchange* dx) {
  DDX_Text(dx, IDC_CACHE_FOLDER, m_folder);
  DDV_MaxChars(dx, m_folder, kLongestFolder);
  DDX_Text(dx, IDC_CACHE_SIZE, m_sizeText);
}

BOOL CGlobalOptionsCachePage::OnInitDialog() {
  if (!CGlobalOptionsPage::OnInitDialog()) return FALSE;
  CClientConfig& config = GetClientConfig();
  m_folder = config.GetCacheDir();
  m_startFolder = m_folder;
  m_satelliteImages.SetFolder(config.GetSatelliteImagesDir());
  RefreshSize();
  if (!m_folderImages) m_folderImages = FolderImages();
  return TRUE;
}

// The size into its text, and every member back into its control (a typed folder is lost).
void CGlobalOptionsCachePage::RefreshSize() {
  m_sizeText = FormatByteSize(m_satelliteImages.GetTotalSize());
  UpdateData(FALSE);
}

void CGlobalOptionsCachePage::OnBrowse() {
  UpdateData(TRUE);
  CFolderSelectionDialog chooser(m_folder, LoadLocalizedString(IDS_CHOOSE_FOLDER), nullptr, m_folderImages, this);
  if (chooser.DoModal() != IDOK) return;
  m_folder = chooser.GetPath();
  ::SetDlgItemTextW(m_hWnd, IDC_CACHE_FOLDER, m_folder);
}

void CGlobalOptionsCachePage::ClearCache() {
  if (AfxMessageBox(LoadLocalizedString(IDS_CLEAR_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_satelliteImages.Clear();
  RefreshSize();
  SetCacheChanged();
}

void CGlobalOptionsCachePage::OnOK() {
  UpdateData(TRUE);
  if (ApplyCacheFolder(GetClientConfig(), m_satelliteImages, m_folder) == kCacheFolderInvalid)
    AfxMessageBox(LoadLocalizedString(IDS_INVALID_CACHE_FOLDER), MB_OK);
  if (CacheFolderChanged(m_startFolder, m_folder)) SetCacheChanged();
  CGlobalOptionsPage::OnOK();
}

void CGlobalOptionsCachePage::OnSize(UINT type, int width, int height) {
  CGlobalOptionsPage::OnSize(type, width, height);
  if (!IsInitialised()) return;
  AnchorChildWindow(GetDlgItem(IDC_CACHE_FOLDER), ANCHOR_RIGHT, 0, 0, Margin(70, 46, 35), 0);
  const int margin = Margin(10, 6, 5);
  for (int id : {IDC_BROWSE, IDC_CLEAR_CACHE}) AnchorChildWindow(GetDlgItem(id), ANCHOR_RIGHT | ANCHOR_KEEP_WIDTH, 0, 0, margin, 0);
  // The size text ends where the Clear button begins: reaching under it, the text's background,
  // drawn again whenever the size changes, would cover the button's left edge.
  const HWND size = ::GetDlgItem(m_hWnd, IDC_CACHE_SIZE), clear = ::GetDlgItem(m_hWnd, IDC_CLEAR_CACHE);
  RECT text{}, button{};
  if (size && clear && ::GetWindowRect(size, &text) && ::GetWindowRect(clear, &button) && text.right > button.left &&
      text.bottom > button.top && text.top < button.bottom) {
    POINT corner{text.left, text.top};
    ::ScreenToClient(m_hWnd, &corner);
    ::MoveWindow(size, corner.x, corner.y, std::max<LONG>(0, button.left - text.left), text.bottom - text.top, TRUE);
  }
}

LRESULT CGlobalOptionsCachePage::OnHelp(WPARAM, LPARAM) {
  ShowHelp(u"options_cache");
  return TRUE;
}
