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

int HeaderBandHeight(HWND dialog) {
  RECT band{0, 0, 7, 15};
  ::MapDialogRect(dialog, &band);
  return band.bottom;
}

void PaintHeaderBand(HWND dialog, HDC dc, LPCWSTR title) {
  // The dialogs' one title style (as the new-source dialog's strip): bold Tahoma in the accent
  // colour, a black rule under the band.
  RECT band{0, 0, 7, 15};
  ::MapDialogRect(dialog, &band);
  RECT client{};
  ::GetClientRect(dialog, &client);
  RECT text{band.right, 0, client.right, band.bottom};
  LOGFONTW lf{};
  lf.lfHeight = ScaledY(13);
  lf.lfWeight = FW_BOLD;
  wcscpy(lf.lfFaceName, u"Tahoma");
  HFONT font = ::CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  ::DrawTextW(dc, title, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::DeleteObject(font);
  RECT line{0, band.bottom - ScaledY(1), client.right, band.bottom};
  ::FillRect(dc, &line, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

HWND CreateSoftKeyBar(HWND dialog, int barId) {
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.dwFlags = SHCMBF_HMENU;
  bar.nToolBarId = barId;
  bar.hInstRes = CLibraryModule::GetResourceInstance();
  if (!SHCreateMenuBar(&bar)) return nullptr;
  GetLocalizer().LocalizeMenuBar(bar.hwndMB, TRUE);
  return bar.hwndMB;
}
