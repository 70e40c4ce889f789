// A program showing the drawn controls in their states, for the screen tests. The layout is
// in 96-dpi units, scaled to the device. Notifications from the controls are noted in
// "<device root>/gallery.input", one line each ("command <id> <code> <check>", "view <code> <pos>" for the
// scrolled view, "bar <code> <pos>" for the scroll bar).
// Usage: control_gallery
#include <windows.h>

#include <win/device.h>

#include <fstream>
#include <string>

namespace {

// Set from the screen's LOGPIXELSX in main before any control is made; S turns 96-dpi units into
// pixels, rounding to nearest: S(3) at 120 dpi is (360 + 48) / 96 = 4.
int dpi = 96;
int S(int px96) { return (px96 * dpi + 48) / 96; }

// Opens the file in append mode for each line and closes it at once, so every note is written out
// when Note returns and lines from earlier runs stay.
void Note(const std::string& line) {
  std::ofstream out(qor::device::Root() / "gallery.input", std::ios::app);
  out << line << "\n";
}

// Moves a bar's position as a scrolled view does, and notes the request.
void Scrolled(HWND hwnd, int bar, WPARAM wParam, const char* what) {
  // SIF_ALL fills the range, page, position and the thumb's track position.
  SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(hwnd, bar, &info);
  int pos = info.nPos;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: --pos; break;
    case SB_LINEDOWN: ++pos; break;
    case SB_PAGEUP: pos -= static_cast<int>(info.nPage); break;
    case SB_PAGEDOWN: pos += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    // During and after a thumb drag the new position is the track position.
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    default: break;
  }
  info.fMask = SIF_POS;
  info.nPos = pos;
  // SetScrollInfo returns the position it kept after clamping to the range, and that is what is
  // noted: SB_LINEUP at 0 in the view notes 0.
  pos = SetScrollInfo(hwnd, bar, &info, TRUE);
  Note(std::string(what) + " " + std::to_string(LOWORD(wParam)) + " " + std::to_string(pos));
  // The view draws its lines from the position, so it must repaint; a bar control is redrawn
  // through the TRUE passed above.
  if (bar != SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
}

// A view of numbered lines with its own vertical bar.
LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL: Scrolled(hwnd, SB_VERT, wParam, "view"); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      RECT client{};
      GetClientRect(hwnd, &client);
      FillRect(hdc, &client, GetSysColorBrush(COLOR_WINDOW));
      SetBkMode(hdc, TRANSPARENT);
      // Four rows of 14 units, numbered from the scroll position, matching the view's page of 4.
      const int first = GetScrollPos(hwnd, SB_VERT);
      for (int i = 0; i < 4; ++i) {
        std::u16string line = u"Line ";
        for (char c : std::to_string(first + i)) line.push_back(static_cast<char16_t>(c));
        RECT row{S(3), S(1) + i * S(14), client.right, S(1) + (i + 1) * S(14)};
        DrawTextW(hdc, line.c_str(), static_cast<int>(line.size()), &row, DT_SINGLELINE | DT_NOPREFIX);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT CALLBACK GalleryProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // lParam is the bar control that sent the scroll; its own position is moved and noted as
    // "bar".
    case WM_HSCROLL: Scrolled(reinterpret_cast<HWND>(lParam), SB_CTL, wParam, "bar"); return 0;
    case WM_COMMAND: {
      // The check state is asked of whichever control sent the command and noted with its id and
      // notification code.
      const LRESULT check = SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0);
      Note("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)) + " " + std::to_string(check));
      return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// Position and size are in 96-dpi units and scaled by S when created; id is both the control's
// child id and its index into byId.
struct Item {
  const WCHAR* cls;
  const WCHAR* text;
  DWORD style;
  int id, x, y, w, h;
};

// Ids the tests use: statics 1-4, push buttons 10-12, check boxes 20-22, group box 30, radio
// buttons 31-34 (31-33 one group, 34 the next), the scrolled view 40 and the scroll bar 41.
const Item kItems[] = {
    {WC_STATIC, u"Left text", SS_LEFT, 1, 4, 4, 110, 16},
    {WC_STATIC, u"Centred", SS_CENTER, 2, 120, 4, 116, 16},
    {WC_STATIC, u"Right", SS_RIGHT, 3, 4, 24, 110, 16},
    {WC_STATIC, u"", SS_ICON, 4, 120, 22, 32, 32},
    {WC_BUTTON, u"Push", BS_PUSHBUTTON | WS_TABSTOP, 10, 4, 58, 70, 24},
    {WC_BUTTON, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 11, 82, 58, 70, 24},
    {WC_BUTTON, u"Off", BS_PUSHBUTTON | WS_DISABLED, 12, 160, 58, 70, 24},
    {WC_BUTTON, u"Check", BS_AUTOCHECKBOX | WS_TABSTOP, 20, 4, 90, 110, 20},
    {WC_BUTTON, u"Three", BS_AUTO3STATE | WS_TABSTOP, 21, 120, 90, 110, 20},
    {WC_BUTTON, u"Grey", BS_AUTOCHECKBOX | WS_DISABLED, 22, 4, 112, 110, 20},
    {WC_BUTTON, u"Units", BS_GROUPBOX, 30, 4, 136, 232, 74},
    {WC_BUTTON, u"Metric", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 31, 12, 156, 100, 20},
    {WC_BUTTON, u"Imperial", BS_AUTORADIOBUTTON, 32, 12, 180, 100, 20},
    {WC_BUTTON, u"Nautical", BS_AUTORADIOBUTTON, 33, 120, 156, 100, 20},
    {WC_BUTTON, u"Other", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 34, 120, 180, 100, 20},
    {u"GalleryView", u"", WS_VSCROLL, 40, 4, 216, 110, 58},
    {WC_SCROLLBAR, u"", SBS_HORZ, 41, 120, 216, 116, 14},
};

}  // namespace

int main() {
  HDC screen = GetDC(nullptr);
  dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  HINSTANCE self = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = GalleryProc;
  wc.lpszClassName = u"ControlGallery";
  // COLOR_WINDOW + 1 as a class brush paints the background in that system colour.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  RegisterClassW(&wc);
  WNDCLASSW view{};
  view.lpfnWndProc = ViewProc;
  view.lpszClassName = u"GalleryView";
  RegisterClassW(&view);
  RECT work{};
  // The gallery fills the work area.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND top = CreateWindowExW(0, u"ControlGallery", u"Gallery", 0, work.left, work.top, work.right - work.left,
                             work.bottom - work.top, nullptr, nullptr, self, nullptr);
  if (!top) return 1;
  // Indexed by item id; the ids up to 41 fit in 64 entries.
  HWND byId[64] = {};
  for (const Item& item : kItems) {
    HWND control = byId[item.id] = CreateWindowExW(0, item.cls, item.text, WS_CHILD | WS_VISIBLE | item.style, S(item.x), S(item.y),
                                   S(item.w), S(item.h), top, reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)),
                                   self, nullptr);
    if (!control) return 1;
  }
  // Icon, checks and scroll settings are set once all controls exist, each reached through byId.
  SendMessageW(byId[4], STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(self, MAKEINTRESOURCEW(105))), 0);
  // Grey starts checked though disabled; Metric and Other each start checked in their own group.
  SendMessageW(byId[22], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(byId[31], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(byId[34], BM_SETCHECK, BST_CHECKED, 0);
  SCROLLINFO lines{sizeof lines, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 19, 4, 0, 0};
  SetScrollInfo(byId[40], SB_VERT, &lines, FALSE);
  // The bar: range 0..9, page 2, position 3.
  SCROLLINFO values{sizeof values, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 9, 2, 3, 0};
  SetScrollInfo(byId[41], SB_CTL, &values, FALSE);
  ShowWindow(top, SW_SHOW);
  // Brought to the foreground so the screen program's taps and keys reach it.
  SetForegroundWindow(top);
  UpdateWindow(top);
  MSG msg;
  // Ends on WM_QUIT, posted when the window is destroyed, or on an error return of -1.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
