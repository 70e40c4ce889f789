#include "today_screen.h"

#include <algorithm>
#include <win/class_messages.h>
#include <win/dialogs.h>
#include <win/registry.h>

namespace {

enum : UINT_PTR { TIMER_POLL = 1 };
// The item procedure behind the options dialog that is open; one at a time, the dialog being modal.
PFNCUSTOMOPTIONSDLGPROC g_optionsProc = nullptr;
constexpr UINT kPollMs = 2000;
#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8
#endif

}  // namespace

bool CTodayScreen::Create(const RECT& rect, COLORREF background) {
  m_background = background;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = TODAY_SCREEN_CLASS;
  if (!RegisterClassW(&wc)) return false;
  // An item's watermark request points at its record of what to paint, unless it is 0.
  static const CLASSMESSAGEKIND kWatermark[] = {{TODAYM_DRAWWATERMARK, CMK_POINTER_UNLESS_ZERO}};
  DeclareClassMessages(TODAY_SCREEN_CLASS, kWatermark, 1);
  m_window = CreateWindowExW(0, TODAY_SCREEN_CLASS, u"Today", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                             rect.bottom - rect.top, nullptr, nullptr, nullptr, this);
  if (!m_window) return false;
  SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  Reload();
  SetTimer(m_window, TIMER_POLL, kPollMs, nullptr);
  return true;
}

LRESULT CALLBACK CTodayScreen::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* screen = reinterpret_cast<CTodayScreen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!screen) return DefWindowProcW(window, message, wParam, lParam);
  return screen->Handle(message, wParam, lParam);
}

void CTodayScreen::Reload() {
  m_selected = -1;
  m_scroll = 0;
  m_items.Load(m_window);
  m_signature = CTodayItems::Signature();
  PollHeights(true);
}

bool CTodayScreen::ItemListChanged() {
  const uint64_t stamp = qor::registry::ChangeStamp();  // before the list, so no write falls between
  if (stamp != 0 && stamp == m_registryStamp) return false;
  m_registryStamp = stamp;
  return CTodayItems::Signature() != m_signature;
}

bool CTodayScreen::Covered(HWND front, DWORD* frontProcess) const {
  *frontProcess = 0;
  if (!front || front == m_window) return false;
  // The items' menus and dialogs, and the desktop, are this program's own.
  DWORD process = 0;
  GetWindowThreadProcessId(front, &process);
  if (process == GetCurrentProcessId()) return false;
  *frontProcess = process;
  if (!IsWindowVisible(front)) return false;
  RECT mine{}, theirs{};
  GetWindowRect(m_window, &mine);
  GetWindowRect(front, &theirs);
  return theirs.left <= mine.left && theirs.top <= mine.top && theirs.right >= mine.right && theirs.bottom >= mine.bottom;
}

void CTodayScreen::FollowCover() {
  // Nothing the look depends on moved since the last: the front is as it was, and its window's
  // record stays unread (the look runs every two seconds, for as long as the device runs).
  const CFrontWatch::Mark mark = CFrontWatch::Take();
  if (!m_front.Changed(mark)) return;
  const HWND front = GetForegroundWindow();
  DWORD frontProcess = 0;
  const bool covered = Covered(front, &frontProcess);
  const bool shown = IsWindowVisible(m_window) != FALSE;
  if (covered && shown) ShowWindow(m_window, SW_HIDE);
  else if (!covered && !shown) ShowWindow(m_window, SW_SHOWNOACTIVATE);
  // A program that ended without closing its windows (killed, or crashed) leaves no window in
  // front and nobody to pass the front on: the home screen takes it, or no key reaches anyone.
  if (!covered && front == nullptr && GetForegroundWindow() == nullptr) ComeForward();
  m_front.Settle(mark, front, frontProcess);
}

void CTodayScreen::ComeForward() {
  if (!m_window) return;
  if (!IsWindowVisible(m_window)) ShowWindow(m_window, SW_SHOWNOACTIVATE);
  SetForegroundWindow(m_window);
}

int CTodayScreen::ContentHeight() const {
  int height = 0;
  for (const auto& item : const_cast<CTodayItems&>(m_items).Items()) height += static_cast<int>(item->record.cyp);
  return height;
}

int CTodayScreen::ScrollBarWidth() const { return m_scrollBar ? GetSystemMetrics(SM_CXVSCROLL) : 0; }

void CTodayScreen::PollHeights(bool force) {
  bool changed = force;
  for (auto& item : m_items.Items()) {
    if (SendMessageW(item->record.hwndCustom, WM_TODAYCUSTOM_QUERYREFRESHCACHE, reinterpret_cast<WPARAM>(&item->record), 0))
      changed = true;
  }
  if (changed) Layout();
}

void CTodayScreen::Layout() {
  RECT client{};
  GetClientRect(m_window, &client);
  const int height = client.bottom - client.top, content = ContentHeight();
  const bool overflow = content > height;
  if (overflow != m_scrollBar) {
    m_scrollBar = overflow;
    const LONG style = GetWindowLongW(m_window, GWL_STYLE);
    SetWindowLongW(m_window, GWL_STYLE, overflow ? style | WS_VSCROLL : style & ~WS_VSCROLL);
  }
  m_scroll = std::clamp(m_scroll, 0, std::max(0, content - height));
  int y = -m_scroll;
  for (auto& item : m_items.Items()) {
    SetWindowPos(item->record.hwndCustom, nullptr, 0, y, client.right - ScrollBarWidth(), static_cast<int>(item->record.cyp),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    y += static_cast<int>(item->record.cyp);
  }
  InvalidateRect(m_window, nullptr, TRUE);
}

void CTodayScreen::ScrollTo(int offset) {
  const int before = m_scroll;
  m_scroll = offset;
  Layout();
  if (m_scroll != before)
    for (auto& item : m_items.Items()) InvalidateRect(item->record.hwndCustom, nullptr, FALSE);
}

void CTodayScreen::Select(int index, UINT key) {
  auto& items = m_items.Items();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  m_selected = index;
  HWND item = items[index]->record.hwndCustom;
  SendMessageW(item, WM_TODAYCUSTOM_RECEIVEDSELECTION, key, 0);
  // Bring the selected item into view.
  RECT client{};
  GetClientRect(m_window, &client);
  int top = 0;
  for (int i = 0; i < index; ++i) top += static_cast<int>(items[i]->record.cyp);
  const int bottom = top + static_cast<int>(items[index]->record.cyp);
  if (top < m_scroll) ScrollTo(top);
  else if (bottom > m_scroll + client.bottom) ScrollTo(bottom - client.bottom);
}

void CTodayScreen::OnKey(UINT key) {
  auto& items = m_items.Items();
  if (items.empty()) return;
  if (key == VK_RETURN) {
    if (m_selected >= 0) SendMessageW(items[m_selected]->record.hwndCustom, WM_TODAYCUSTOM_ACTION, 0, 0);
    return;
  }
  if (key != VK_UP && key != VK_DOWN && key != VK_LEFT && key != VK_RIGHT) return;
  if (m_selected < 0) {
    if (key == VK_DOWN || key == VK_RIGHT) Select(0, key);
    else if (key == VK_UP || key == VK_LEFT) Select(static_cast<int>(items.size()) - 1, key);
    return;
  }
  HWND current = items[m_selected]->record.hwndCustom;
  if (SendMessageW(current, WM_TODAYCUSTOM_USERNAVIGATION, key, 0)) return;
  // The item let the key go: the selection leaves it for its neighbour, or the screen.
  SendMessageW(current, WM_TODAYCUSTOM_LOSTSELECTION, 0, 0);
  const int next = m_selected + (key == VK_UP || key == VK_LEFT ? -1 : 1);
  m_selected = -1;
  if (next >= 0 && next < static_cast<int>(items.size())) Select(next, key);
}

INT_PTR CALLBACK CTodayScreen::OptionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_optionsProc) return FALSE;
  return g_optionsProc(dialog, message, static_cast<UINT>(wParam), static_cast<LONG_PTR>(lParam));
}

INT_PTR CTodayScreen::ShowItemOptions(int index) {
  auto& items = m_items.Items();
  if (index < 0 || index >= static_cast<int>(items.size()) || g_optionsProc) return -1;
  TODAY_ITEM& item = *items[index];
  if (!item.record.fOptions || !item.options) return -1;
  g_optionsProc = item.options;
  const INT_PTR result = DialogBoxParamW(item.record.hinstDLL, MAKEINTRESOURCEW(IDD_TODAY_CUSTOM), m_window,
                                         OptionsDialogProc, reinterpret_cast<LPARAM>(&item.record));
  g_optionsProc = nullptr;
  return result;
}

void CTodayScreen::PaintBackground(HDC dc, const RECT& rect, int) const {
  // One colour with the desktop: items show it through where they draw nothing.
  HBRUSH brush = CreateSolidBrush(m_background);
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void CTodayScreen::PaintScrollBar(HDC dc) const {
  if (!m_scrollBar) return;
  RECT client{};
  GetClientRect(m_window, &client);
  const int width = ScrollBarWidth(), content = std::max(1, ContentHeight()), height = client.bottom;
  RECT track{client.right - width, 0, client.right, height};
  HBRUSH trackBrush = CreateSolidBrush(RGB(200, 208, 220));
  FillRect(dc, &track, trackBrush);
  DeleteObject(trackBrush);
  const int thumbHeight = std::max(width, height * height / content);
  const int thumbTop = (height - thumbHeight) * m_scroll / std::max(1, content - height);
  RECT thumb{track.left + 2, thumbTop + 2, track.right - 2, thumbTop + thumbHeight - 2};
  HBRUSH thumbBrush = CreateSolidBrush(RGB(90, 104, 128));
  FillRect(dc, &thumb, thumbBrush);
  DeleteObject(thumbBrush);
}

void CTodayScreen::DrawWatermark(const TODAYDRAWWATERMARKINFO* info) const {
  if (!info || !info->hdc) return;
  RECT item{};
  GetWindowRect(info->hwnd, &item);
  POINT origin{item.left, item.top};
  ScreenToClient(m_window, &origin);
  PaintBackground(info->hdc, info->rc, origin.y);
}

LRESULT CTodayScreen::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(m_window, &paint);
      RECT client{};
      GetClientRect(m_window, &client);
      PaintBackground(dc, client, 0);
      PaintScrollBar(dc);
      EndPaint(m_window, &paint);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      if (wParam == TIMER_POLL) {
        // The items stay while an item's options dialog runs: its procedure is in the library.
        if (!g_optionsProc && ItemListChanged()) Reload();
        else PollHeights(false);
        FollowCover();
      }
      return 0;
    case WM_SETTINGCHANGE:
      // The items hear of the device's setting changes (a new locale among them) through the screen.
      for (auto& item : m_items.Items()) SendMessageW(item->record.hwndCustom, WM_SETTINGCHANGE, wParam, lParam);
      return 0;
    case WM_KEYDOWN: OnKey(static_cast<UINT>(wParam)); return 0;
    case WM_VSCROLL: {
      RECT client{};
      GetClientRect(m_window, &client);
      switch (LOWORD(wParam)) {
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(ContentHeight()); break;
        case SB_LINEUP: ScrollTo(m_scroll - 16); break;
        case SB_LINEDOWN: ScrollTo(m_scroll + 16); break;
        case SB_PAGEUP: ScrollTo(m_scroll - client.bottom); break;
        case SB_PAGEDOWN: ScrollTo(m_scroll + client.bottom); break;
        default: break;
      }
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // A tap on the scroll bar's track pages towards it.
      if (!m_scrollBar) return 0;
      RECT client{};
      GetClientRect(m_window, &client);
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      if (x >= client.right - ScrollBarWidth()) {
        const int content = std::max(1, ContentHeight());
        const int thumbTop = (client.bottom - client.bottom * client.bottom / content) * m_scroll / std::max(1, content - client.bottom);
        ScrollTo(y < thumbTop ? m_scroll - client.bottom : m_scroll + client.bottom);
      }
      return 0;
    }
    case TODAYM_GETCOLOR:
      switch (static_cast<DWORD>(wParam)) {
        case TODAYCOLOR_TEXT: return RGB(255, 255, 255);
        // The palette's highlight: white on the accent (assets/README.md).
        case TODAYCOLOR_HIGHLIGHT: return RGB(40, 86, 153);
        case TODAYCOLOR_HIGHLIGHTEDTEXT: return RGB(255, 255, 255);
        default: return 0;
      }
    case TODAY_SCREEN_SHOW_OPTIONS: return ShowItemOptions(static_cast<int>(wParam));
    case TODAYM_DRAWWATERMARK: DrawWatermark(reinterpret_cast<const TODAYDRAWWATERMARKINFO*>(lParam)); return 1;
    case WM_ACTIVATE:
      // Brought to the front while it hides under a program (the Start menu's Today): shown at
      // once, not when its timer next finds it uncovered.
      if (LOWORD(wParam) != WA_INACTIVE && !IsWindowVisible(m_window)) ShowWindow(m_window, SW_SHOWNOACTIVATE);
      return DefWindowProcW(m_window, message, wParam, lParam);
    case WM_CLOSE: DestroyWindow(m_window); return 0;
    case WM_DESTROY:
      KillTimer(m_window, TIMER_POLL);
      m_items.Unload();
      return 0;
    default: return DefWindowProcW(m_window, message, wParam, lParam);
  }
}
