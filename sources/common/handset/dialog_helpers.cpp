/*
 * Sets up dialog children and draws parts of full-screen dialogs. InitDialogControls walks a
 * dialog's children and picks a shared font, and sometimes a height or a one-pixel shift, from
 * each child's class and style. AnchorRect and AnchorAxis compute child positions for
 * AnchorChildWindow. DrawDialogTitle paints a title and separator strip off-screen and copies it
 * in one blit; InvalidateTitleOnScroll repaints that band when the dialog scrolls. Sizes are given
 * at 96 dpi and scaled through the screen helpers.
 */
#include "handset/dialog_helpers.h"

#include "handset/screen_helpers.h"

#include <win/shell.h>

#include <algorithm>
#include <string>

namespace {

// A child's rectangle in its parent's client coordinates.
RECT ChildRect(HWND child) {
  RECT r{0, 0, 0, 0};
  GetWindowRect(child, &r);
  // Maps from screen coordinates (null source) into the parent's client coordinates; the two
  // POINTs are the rectangle's corners.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// One axis of AnchorRect: `low`/`high` are the edges, `size` the client extent.
void AnchorAxis(LONG* low, LONG* high, int size, bool anchorLow, bool anchorHigh, bool keep, bool centre,
                int lowMargin, int highMargin) {
  // The size is taken before any edge moves so keep can restore it: low 10, high 60, anchored low
  // with margin 5 and keep gives 5..55; with no anchors, keep and centre in size 200 give 75..125.
  const LONG extent = *high - *low;
  if (anchorLow) *low = lowMargin;
  if (anchorHigh) *high = size - highMargin;
  if (keep) {
    if (anchorLow && !anchorHigh) *high = *low + extent;
    else if (anchorHigh && !anchorLow) *low = *high - extent;
    else if (!anchorLow && !anchorHigh && centre) {
      *low = (size - extent) / 2;
      *high = *low + extent;
    }
  } else if (centre) {
    // Centring without keep mirrors the anchored margin: low anchored at 5 in size 200 puts high
    // at 195; high anchored puts low at the high margin.
    if (anchorLow && !anchorHigh) *high = size - *low;
    else if (anchorHigh && !anchorLow) *low = highMargin;
  }
}

}  // namespace

void ClampComboHeight(HWND combo, int minHeight, int maxHeight) {
  // A wParam of -1 asks for the height of the selection field rather than the list items.
  LRESULT height = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  if (height == CB_ERR) return;
  if (minHeight > 0) {
    // Both bounds are 96-dpi values and a bound of 0 or less is skipped; at 192 dpi the 15..19
    // used by InitDialogControls becomes 30..38.
    int least = ScaleY(minHeight);
    if (height < least) {
      SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), least);
      // The raised height is kept, so the maximum is tested last and wins when the scaled minimum
      // exceeds it.
      height = least;
    }
  }
  if (maxHeight > 0) {
    int most = ScaleY(maxHeight);
    if (height > most) SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), most);
  }
}

void LimitWindowHeight(HWND window, int height) {
  RECT r{0, 0, 0, 0};
  if (!GetWindowRect(window, &r)) return;
  int limit = ScaleY(height);
  // Only shrinks: position and width stay, and a window already within the limit is left alone.
  if (r.bottom - r.top > limit)
    SetWindowPos(window, nullptr, 0, 0, r.right - r.left, limit, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void DrawSeparatorLine(HDC dc, int y, int width) {
  // The line is one pixel thick per 96 dpi, rounded: 1 at 96 dpi and 2 at 192 dpi.
  RECT line{0, y, width, y + (GetScreenDpiY() + 48) / 96};
  FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

HWND CreateSipPref(HWND dialog) {
  WNDCLASSW existing{};
  // The class is registered through SHInitExtraControls only when it is not already known; the
  // window is zero-sized and, without WS_VISIBLE, hidden.
  if (!GetClassInfoW(nullptr, u"SIPPREF", &existing)) SHInitExtraControls();
  return CreateWindowExW(0, u"SIPPREF", u"", WS_CHILD, 0, 0, 0, 0, dialog, nullptr, nullptr, nullptr);
}

void ResetTabControlFonts(HWND window) {
  if (!IsWindow(window)) return;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    GetClassNameW(child, name, 64);
    if (std::u16string(name) == u"SysTabControl32") SetWindowFont(child, nullptr, FALSE);
  }
}

void InitDialogControls(DIALOG_FONTS* fonts, HWND dialog, BOOL useListFont) {
  if (!fonts || !IsWindow(dialog)) return;
  // Fonts missing from the caller's struct come from the shared process fonts, made on demand.
  HFONT normal = fonts->normal ? fonts->normal : GetDialogFont(FALSE);
  HFONT bold = fonts->bold ? fonts->bold : GetDialogFont(TRUE);
  // The list font is used only when the caller asks for it, the OS build is above 22999 and the
  // device is not a Smartphone; otherwise combo boxes and edits get the normal font and a height
  // limit.
  const bool listMode = useListFont && IsOsBuildAbove22999() && !IsSmartphone();
  HFONT list = listMode ? (fonts->list ? fonts->list : GetListFont()) : nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    GetClassNameW(child, name, 64);
    const std::u16string cls(name);
    const DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if (cls == u"Button") {
      // Only BS_PUSHBUTTON and BS_DEFPUSHBUTTON fall at or below BS_DEFPUSHBUTTON, so push buttons
      // are bold while check boxes, radio buttons and group boxes get the normal font.
      if ((style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
        SetWindowFont(child, bold, FALSE);
      } else {
        SetWindowFont(child, normal, FALSE);
        RECT r{0, 0, 0, 0};
        GetWindowRect(child, &r);
        if (r.top & 1) {  // odd screen row: up one pixel so check marks line up with the text
          // The shift is tested on screen coordinates but applied in parent client coordinates,
          // which SetWindowPos expects for a child.
          RECT local = ChildRect(child);
          SetWindowPos(child, nullptr, local.left, local.top - 1, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
    } else if (cls == u"static") {
      // Statics with WS_GROUP get the normal font and every other static the bold one.
      SetWindowFont(child, (style & WS_GROUP) ? normal : bold, FALSE);
    } else if (cls == u"msctls_updown32") {
      LimitWindowHeight(child, 20);
    } else if (cls == u"SysTabControl32") {
      // The only call here that deletes the control's previous font.
      SetWindowFont(child, normal, TRUE);
    } else if (cls == u"ToolbarWindow32") {
      WCHAR text[32] = {};
      GetWindowTextW(child, text, 32);
      // A toolbar whose window text is exactly "Pivot" keeps the font it has.
      if (wcscmp(text, u"Pivot") != 0) SetWindowFont(child, normal, FALSE);
    } else if (cls == u"combobox") {
      if (listMode) {
        SetWindowFont(child, list, FALSE);
      } else {
        SetWindowFont(child, normal, FALSE);
        ClampComboHeight(child, 15, 19);
      }
    } else if (cls == u"Edit") {
      if (listMode) {
        SetWindowFont(child, list, FALSE);
      } else {
        SetWindowFont(child, normal, FALSE);
        LimitWindowHeight(child, 20);
      }
    } else {
      SetWindowFont(child, normal, FALSE);
    }
  }
}

RECT AnchorRect(RECT r, int clientWidth, int clientHeight, DWORD flags, int left, int top, int right, int bottom) {
  AnchorAxis(&r.left, &r.right, clientWidth, flags & ANCHOR_LEFT, flags & ANCHOR_RIGHT, flags & ANCHOR_KEEP_WIDTH,
             flags & ANCHOR_HCENTER, left, right);
  AnchorAxis(&r.top, &r.bottom, clientHeight, flags & ANCHOR_TOP, flags & ANCHOR_BOTTOM, flags & ANCHOR_KEEP_HEIGHT,
             flags & ANCHOR_VCENTER, top, bottom);
  return r;
}

int AnchorChildWindow(HWND child, DWORD flags, int left, int top, int right, int bottom) {
  HWND parent = GetParent(child);
  RECT client{0, 0, 0, 0};
  // GetClientRect's origin is 0,0, so right and bottom are the client width and height.
  if (!IsWindow(child) || !GetClientRect(parent, &client)) return 0;
  RECT before = ChildRect(child);
  RECT after = AnchorRect(before, client.right, client.bottom, flags, left, top, right, bottom);
  // Returns 0 without MoveWindow when nothing changed, so no repaint is caused.
  if (after.left == before.left && after.top == before.top && after.right == before.right &&
      after.bottom == before.bottom)
    return 0;
  MoveWindow(child, after.left, after.top, after.right - after.left, after.bottom - after.top, TRUE);
  return 1;
}

void StartFullScreenDialog(HWND dialog, LPCWSTR title) {
  SHMENUBARINFO bar{};
  bar.cbSize = sizeof bar;
  bar.hwndParent = dialog;
  bar.dwFlags = SHCMBF_EMPTYBAR;
  SHCreateMenuBar(&bar);
  SHINITDLGINFO init{};
  init.dwMask = SHIDIM_FLAGS;
  init.hDlg = dialog;
  init.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
  SHInitDialog(&init);
  if (title && *title) SetWindowTextW(dialog, title);
}

void FitToWorkArea(HWND window) {
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MoveWindow(window, work.left, work.top, work.right - work.left, work.bottom - work.top, TRUE);
}

void InvalidateTitleOnScroll(HWND window, int height, int position) {
  const int now = GetScrollPos(window, SB_VERT);
  if (position == now) return;
  // The title is drawn at minus the scroll position, so the smaller of the two positions shows the
  // most of it: height 30, now 10, position 20 invalidates rows 0..21.
  RECT band{0, 0, GetSystemMetrics(SM_CXSCREEN), height - std::min(now, position) + 1};
  InvalidateRect(window, &band, TRUE);
}

void DrawDialogTitle(HDC dc, LPCWSTR text, int height, int y, BOOL bold) {
  // Whole or not at all, as the controls scrolled with it: a sliver of its text and rule at the
  // top of a scrolled dialog reads as a cut line of something.
  if (y < 0) return;
  const int dpiX = GetScreenDpiX(), dpiY = GetScreenDpiY();
  const int width = GetSystemMetrics(SM_CXSCREEN);
  // The strip also holds the separator line drawn at row `height` below the title.
  const int stripHeight = height + (dpiY + 48) / 96;
  // Title and line are drawn in a memory bitmap and copied to the dc in one BitBlt.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP strip = CreateCompatibleBitmap(dc, width, stripHeight);
  HGDIOBJ oldBitmap = SelectObject(memory, strip);
  RECT all{0, 0, width, stripHeight};
  FillRect(memory, &all, GetSysColorBrush(COLOR_WINDOW));
  HFONT titleFont = nullptr;
  if (bold) {
    LOGFONTW lf{};
    // A positive height asks for a cell height of 13 pixels at 96 dpi, rounded: 192 dpi gives 26.
    lf.lfHeight = (13 * dpiY + 48) / 96;
    lf.lfWeight = FW_BOLD;
    wcscpy(lf.lfFaceName, u"Tahoma");
    titleFont = CreateFontIndirectW(&lf);
  }
  // Without bold, the font currently selected into the target dc is used.
  HGDIOBJ oldFont = SelectObject(memory, titleFont ? titleFont : GetCurrentObject(dc, OBJ_FONT));
  SetTextColor(memory, GetSysColor(COLOR_HIGHLIGHT));
  SetBkMode(memory, TRANSPARENT);
  // The left indent is about 8 pixels at 96 dpi: (96+6)*8/96 = 8, and 192 dpi gives 16.
  RECT textRect{(dpiX + 6) * 8 / 96, 0, width, height};
  if (text) DrawTextW(memory, text, -1, &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  DrawSeparatorLine(memory, height, width);
  BitBlt(dc, 0, y, width, stripHeight, memory, 0, 0, SRCCOPY);
  // The original font and bitmap go back into the memory dc before the title font and bitmap are
  // deleted.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldBitmap);
  if (titleFont) DeleteObject(titleFont);
  DeleteObject(strip);
  DeleteDC(memory);
}

void ShowHelp(LPCWSTR topic, LPCWSTR helpFile) {
  // The command line is "file:" + helpFile + "#" + topic, e.g. topic "Radar" with the default file
  // gives "file:Nimbra.htm#Radar".
  std::u16string command = u"file:";
  if (helpFile) command += helpFile;
  command += u"#";
  if (topic) command += topic;
  PROCESS_INFORMATION info{};
  // CreateProcessW needs a writable command line, hence the string's own buffer; both handles are
  // closed at once and the viewer is not waited for.
  if (CreateProcessW(u"PegHelp.exe", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) {
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
}
