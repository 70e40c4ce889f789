/*
 * Runs the Cache page. OnInitDialog reads the cache and satellite-image folders from the client
 * config, RefreshSize writes the cache's size into the page, OnBrowse opens the folder chooser,
 * and OnOK hands the folder to ApplyCacheFolder. m_startFolder keeps the folder as loaded, so OnOK
 * can tell whether it changed. OnSize anchors the controls to the right edge, and PlaceSize then
 * fits the size text beside or under its label.
 */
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

// The longest folder the edit box accepts, checked by DDV_MaxChars when data is read back.
constexpr int kLongestFolder = 255;

// One folder bitmap, 32 pixels square on a high-resolution screen and 16 otherwise, with magenta
// as the mask colour. If the bitmap fails to load, the list is returned empty. The page owns the
// list and destroys it in its destructor.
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
  // Built only once, so a second OnInitDialog does not leak a list.
  if (!m_folderImages) m_folderImages = FolderImages();
  return TRUE;
}

// The size into its text, and every member back into its control (a typed folder is lost).
void CGlobalOptionsCachePage::RefreshSize() {
  m_sizeText = FormatByteSize(m_satelliteImages.GetTotalSize());
  UpdateData(FALSE);
  // Before initialisation PlaceSize is skipped; OnSize places the text once layout runs.
  if (IsInitialised()) PlaceSize();
}

void CGlobalOptionsCachePage::OnBrowse() {
  // Reads the edit box first, so the chooser opens on a folder the user typed.
  UpdateData(TRUE);
  // No extension map is passed, so the chooser lists only folders and any selection may be chosen.
  // The page keeps ownership of the images.
  CFolderSelectionDialog chooser(m_folder, LoadLocalizedString(IDS_CHOOSE_FOLDER), nullptr, m_folderImages, this);
  if (chooser.DoModal() != IDOK) return;
  // Only the member and the control change here; the folder takes effect in OnOK.
  m_folder = chooser.GetPath();
  ::SetDlgItemTextW(m_hWnd, IDC_CACHE_FOLDER, m_folder);
}

void CGlobalOptionsCachePage::ClearCache() {
  // Asks first. Only on Yes are the images cleared, the size refreshed and the sheet told that the
  // cache changed.
  if (AfxMessageBox(LoadLocalizedString(IDS_CLEAR_QUESTION), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_satelliteImages.Clear();
  RefreshSize();
  SetCacheChanged();
}

void CGlobalOptionsCachePage::OnOK() {
  UpdateData(TRUE);
  // An invalid folder only shows a warning; the change check and the base OnOK still run.
  if (ApplyCacheFolder(GetClientConfig(), m_satelliteImages, m_folder) == kCacheFolderInvalid)
    AfxMessageBox(LoadLocalizedString(IDS_INVALID_CACHE_FOLDER), MB_OK);
  if (CacheFolderChanged(m_startFolder, m_folder)) SetCacheChanged();
  CGlobalOptionsPage::OnOK();
}

void CGlobalOptionsCachePage::OnSize(UINT type, int width, int height) {
  CGlobalOptionsPage::OnSize(type, width, height);
  // Anchors are applied only after initialisation, before which the controls may not be laid out.
  if (!IsInitialised()) return;
  // Margin picks one of three values by screen: high-resolution, 320 by 320, or any other.
  AnchorChildWindow(GetDlgItem(IDC_CACHE_FOLDER), ANCHOR_RIGHT, 0, 0, Margin(70, 46, 35), 0);
  const int margin = Margin(10, 6, 5);
  for (int id : {IDC_BROWSE, IDC_CLEAR_CACHE}) AnchorChildWindow(GetDlgItem(id), ANCHOR_RIGHT | ANCHOR_KEEP_WIDTH, 0, 0, margin, 0);
  PlaceSize();
}

void CGlobalOptionsCachePage::PlaceSize() {
  const HWND size = ::GetDlgItem(m_hWnd, IDC_CACHE_SIZE), clear = ::GetDlgItem(m_hWnd, IDC_CLEAR_CACHE);
  if (!size || !clear) return;
  // Converts a child's screen rectangle to page coordinates, mapping both corners.
  const auto inPage = [this](HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT button = inPage(clear);
  const RECT text = inPage(size);
  // Its label: the text on Clear's row, left of it (the template gives it no identifier).
  HWND label = nullptr;
  RECT labelAt{};
  // Picks the rightmost child that starts left of Clear and overlaps its row vertically, other
  // than the size text and Clear itself.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const RECT r = inPage(child);
    if (child != size && child != clear && r.left < button.left && r.top < button.bottom && r.bottom > button.top &&
        (!label || r.left > labelAt.left)) {
      label = child;
      labelAt = r;
    }
  }
  if (!label) return;
  // The label is cut to the room left before Clear, never below 0.
  const int gap = Margin(10, 6, 5);
  // Each box as wide as its text: a box reaching under its neighbour paints its ground over it.
  const int labelWidth = std::min<int>(TextWidthOf(label), std::max<int>(0, button.left - gap - labelAt.left));
  ::MoveWindow(label, labelAt.left, labelAt.top, labelWidth, labelAt.bottom - labelAt.top, TRUE);
  const int needed = TextWidthOf(size) + 1;
  const int height = text.bottom - text.top;
  // For example, a label at 10 that is 60 wide with a gap of 5 puts the size text at 75. It stays
  // on that row only if 75 plus its width ends no later than Clear's left minus 5.
  const int besideLabel = labelAt.left + labelWidth + gap;
  if (besideLabel + needed <= button.left - gap) {
    ::MoveWindow(size, besideLabel, labelAt.top, needed, height, TRUE);
  } else {
    // Too wide for the row ("1000 bytes" on a narrow screen): under the label, from its left.
    const int top = std::max(labelAt.bottom, button.bottom) + gap / 2;
    ::MoveWindow(size, labelAt.left, top, needed, height, TRUE);
  }
}

// Measures at most the first 63 characters in the control's own font, which must be selected into
// the DC first for the width to match.
int CGlobalOptionsCachePage::TextWidthOf(HWND window) {
  WCHAR text[64] = {};
  const int length = ::GetWindowTextW(window, text, 64);
  HDC dc = ::GetDC(window);
  const HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text, length, &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return extent.cx;
}

LRESULT CGlobalOptionsCachePage::OnHelp(WPARAM, LPARAM) {
  ShowHelp(u"options_cache");
  // TRUE tells the sender that WM_HELP was handled.
  return TRUE;
}
