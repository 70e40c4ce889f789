/*
 * Implements the shared dialog look and the process-wide dialog fonts. Before runs ahead of the
 * dialog's own handling and may consume a message; After runs once the dialog has handled it. For
 * WM_PAINT, Before calls BeginPaint and draws the title, and After calls EndPaint, with m_paint
 * and m_paintDc carrying the paint between them. The scroll offset, updated in both, hides the
 * title once the page is scrolled. SubclassControl replaces a control's window procedure and keeps
 * the old one in a process-wide map until the control is destroyed.
 */
#include "look/dialog_look.h"

#include "handset/dialog_fonts.h"
#include "handset/dialog_helpers.h"
#include "localizer/localizer.h"
#include "look/screen_scaling.h"

#include <win/gdi.h>
#include <win/painting.h>
#include <win/device.h>
#include <win/scroll_bars.h>

#include <mutex>
#include <unordered_map>

namespace {

// When a WM_SETTINGCHANGE carries this wParam, After resets the scroll offset to 0.
constexpr WPARAM kSettingChangeReset = 0x3002;

// True only for a window of class BUTTON (in any case) with a push or default push style. Longer
// class names are cut to the 16-unit buffer and fail the compare.
bool IsPushButton(HWND window) {
  WCHAR name[16] = {};
  GetClassNameW(window, name, 16);
  if (_wcsicmp(name, u"BUTTON") != 0) return false;
  const DWORD type = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Recurses into each child's own children, so controls nested in child windows get fonts too.
// FALSE skips redrawing each one.
void SetFontsBelow(HWND parent, HFONT normal, HFONT bold) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SetWindowFont(child, IsPushButton(child) ? bold : normal, FALSE);
    SetFontsBelow(child, normal, bold);
  }
}

}  // namespace

HFONT GetOptionsFont(bool bold) {
  // Made once a process (again on another device's screen, as a test moves between devices) and
  // released at exit. The large size is the whole growth: it is not grown again.
  struct Fonts {
    HFONT normal = nullptr, bold = nullptr;
    unsigned generation = 0;
    void Release() {
      for (HFONT* f : {&normal, &bold}) {
        if (*f) DeleteObject(*f);
        *f = nullptr;
      }
    }
    ~Fonts() { Release(); }
  };
  // The fonts are built lazily on first use and deleted by the destructor at exit; the mutex
  // guards the check-and-create.
  static Fonts fonts;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  // A changed root generation drops both fonts, so the next calls build them at the current
  // screen's scale.
  if (fonts.generation != qor::device::RootGeneration()) {
    fonts.Release();
    fonts.generation = qor::device::RootGeneration();
  }
  // slot refers into fonts, so a font created here is kept for every later call.
  HFONT& slot = bold ? fonts.bold : fonts.normal;
  if (!slot) {
    const bool large = UseLargeFonts() != FALSE;
    LOGFONTW lf{};
    lf.lfHeight = corvale::ScaleY(large ? 14 : 13);
    // In large-fonts mode the bold font is normal weight. At 192 dpi the normal height is
    // ScaleY(13) = 26 pixels, and 28 in large mode.
    lf.lfWeight = bold && !large ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    wcscpy(lf.lfFaceName, u"Tahoma");
    slot = CreateFontIndirectW(&lf);
  }
  return slot;
}

void SetDialogFonts(HWND dialog) {
  HFONT normal = GetOptionsFont(false), bold = GetOptionsFont(true);
  // The dialog itself gets the normal font before its children do.
  SetWindowFont(dialog, normal, FALSE);
  SetFontsBelow(dialog, normal, bold);
}

CDialogLook::CDialogLook(DialogLookOptions options, UINT titleId) : m_options(options), m_titleId(titleId) {
  // The message is registered only when removeScrollBar is set; an id of 0 leaves scroll-bar
  // removal off throughout.
  if (options.removeScrollBar) m_disableScrollBarMessage = RegisterWindowMessageW(u"DisableScrollBarMessage");
}

BOOL CDialogLook::Before(CWnd& dialog, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  HWND hwnd = dialog.m_hWnd;
  // Checked before the switch because a registered message id is not a constant. It clears
  // WS_VSCROLL and goes no further.
  if (m_disableScrollBarMessage && message == m_disableScrollBarMessage) {
    SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~static_cast<LONG>(WS_VSCROLL));
    *result = 0;
    return TRUE;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (m_options.controlFonts) SetDialogFonts(hwnd);
      // A title set with SetTitle wins; the string is loaded only when no title is set and the id
      // is positive.
      if (m_title.IsEmpty() && static_cast<int>(m_titleId) > 0) m_title = LoadLocalizedString(m_titleId);
      // Posted, not done at once, so WS_VSCROLL is cleared after the dialog's initialisation has
      // run.
      if (m_disableScrollBarMessage) PostMessageW(hwnd, m_disableScrollBarMessage, 0, 0);
      break;
    case WM_SETTINGCHANGE:
      if (m_disableScrollBarMessage) PostMessageW(hwnd, m_disableScrollBarMessage, 0, 0);
      break;
    case WM_VSCROLL:
      if (!m_title.IsEmpty()) {
        // During thumb tracking the offset is the thumb position negated, e.g. dragging to 40
        // gives -40 and hides the title. Other scroll codes leave it for After to read the settled
        // position.
        m_scrollOffset = LOWORD(wParam) == SB_THUMBTRACK ? -static_cast<int>(HIWORD(wParam)) : m_scrollOffset;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    case WM_PAINT:
      if (!m_title.IsEmpty()) {
        // The check avoids a second BeginPaint while one is still open; After's EndPaint closes
        // it.
        if (!m_paintDc) m_paintDc = BeginPaint(hwnd, &m_paint);
        PaintTitle(hwnd, m_paintDc);
      }
      break;
    case WM_INITMENUPOPUP:
      // A nonzero HIWORD(lParam) marks the window menu, which is left alone.
      if (m_options.popupCommandState && !HIWORD(lParam)) CCmdUI::UpdatePopup(reinterpret_cast<HMENU>(wParam), &dialog);
      break;
    case WM_LBUTTONDOWN:
      if (m_options.swallowBackgroundTaps) {
        *result = 0;
        return TRUE;
      }
      break;
    default: break;
  }
  return FALSE;
}

void CDialogLook::After(CWnd& dialog, UINT message, WPARAM wParam, LPARAM) {
  HWND hwnd = dialog.m_hWnd;
  // The dialog's own handling may have destroyed the window, so nothing runs on a handle that is
  // gone.
  if (!IsWindow(hwnd)) return;
  switch (message) {
    case WM_INITDIALOG:
      if (m_options.inputPanelPreference) CreateSipPref(hwnd);
      break;
    case WM_VSCROLL:
      if (!m_title.IsEmpty() && LOWORD(wParam) != SB_THUMBTRACK) {
        m_scrollOffset = -GetScrollPos(hwnd, SB_VERT);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      break;
    case WM_SIZE: {
      RECT client{};
      GetClientRect(hwnd, &client);
      m_width = client.right - client.left;
      // A resize can move the scroll position, so the offset is read again.
      m_scrollOffset = -GetScrollPos(hwnd, SB_VERT);
      break;
    }
    case WM_SETTINGCHANGE:
      if (wParam == kSettingChangeReset) m_scrollOffset = 0;
      break;
    case WM_PAINT:
      if (m_paintDc) {
        EndPaint(hwnd, &m_paint);
        m_paintDc = nullptr;
      }
      break;
    default: break;
  }
}

void CDialogLook::PaintTitle(HWND dialog, HDC dc) const {
  // The dialogs' one title style: bold text in the accent colour on the page's ground, a black
  // rule under it across the width. Scrolled at all, it is gone whole, as the controls that
  // scroll with it: a sliver at the top reads as a cut line of something.
  if (m_scrollOffset < 0) return;
  RECT client{};
  GetClientRect(dialog, &client);
  const int width = client.right - client.left;
  // The strip runs from the offset down 24 pixels at 96 dpi (48 at 192 dpi), with 8 pixels of
  // margin on each side.
  const int line = corvale::ScaleY(24) + m_scrollOffset;
  HGDIOBJ oldFont = SelectObject(dc, GetOptionsFont(true));
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  SetBkMode(dc, TRANSPARENT);
  RECT text{corvale::ScaleX(8), m_scrollOffset, width - corvale::ScaleX(8), line};
  DrawTextW(dc, m_title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  // The old font goes back into the DC before the separator is drawn.
  SelectObject(dc, oldFont);
  DrawSeparatorLine(dc, line, width);
}

// ---- taking over controls for taps ------------------------------------------------------------

namespace {

// The previous window procedure of each subclassed control, keyed by handle and guarded by the
// mutex.
struct Subclassed {
  std::mutex lock;
  std::unordered_map<HWND, WNDPROC> previous;
};

Subclassed& AllSubclassed() {
  // Allocated and never deleted, so the map is still usable while static destructors run at exit.
  static Subclassed* all = new Subclassed;
  return *all;
}

// With forget set, the entry is removed as it is read. Returns null for a control that was never
// subclassed.
WNDPROC PreviousProc(HWND window, bool forget) {
  Subclassed& all = AllSubclassed();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = all.previous.find(window);
  if (it == all.previous.end()) return nullptr;
  WNDPROC proc = it->second;
  if (forget) all.previous.erase(it);
  return proc;
}

LRESULT CALLBACK TapControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A tap goes to the framework object's DefWindowProc, skipping the previous procedure; a window
  // with no permanent object falls through to the previous one.
  if (message == WM_LBUTTONDOWN) {
    if (CWnd* object = CWnd::FromHandlePermanent(window)) return object->DefWindowProc(message, wParam, lParam);
  }
  // On WM_DESTROY the old procedure is restored and forgotten before it handles the message, so
  // the map holds no handle that a later window could reuse.
  if (message == WM_DESTROY) {
    WNDPROC previous = PreviousProc(window, true);
    if (!previous) return DefWindowProcW(window, message, wParam, lParam);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    return CallWindowProcW(previous, window, message, wParam, lParam);
  }
  WNDPROC previous = PreviousProc(window, false);
  return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                  : DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

BOOL SubclassControl(HWND control) {
  if (!IsWindow(control)) return FALSE;
  Subclassed& all = AllSubclassed();
  std::lock_guard<std::mutex> guard(all.lock);
  // Refuses a handle already in the map, so the saved procedure is never overwritten with
  // TapControlProc itself.
  if (all.previous.count(control)) return FALSE;
  all.previous[control] =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TapControlProc)));
  return TRUE;
}
