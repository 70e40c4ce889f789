// The button control: push buttons (the default one drawn heavier), check boxes (two and three
// states), radio buttons and group boxes. The pen presses a button while it is down inside it
// (the button takes the capture); lifting it inside clicks. Space clicks the focused button as
// it is let go, Enter at once. A click of an automatic check box or radio button changes its
// check first; an automatic radio button unchecks the others of its group (the run of siblings
// from a WS_GROUP window to the next). The parent hears BN_CLICKED.
#include "button_control.h"

#include "control_look.h"

#include <win/dialogs.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace qor::controls {
namespace {

ControlState* MakeButton() { return new ButtonState; }

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

bool IsAutoRadio(HWND hwnd) {
  WCHAR name[16] = {};
  GetClassNameW(hwnd, name, 16);
  return std::u16string_view(name) == std::u16string_view(WC_BUTTON) && ButtonType(StyleOf(hwnd)) == BS_AUTORADIOBUTTON;
}

// The parent's children in the order they were made (the order of a dialog's template):
// handles only grow, while the stacking order puts the newest child first.
std::vector<HWND> ChildrenInOrder(HWND parent) {
  std::vector<HWND> children;
  for (HWND at = GetWindow(parent, GW_CHILD); at && children.size() < 4096; at = GetWindow(at, GW_HWNDNEXT))
    children.push_back(at);
  std::sort(children.begin(), children.end(),
            [](HWND a, HWND b) { return reinterpret_cast<ULONG_PTR>(a) < reinterpret_cast<ULONG_PTR>(b); });
  return children;
}

// Unchecks the automatic radio buttons of `hwnd`'s group other than itself: the run of
// siblings from the nearest WS_GROUP window at or before it to the next WS_GROUP window.
void UncheckGroupOthers(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  std::vector<HWND> children = ChildrenInOrder(parent);
  auto self = std::find(children.begin(), children.end(), hwnd);
  if (self == children.end()) return;
  auto first = self;
  while (first != children.begin() && !(StyleOf(*first) & WS_GROUP)) --first;
  for (auto at = first; at != children.end(); ++at) {
    if (at != first && (StyleOf(*at) & WS_GROUP)) break;
    if (*at != hwnd && IsAutoRadio(*at) && SendMessageW(*at, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
      SendMessageW(*at, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void SetCheck(HWND hwnd, ButtonState& s, int check) {
  if (s.check == check) return;
  s.check = check;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(hwnd, nullptr, FALSE);
}

void Click(HWND hwnd, ButtonState& s) {
  switch (ButtonType(StyleOf(hwnd))) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, s, s.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); break;
    case BS_AUTO3STATE: SetCheck(hwnd, s, (s.check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
      SetCheck(hwnd, s, BST_CHECKED);
      UncheckGroupOthers(hwnd);
      break;
    default: break;
  }
  NotifyParent(hwnd, BN_CLICKED);
}

bool Inside(HWND hwnd, LPARAM lParam) {
  RECT client{};
  GetClientRect(hwnd, &client);
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  return PtInRect(&client, p) != FALSE;
}

LRESULT DialogCode(DWORD style) {
  switch (ButtonType(style)) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
  }
}

void EndTracking(HWND hwnd, ButtonState& s) {
  s.tracking = false;
  if (GetCapture() == hwnd) ReleaseCapture();
  SetPushed(hwnd, s, false);
}

LRESULT OnInput(HWND hwnd, ButtonState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      s.tracking = true;
      SetCapture(hwnd);
      if (GetFocus() != hwnd) SetFocus(hwnd);
      SetPushed(hwnd, s, true);
      return 0;
    case WM_MOUSEMOVE:
      if (s.tracking) SetPushed(hwnd, s, Inside(hwnd, lParam));
      return 0;
    case WM_LBUTTONUP: {
      if (!s.tracking) return 0;
      bool inside = Inside(hwnd, lParam);
      EndTracking(hwnd, s);
      if (inside) Click(hwnd, s);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && !s.tracking) {
        s.spaceDown = true;
        SetPushed(hwnd, s, true);
      } else if (wParam == VK_RETURN) {
        Click(hwnd, s);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s.spaceDown) {
        s.spaceDown = false;
        SetPushed(hwnd, s, false);
        Click(hwnd, s);
      }
      return 0;
    default: return 0;
  }
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<ButtonState>(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeButton);
  const bool groupBox = ButtonType(StyleOf(hwnd)) == BS_GROUPBOX;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (HDC hdc = BeginPaint(hwnd, &ps)) PaintButton(hwnd, hdc, *s);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // painted whole on WM_PAINT
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
      // A group box is only a frame: taps and keys are not its business.
      if (groupBox) break;
      return OnInput(hwnd, *s, message, wParam, lParam);
    case WM_CANCELMODE:
      EndTracking(hwnd, *s);
      s->spaceDown = false;
      return 0;
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      s->spaceDown = false;
      if (!s->tracking) SetPushed(hwnd, *s, false);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_GETDLGCODE: return DialogCode(StyleOf(hwnd));
    case BM_GETCHECK: return s->check;
    case BM_SETCHECK: {
      UINT type = ButtonType(StyleOf(hwnd));
      int check = static_cast<int>(wParam);
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      SetCheck(hwnd, *s, check & 3);
      return 0;
    }
    case BM_GETSTATE: return s->check | (s->pushed ? BST_PUSHED : 0) | (s->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(hwnd, *s, wParam != 0); return 0;
    case BM_SETSTYLE: {
      DWORD style = StyleOf(hwnd);
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case BM_CLICK:
      // As a tap would: a disabled button takes none.
      if (!groupBox && IsWindowEnabled(hwnd)) Click(hwnd, *s);
      return 0;
    case WM_SETTEXT: {
      LRESULT done = ControlDefault(hwnd, message, wParam, lParam, &MakeButton);
      InvalidateRect(hwnd, nullptr, FALSE);
      return done;
    }
    case WM_SETFONT:
      ControlDefault(hwnd, message, wParam, lParam, &MakeButton);
      if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    default: break;
  }
  return ControlDefault(hwnd, message, wParam, lParam, &MakeButton);
}

}  // namespace qor::controls
