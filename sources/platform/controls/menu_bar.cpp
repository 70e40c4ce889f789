// The menu bar's window: its buttons answer the toolbar messages; a tap on a button, or its
// soft key (VK_F1 for the first, VK_F2 for the second), sends the button's command to the
// bar's window or opens the button's popup menu upwards from it.
#include "menu_bar.h"

#include "popup_menu.h"

#include <win/painting.h>
#include <win/structure_sizes.h>
#include <win/window_rects.h>

#include <algorithm>

namespace qor::controls {
namespace {

// ControlDefault receives this factory at each call that falls back to it.
ControlState* MakeMenuBar() { return new MenuBarState; }

MenuBarButton FromTb(const TBBUTTON& b) {
  MenuBarButton out;
  out.image = b.iBitmap;
  out.command = b.idCommand;
  out.state = b.fsState;
  out.style = b.fsStyle;
  out.data = b.dwData;
  // Text is given as a string pointer; small values are string-pool indexes, which this bar
  // does not keep.
  if (b.iString != -1 && static_cast<ULONG_PTR>(b.iString) > 0xFFFF) {
    out.text = reinterpret_cast<const WCHAR*>(b.iString);
    out.hasText = true;
  }
  return out;
}

int IndexOf(const MenuBarState& s, WPARAM idOrIndex, bool byIndex) {
  // Indexes outside the list give -1. A lookup by command returns the first button with that
  // command, so duplicate commands after it are never found.
  if (byIndex) return idOrIndex < s.buttons.size() ? static_cast<int>(idOrIndex) : -1;
  for (size_t i = 0; i < s.buttons.size(); ++i)
    if (s.buttons[i].command == static_cast<int>(idOrIndex)) return static_cast<int>(i);
  return -1;
}

RECT ClientOf(HWND hwnd) {
  RECT r{0, 0, 0, 0};
  GetClientRect(hwnd, &r);
  return r;
}

// Hits are tested against the button rectangles for the current client size, with the right and
// bottom edges excluded.
int ButtonAt(HWND hwnd, const MenuBarState& s, POINT p) {
  const auto rects = MenuBarButtonRects(s, ClientOf(hwnd));
  for (size_t i = 0; i < rects.size(); ++i)
    if (p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top && p.y < rects[i].bottom)
      return static_cast<int>(i);
  return -1;
}

void SetPressed(HWND hwnd, int index) {
  auto* s = StateAs<MenuBarState>(hwnd);
  // The bar is repainted only when the pressed button actually changes.
  if (!s || s->pressed == index) return;
  s->pressed = index;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Carries out button `index`: its popup opens upwards from it (with the first item
// highlighted when a key pressed it), else its command goes to the bar's window.
void Press(HWND hwnd, int index, bool byKey) {
  auto* s = StateAs<MenuBarState>(hwnd);
  if (!s || index < 0 || static_cast<size_t>(index) >= s->buttons.size()) return;
  // The button is held as a local copy. Its fields stay valid while the popup is tracked, even if
  // messages handled meanwhile change the button list.
  const MenuBarButton button = s->buttons[static_cast<size_t>(index)];
  if (!button.Enabled()) return;
  HWND target = GetParent(hwnd);
  HMENU popup = reinterpret_cast<HMENU>(button.data);
  // When data is zero or is not a menu, the command is sent at once with the bar's window as
  // lParam. Without a parent window, nothing is sent.
  if (!button.data || !IsMenu(popup)) {
    if (target) SendMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.command), 0), reinterpret_cast<LPARAM>(hwnd));
    return;
  }
  RECT r = MenuBarButtonRects(*s, ClientOf(hwnd))[static_cast<size_t>(index)];
  POINT corner{r.left, r.top}, far{r.right, r.bottom};
  ClientToScreen(hwnd, &corner);
  ClientToScreen(hwnd, &far);
  const RECT onScreen{corner.x, corner.y, far.x, far.y};
  // The first button's menu grows right from its left edge, any other's left from its right.
  const bool first = index == 0;
  // TPM_BOTTOMALIGN with the anchor on the button's top edge puts the menu's bottom there, so the
  // menu opens above the bar.
  const UINT flags = TPM_BOTTOMALIGN | TPM_VERTICAL | (first ? TPM_LEFTALIGN : TPM_RIGHTALIGN);
  const POINT at{first ? onScreen.left : onScreen.right, onScreen.top};
  SetPressed(hwnd, index);
  // The pressed look is painted before Track, which does not return until the menu closes.
  UpdateWindow(hwnd);
  bool shown = false;
  // The menu's owner is the parent window, or the bar itself when there is none.
  UINT chosen = popup::Track(popup, flags, at, target ? target : hwnd, &onScreen, byKey, &shown);
  if (!IsWindow(hwnd)) return;  // its window took the bar down meanwhile
  SetPressed(hwnd, -1);
  // A chosen item is posted with lParam 0, unlike the direct command above, which is sent with the
  // bar's handle. A result of 0 means nothing was chosen.
  if (chosen && target) PostMessageW(target, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
}

LRESULT OnToolbarMessage(HWND hwnd, MenuBarState* s, UINT message, WPARAM wParam, LPARAM lParam, bool* changed) {
  switch (message) {
    // The structure size is not recorded.
    case TB_BUTTONSTRUCTSIZE: return 0;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(s->buttons.size());
    case TB_ADDBUTTONSW: {
      const auto* added = reinterpret_cast<const TBBUTTON*>(lParam);
      if (!added) return FALSE;
      // wParam is the number of entries in the TBBUTTON array at lParam.
      for (WPARAM i = 0; i < wParam; ++i) s->buttons.push_back(FromTb(added[i]));
      *changed = true;
      return TRUE;
    }
    case TB_INSERTBUTTONW: {
      const auto* b = reinterpret_cast<const TBBUTTON*>(lParam);
      // An index equal to the button count appends the new button at the end.
      if (!b || wParam > s->buttons.size()) return FALSE;
      s->buttons.insert(s->buttons.begin() + static_cast<ptrdiff_t>(wParam), FromTb(*b));
      *changed = true;
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wParam >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + static_cast<ptrdiff_t>(wParam));
      *changed = true;
      return TRUE;
    case TB_COMMANDTOINDEX: return IndexOf(*s, wParam, false);
    case TB_GETBUTTON: {
      auto* out = reinterpret_cast<TBBUTTON*>(lParam);
      if (!out || wParam >= s->buttons.size()) return FALSE;
      const MenuBarButton& b = s->buttons[wParam];
      *out = TBBUTTON{b.image, b.command, b.state, b.style, {}, b.data,
                      b.hasText ? reinterpret_cast<INT_PTR>(b.text.c_str()) : -1};
      return TRUE;
    }
    case TB_GETBUTTONINFOW: {
      auto* info = reinterpret_cast<TBBUTTONINFOW*>(lParam);
      // A rejected size and an unknown button both return -1.
      if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kTbButtonInfo, sizeof(TBBUTTONINFOW))) return -1;
      int index = IndexOf(*s, wParam, info->dwMask & TBIF_BYINDEX);
      if (index < 0) return -1;
      const MenuBarButton& b = s->buttons[static_cast<size_t>(index)];
      if (info->dwMask & TBIF_COMMAND) info->idCommand = b.command;
      if (info->dwMask & TBIF_IMAGE) info->iImage = b.image;
      if (info->dwMask & TBIF_STATE) info->fsState = b.state;
      if (info->dwMask & TBIF_STYLE) info->fsStyle = b.style;
      if (info->dwMask & TBIF_LPARAM) info->lParam = b.data;
      if ((info->dwMask & TBIF_TEXT) && info->pszText && info->cchText > 0) {
        // At most cchText - 1 characters are copied, then a terminator is added. For example, a
        // cchText of 5 with the text "Settings" gives "Sett".
        size_t n = std::min(b.text.size(), static_cast<size_t>(info->cchText - 1));
        b.text.copy(info->pszText, n);
        info->pszText[n] = 0;
      }
      return index;
    }
    case TB_SETBUTTONINFOW: {
      const auto* info = reinterpret_cast<const TBBUTTONINFOW*>(lParam);
      if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kTbButtonInfo, sizeof(TBBUTTONINFOW))) return FALSE;
      int index = IndexOf(*s, wParam, info->dwMask & TBIF_BYINDEX);
      if (index < 0) return FALSE;
      MenuBarButton& b = s->buttons[static_cast<size_t>(index)];
      if (info->dwMask & TBIF_COMMAND) b.command = info->idCommand;
      if (info->dwMask & TBIF_IMAGE) b.image = info->iImage;
      if (info->dwMask & TBIF_STATE) b.state = info->fsState;
      if (info->dwMask & TBIF_STYLE) b.style = info->fsStyle;
      if (info->dwMask & TBIF_LPARAM) b.data = info->lParam;
      if (info->dwMask & TBIF_TEXT) {
        // A null pszText stores an empty string but still sets hasText, so TB_GETBUTTON then
        // reports a text pointer rather than -1.
        b.text = info->pszText ? info->pszText : u"";
        b.hasText = true;
      }
      *changed = true;
      return TRUE;
    }
    case SHCMBM_GETSUBMENU: {
      // The command is read from lParam here, while SHCMBM_SETSUBMENU reads it from wParam. An
      // unknown command returns 0.
      int index = IndexOf(*s, static_cast<WPARAM>(lParam), false);
      return index < 0 ? 0 : static_cast<LRESULT>(s->buttons[static_cast<size_t>(index)].data);
    }
    case SHCMBM_SETSUBMENU: {
      int index = IndexOf(*s, wParam, false);
      if (index < 0) return 0;
      DWORD_PTR old = s->buttons[static_cast<size_t>(index)].data;
      s->buttons[static_cast<size_t>(index)].data = static_cast<DWORD_PTR>(lParam);
      // The previous data value is returned.
      return static_cast<LRESULT>(old);
    }
    case SHCMBM_GETMENU: return reinterpret_cast<LRESULT>(s->ownMenu);
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
  }
}

}  // namespace

LRESULT CALLBACK MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<MenuBarState>(hwnd);
  // Until the bar has its state, every message is handled by ControlDefault.
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
  switch (message) {
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC hdc = BeginPaint(hwnd, &ps);
      PaintMenuBar(hdc, *s, ClientOf(hwnd));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      // The coordinates go through short so that negative positions keep their sign.
      int index = ButtonAt(hwnd, *s, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      if (index >= 0 && s->buttons[static_cast<size_t>(index)].Enabled()) {
        // The mouse is captured so that the button-up reaches the bar even when it happens off the
        // bar. Disabled buttons are never pressed.
        SetCapture(hwnd);
        SetPressed(hwnd, index);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      int down = s->pressed;
      if (GetCapture() == hwnd) ReleaseCapture();
      SetPressed(hwnd, -1);
      int index = ButtonAt(hwnd, *s, POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      // A press happens only when the release lands on the same button that went down.
      if (down >= 0 && index == down) Press(hwnd, index, false);
      return 0;
    }
    case WM_KEYDOWN:
      // Repeats of a held soft key do not press again.
      if ((wParam == VK_F1 || wParam == VK_F2) && !(lParam & (1 << 30))) {
        // VK_F1 presses button 0 and VK_F2 presses button 1. Press ignores an index that has no
        // button.
        Press(hwnd, wParam == VK_F1 ? 0 : 1, true);
        return 0;
      }
      return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
    case WM_NCDESTROY: {
      ForgetMenuBar(hwnd);
      // The menu named by ownMenu is destroyed with the bar, and the field is cleared so it is not
      // destroyed a second time.
      if (s->ownMenu) DestroyMenu(s->ownMenu);
      s->ownMenu = nullptr;
      return ControlDefault(hwnd, message, wParam, lParam, &MakeMenuBar);
    }
    default: {
      bool changed = false;
      LRESULT result = OnToolbarMessage(hwnd, s, message, wParam, lParam, &changed);
      // Any toolbar message that changed the buttons triggers a full repaint.
      if (changed) InvalidateRect(hwnd, nullptr, FALSE);
      return result;
    }
  }
}

}  // namespace qor::controls
