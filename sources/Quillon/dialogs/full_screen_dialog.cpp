#include "dialogs/full_screen_dialog.h"

#include "handset/dialog_fonts.h"

#include <win/dialogs.h>
#include <win/gdi.h>

namespace {

bool IsPushButton(HWND window) {
  WCHAR name[16] = {};
  ::GetClassNameW(window, name, 16);
  const LONG_PTR type = ::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK;
  return CString(name).CompareNoCase(u"BUTTON") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
}

int ScaledY(int value) { return (value * GetScreenDpiY() + 48) / 96; }

}  // namespace

void SetTextFonts(HWND parent) {
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const HFONT font = GetDialogFont(IsPushButton(child) ? TRUE : FALSE);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SetTextFonts(child);
  }
}

void MoveChildrenDown(HWND dialog, int pixels) {
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    ::MoveWindow(child, r.left, r.top + pixels, r.right - r.left, r.bottom - r.top, FALSE);
  }
}

// The dialogs' one title strip, as the new-source dialog and the options pages draw it: 23 pixels
// at 96 dpi, the title in bold Tahoma in the accent colour, indented as theirs, and a black rule
// under it. The band is the strip and its rule.
int TitleStripHeight() { return ScaledY(23); }

int HeaderBandHeight(HWND) { return TitleStripHeight() + ScaledY(1); }

void PaintHeaderBand(HWND, HDC dc, LPCWSTR title) { DrawDialogTitle(dc, title, TitleStripHeight(), 0, TRUE); }

HWND CreateSoftKeyBar(HWND dialog, int barId) {
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.dwFlags = SHCMBF_HMENU;
  bar.nToolBarId = barId;
  bar.hInstRes = CLibraryModule::GetResourceInstance();
  if (!SHCreateMenuBar(&bar)) return nullptr;
  GetLocalizer().LocalizeMenuBar(bar.hwndMB, TRUE);
  // The dialog ends where the bar begins: what it lays out down to its foot (a list, a tree)
  // would otherwise run on under the bar, its last rows out of sight.
  FitToWorkArea(dialog);
  return bar.hwndMB;
}
