/*
 * Implements the program's own controls and two text-fitting helpers. They are a painted label, a
 * file list that draws its empty text and hands keys to its dialog, an edit that swallows
 * disallowed characters, and a subclass that makes a window want every key. The subclass keeps the
 * replaced window procedure in a window property. ActionKeyProc reads that property on every
 * message and puts the procedure back when the window is destroyed.
 */
#include "controls/service_controls.h"

#include "controls/file_name_text.h"
#include "handset/screen_helpers.h"
#include "program/quillon_resources.h"

#include <win/dialogs.h>
#include <win/gdi.h>

namespace {

constexpr LPCWSTR kOldProcProperty = u"QuillonActionKeyOldProc";

// Rounds to the nearest pixel: a value of 1 at 192 dpi gives (192 + 48) / 96 = 2.
int ScaledX(int value) { return (value * GetScreenDpiX() + 48) / 96; }

// Answers WM_GETDLGCODE itself. Every other message goes to the procedure saved by
// SubclassActionKey, or to DefWindowProcW when the property is gone.
LRESULT CALLBACK ActionKeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto old = reinterpret_cast<WNDPROC>(::GetPropW(window, kOldProcProperty));
  if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (message == WM_NCDESTROY) {
    // The window goes: it keeps its own procedure for what is left, and no property.
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    ::RemovePropW(window, kOldProcProperty);
  }
  return old != nullptr ? ::CallWindowProcW(old, window, message, wParam, lParam)
                        : ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

CLabelCtrl::CLabelCtrl() : m_brush(::CreateSolidBrush(::GetSysColor(COLOR_STATIC))) {}

CLabelCtrl::~CLabelCtrl() {
  if (m_brush != nullptr) ::DeleteObject(m_brush);
}

void CLabelCtrl::SetText(LPCWSTR text) {
  // A null text is kept as empty, and the text is stored even before the window exists, to be
  // painted once it does.
  m_text = text != nullptr ? text : u"";
  if (m_hWnd == nullptr) return;
  // The window's own text too, so that what the label shows can be read like any static's.
  ::DefWindowProcW(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_text)));
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CLabelCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL&) {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, m_brush);
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  client.left += ScaledX(1);
  ::DrawTextW(dc, m_text, -1, &client, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

LRESULT CFileListCtrl::OnPaint(UINT, WPARAM, LPARAM, BOOL& handled) {
  // A list with items paints itself; only an empty list draws m_emptyText, two fifths of the way
  // down, centred and wrapped.
  if (ListView_GetItemCount(m_hWnd) > 0) {
    handled = FALSE;
    return 0;
  }
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  client.top += (client.bottom - client.top) * 2 / 5;
  ::DrawTextW(dc, m_emptyText, -1, &client, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  ::EndPaint(m_hWnd, &paint);
  return 0;
}

LRESULT CFileListCtrl::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL& handled) {
  const HWND dialog = ::GetParent(m_hWnd);
  const int count = ListView_GetItemCount(m_hWnd);
  const int focused = ListView_GetNextItem(m_hWnd, -1, LVNI_FOCUSED);
  // Enter acts as the dialog's OK command.
  if (key == VK_RETURN) {
    ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    return 0;
  }
  // Left goes up a folder as the Up soft key does (its command), unless the dialog's default
  // button is 103.
  if (key == VK_LEFT && LOWORD(::SendMessageW(dialog, DM_GETDEFID, 0, 0)) != 103) {
    ::SendMessageW(dialog, WM_COMMAND, IDM_UP, 0);
    return 0;
  }
  // At either end of the list the arrows move on to the dialog's next control.
  if ((key == VK_UP && (count == 0 || focused <= 0)) || (key == VK_DOWN && (count == 0 || focused >= count - 1))) {
    ::SendMessageW(dialog, WM_NEXTDLGCTL, 0, 0);
    return 0;
  }
  handled = FALSE;
  return 0;
}

LRESULT CFileListCtrl::OnGetDlgCode(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
  // Keeps the list view's own dialog code and adds the arrows, so that the dialog manager passes
  // them to OnKeyDown instead of moving the focus.
  return DefWindowProc(message, wParam, lParam) | DLGC_WANTARROWS;
}

LRESULT CFileNameEdit::OnChar(UINT, WPARAM character, LPARAM, BOOL& handled) {
  // Marking a disallowed character as handled keeps it from the edit control; allowed characters
  // go on to the control's own procedure.
  handled = !IsValidFileNameChar(static_cast<WCHAR>(character));
  return 0;
}

bool SubclassActionKey(HWND window) {
  if (!::IsWindow(window)) return false;
  // Checking the current procedure first stops a second call from saving ActionKeyProc as the old
  // procedure, which would make it call itself.
  const LONG_PTR old = ::GetWindowLongPtrW(window, GWLP_WNDPROC);
  if (old == reinterpret_cast<LONG_PTR>(ActionKeyProc)) return true;  // once is enough
  ::SetPropW(window, kOldProcProperty, reinterpret_cast<HANDLE>(old));
  ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ActionKeyProc));
  return true;
}

void PrepareSingleColumnList(HWND list, LPCWSTR title) {
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = 100;
  column.pszText = const_cast<LPWSTR>(title);
  ::SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

std::u16string TailThatFits(HWND window, const std::u16string& text, int room) {
  HDC dc = ::GetDC(window);
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  size_t drop = 0;
  // Drops one character at a time from the left until the rest fits, and stops with one character
  // left even when that does not fit. Example: "abcdef" in a room that fits three characters gives
  // "def".
  for (; drop + 1 < text.size(); ++drop) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str() + drop, static_cast<int>(text.size() - drop), &size);
    if (size.cx <= room) break;
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(window, dc);
  return text.substr(drop);
}

std::u16string PathEndThatFits(HWND window, const std::u16string& path, int room) {
  HDC dc = ::GetDC(window);
  HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0)));
  const auto fits = [&](const std::u16string& text) {
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx <= room;
  };
  std::u16string shown = path;
  if (!fits(shown)) {
    // Whole names first: a name cut in two ("y Documents") reads as another folder.
    shown.clear();
    // The search starts past the first character, so a leading '\' is never tried. The first slash
    // whose tail fits after "..." wins, which keeps the most folder names.
    for (size_t slash = path.find(u'\\', 1); slash != std::u16string::npos && shown.empty(); slash = path.find(u'\\', slash + 1))
      if (fits(u"..." + path.substr(slash))) shown = u"..." + path.substr(slash);
    const size_t last = path.rfind(u'\\');
    // When no tail made of whole names fits, the cut falls inside the last name, keeping at least
    // its final character.
    for (size_t from = last == std::u16string::npos ? 0 : last + 1; shown.empty() && from < path.size(); ++from)
      if (fits(u"..." + path.substr(from)) || from + 1 == path.size()) shown = u"..." + path.substr(from);
    // When no character of the last name can be tried, as for a path ending in '\', only "..." is
    // shown.
    if (shown.empty()) shown = u"...";
  }
  ::SelectObject(dc, oldFont);
  ::ReleaseDC(window, dc);
  return shown;
}
