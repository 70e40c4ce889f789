/*
 * Supplies the bases of the options pages. The first is a property page with a localised title
 * that marks its sheet done on OK or Cancel; the second is a command bar that localises its menu.
 * CGlobalOptionsPage builds on the first. It creates its menu bar in OnInitDialog and ends the
 * page if that fails. It shows the bar only while the page is active, runs key messages through
 * its accelerators and wraps every message in its CDialogLook.
 */
#include "pages/option_page.h"

#include "handset/dialog_helpers.h"
#include "handset/screen_helpers.h"
#include "dialogs/about_box.h"
#include "localizer/localizer.h"
#include "program/corvale_resources.h"

#include <win/accelerators.h>

namespace {

// Notifications answered for every control: the gesture query and its companion.
constexpr UINT kGestureQuery = static_cast<UINT>(-16);
// OnNotify answers both codes with 1 and does not pass them on.
constexpr UINT kGestureCompanion = static_cast<UINT>(-50);

}  // namespace

// ---- page with a translated title ------------------------------------------------------------

CTitlePropertyPage::CTitlePropertyPage(UINT templateId, UINT captionId) : CPropertyPage(templateId) {
  // A caption id of 0 keeps the template's title.
  if (captionId) SetTitle(LoadLocalizedString(captionId));
}

// Null when the parent has no permanent framework object or is not that sheet type; EndStep then
// just ends the page.
CTranscriberFriendlyPropertySheet* CTitlePropertyPage::Sheet() const {
  return dynamic_cast<CTranscriberFriendlyPropertySheet*>(CWnd::FromHandlePermanent(GetParent()));
}

void CTitlePropertyPage::EndStep() {
  if (CTranscriberFriendlyPropertySheet* sheet = Sheet()) sheet->SetDone();
  CPropertyPage::OnOK();
}

// OK and Cancel both end the same way, through CPropertyPage::OnOK.
void CTitlePropertyPage::OnOK() { EndStep(); }
void CTitlePropertyPage::OnCancel() { EndStep(); }

// ---- menu bar --------------------------------------------------------------------------------

BOOL CCeCommandBarTranslating::InsertMenuBar(UINT menuId) {
  // The menu is loaded from the resource module and localised before it is inserted; a missing
  // menu gives FALSE.
  HMENU menu = LoadMenuW(AfxGetResourceHandle(), MAKEINTRESOURCEW(menuId));
  if (!menu) return FALSE;
  GetLocalizer().LocalizeMenu(menu);
  return InsertMenu(menu);
}

// ---- option page -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CGlobalOptionsPage, CTitlePropertyPage)
  ON_WM_ACTIVATE()
  ON_COMMAND(ID_ABOUT, OnAbout)
END_MESSAGE_MAP()

CGlobalOptionsPage::CGlobalOptionsPage(UINT templateId, UINT captionId)
    : CTitlePropertyPage(templateId, captionId), m_look(DialogLookOptions{true, true, true, true, false}, IDS_OPTIONS_TITLE) {}

BOOL CGlobalOptionsPage::OnInitDialog() {
  CTitlePropertyPage::OnInitDialog();
  if (!m_menuBar.Create(this) || !m_menuBar.InsertMenuBar(IDR_OPTIONS_MENU)) {
    // Without a menu bar the page ends with code 2 and initialisation reports FALSE.
    EndDialog(2);
    return FALSE;
  }
  // The page's bar takes the bottom of the work area: the sheet and its tabs stay above it.
  FitToWorkArea(GetParent());
  GetLocalizer().LocalizeDialog(m_hWnd);
  // Set only once the bar exists and the dialog has been localised.
  m_initialised = true;
  // May be null, in which case WindowProc skips translation.
  m_accelerators = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_ACCELERATORS));
  return TRUE;
}

void CGlobalOptionsPage::ShowMenuBar(bool show) {
  if (!m_menuBar.m_hWnd) return;
  m_menuBar.Show(show);
  // Raised to the top of the z-order so the page's controls do not cover it.
  if (show) SetWindowPos(m_menuBar.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL CGlobalOptionsPage::OnSetActive() {
  ShowMenuBar(true);
  return CTitlePropertyPage::OnSetActive();
}

BOOL CGlobalOptionsPage::OnKillActive() {
  // If the base refuses to leave, e.g. when data validation fails, the bar stays shown.
  if (!CTitlePropertyPage::OnKillActive()) return FALSE;
  ShowMenuBar(false);
  return TRUE;
}

LRESULT CGlobalOptionsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A key the accelerators translate sends its command, and the message stops here.
  if (m_accelerators && message >= WM_KEYFIRST && message <= WM_KEYLAST) {
    MSG msg{m_hWnd, message, wParam, lParam, 0, {0, 0}};
    if (TranslateAcceleratorW(m_hWnd, m_accelerators, &msg)) return 0;
  }
  // Every other message is wrapped by the look, with the base WindowProc as the dialog's own
  // handling.
  return m_look.Run(*this, message, wParam, lParam,
                    [this](UINT m, WPARAM w, LPARAM l) { return CTitlePropertyPage::WindowProc(m, w, l); });
}

BOOL CGlobalOptionsPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // A null header is passed on to the base.
  if (header && (header->code == kGestureQuery || header->code == kGestureCompanion)) {
    *result = 1;
    return TRUE;
  }
  return CTitlePropertyPage::OnNotify(wParam, lParam, result);
}

void CGlobalOptionsPage::OnActivate(UINT, HWND, BOOL) {
  m_activated = true;
  Default();
}

void CGlobalOptionsPage::OnAbout() { ShowAbout(); }

// High-resolution is checked before 320 by 320, so Margin(10, 6, 5) gives 10, 6 or 5 in that
// order.
int CGlobalOptionsPage::Margin(int hiRes, int square, int other) {
  return IsHiResScreen() ? hiRes : Is320x320Screen() ? square : other;
}
