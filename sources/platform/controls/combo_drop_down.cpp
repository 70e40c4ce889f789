// The combo box's drop-down: a list box in a pop-up window under the field (above it when the
// work area has no room below), run as a small modal loop on the combo box's thread. The keyboard
// focus stays in the combo box; the list takes the pen through capture. A list longer than its
// room shows a scroll bar: the bar, a drag on the rows and the wheel scroll it. It ends on a choice
// (a tap on an item, Enter, F4, Alt+Up/Down), on a cancel (Escape, a tap outside, the focus
// leaving, WM_CANCELMODE) and on WM_QUIT, which is posted again for the caller's own loop.
#include "combo_box_state.h"
#include "control_look.h"
#include "list_box_state.h"

#include <win/open_hook.h>
#include <win/window_state.h>
#include <win/system_info.h>

#include <algorithm>
#include <cstdlib>

namespace qor::controls {
namespace {

constexpr int kCancelled = -1;

HWND TopLevelOf(HWND hwnd) {
  HWND top = hwnd;
  for (int depth = 0; depth < 64 && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD); ++depth) top = GetParent(top);
  return top;
}

RECT ListPlace(HWND combo, const ComboState& s) {
  RECT field{};
  GetWindowRect(combo, &field);
  const int border = ScaledPixels(1);
  const int rows = static_cast<int>(std::max<size_t>(1, s.items.Count()));
  const int room = std::max(ComboItemHeight(s), s.dropHeight - (field.bottom - field.top) - 2 * border);
  const int height = std::min(rows * ComboItemHeight(s), room - room % ComboItemHeight(s)) + 2 * border;
  // The room ends where the work area does: above the input panel while it is up, which would
  // otherwise lie over the list's lower rows and take their taps.
  RECT work{0, 0, 0, qor::device_settings::Current().screenHeight};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (field.bottom + height > work.bottom && field.top - height >= work.top)
    return RECT{field.left, field.top - height, field.right, field.top};
  return RECT{field.left, field.bottom, field.right, field.bottom + height};
}

HWND MakeList(HWND combo, const ComboState& s) {
  const RECT at = ListPlace(combo, s);
  HWND list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, WC_LISTBOX, u"", WS_POPUP | WS_BORDER | WS_VSCROLL, at.left, at.top, at.right - at.left,
                              at.bottom - at.top, TopLevelOf(combo), nullptr, nullptr, nullptr);
  if (!list) return nullptr;
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
  SendMessageW(list, LB_SETITEMHEIGHT, 0, ComboItemHeight(s));
  for (size_t i = 0; i < s.items.Count(); ++i)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.items[i].text.c_str()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(s.selection), 0);
  return list;
}

bool AltDown() { return GetKeyState(VK_MENU) & 0x8000; }

// The loop's answer to one message: keep going, or end with the list's choice or a cancel.
enum class Turn { Pass, Swallow, Choose, Cancel };

// The pen on the list: where it went down in it, and whether it has since moved far enough up or
// down that the list scrolls with it (a drag chooses nothing when it is lifted).
struct PenInList {
  bool pressed = false;
  int pressY = 0;
  bool dragged = false;
};

Turn OnPen(HWND list, const MSG& msg, const ComboState& s, PenInList* pen) {
  RECT client{};
  GetClientRect(list, &client);
  const POINT at{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  const bool inside = msg.hwnd == list && PtInRect(&client, at);
  switch (msg.message) {
    case WM_LBUTTONDOWN:
      if (msg.hwnd == list && qor::window_state::HitTestNonClient(list, at) == HTVSCROLL) {
        // The list's scroll bar follows the pen until it is lifted (client and window
        // coordinates are one here); the list stays open.
        POINT screen = at;
        ClientToScreen(list, &screen);
        SendMessageW(list, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
        return Turn::Swallow;
      }
      if (!inside) return Turn::Cancel;
      *pen = PenInList{true, at.y, false};
      return Turn::Pass;
    case WM_MOUSEMOVE:
      // A drag from the field into the list picks up the item under the pen.
      if (inside && (msg.wParam & MK_LBUTTON) && !pen->pressed) {
        *pen = PenInList{true, at.y, false};
        SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, msg.lParam);
        return Turn::Swallow;
      }
      if (pen->pressed && std::abs(at.y - pen->pressY) >= ListDragDistance(ComboItemHeight(s))) pen->dragged = true;
      return pen->pressed ? Turn::Pass : Turn::Swallow;
    case WM_LBUTTONUP: {
      if (!pen->pressed) return Turn::Swallow;  // the end of the tap that opened the list
      SendMessageW(list, WM_LBUTTONUP, 0, msg.lParam);
      const bool dragged = pen->dragged;
      *pen = PenInList{};
      return inside && !dragged ? Turn::Choose : Turn::Swallow;
    }
    default: return Turn::Pass;
  }
}

Turn OnKey(HWND list, const MSG& msg) {
  switch (msg.wParam) {
    case VK_RETURN: return Turn::Choose;
    case VK_ESCAPE: return Turn::Cancel;
    case VK_F4: return Turn::Choose;
    case VK_UP:
    case VK_DOWN:
      if (msg.message == WM_SYSKEYDOWN || AltDown()) return Turn::Choose;
      [[fallthrough]];
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: SendMessageW(list, WM_KEYDOWN, msg.wParam, msg.lParam); return Turn::Swallow;
    default: return Turn::Swallow;
  }
}

Turn Judge(HWND list, const MSG& msg, const ComboState& s, PenInList* pen) {
  switch (msg.message) {
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: return OnPen(list, msg, s, pen);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKey(list, msg);
    case WM_CHAR:
      if (msg.wParam > u' ') SendMessageW(list, WM_CHAR, msg.wParam, msg.lParam);  // a letter jumps
      return Turn::Swallow;
    case WM_SYSCHAR:
    case WM_KEYUP:
    case WM_SYSKEYUP: return Turn::Swallow;
    default: return Turn::Pass;
  }
}

}  // namespace

int RunDropDown(HWND combo, ComboState& s) {
  HWND list = MakeList(combo, s);
  if (!list) return kCancelled;
  s.dropped = true;
  s.closeAsked = false;
  InvalidateRect(combo, nullptr, FALSE);
  ShowWindow(list, SW_SHOWNA);
  UpdateWindow(list);
  SetCapture(list);
  qor::ui::NotifyOpened({qor::ui::OpenedKind::DropDown, list, combo, nullptr});

  int chosen = kCancelled;
  PenInList pen;
  for (;;) {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the caller's loop ends as well
      break;
    }
    if (!IsWindow(combo) || !IsWindow(list)) break;
    const Turn turn = Judge(list, msg, s, &pen);
    if (turn == Turn::Pass) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (turn == Turn::Choose) {
      chosen = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
      break;
    }
    if (turn == Turn::Cancel || !IsWindow(combo) || s.closeAsked) break;
    if (GetCapture() != list) SetCapture(list);
  }
  if (GetCapture() == list) ReleaseCapture();
  DestroyWindow(list);
  if (IsWindow(combo)) {
    s.dropped = false;
    s.closeAsked = false;
    InvalidateRect(combo, nullptr, FALSE);
  }
  return chosen;
}

}  // namespace qor::controls
