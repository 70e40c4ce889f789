// Static, button and edit controls: their text, font, check state and edit limits.
#include "control_base.h"

namespace qor::controls {
namespace {

struct ButtonState : ControlState {
  int check = BST_UNCHECKED;
  int state = 0;
};

struct EditState : ControlState {
  DWORD limit = 30000;
  DWORD selStart = 0;
  DWORD selEnd = 0;
};

ControlState* MakeStatic() { return new ControlState; }
ControlState* MakeButton() { return new ButtonState; }
ControlState* MakeEdit() { return new EditState; }

UINT ButtonType(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ControlDefault(hwnd, message, wParam, lParam, &MakeStatic);
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<ButtonState>(hwnd);
  switch (message) {
    case BM_GETCHECK: return s ? s->check : 0;
    case BM_SETCHECK:
      if (s) s->check = static_cast<int>(wParam);
      return 0;
    case BM_GETSTATE: return s ? (s->state | s->check) : 0;
    case BM_SETSTATE:
      if (s) s->state = wParam ? 0x0004 : 0;  // BST_PUSHED
      return 0;
    case BM_SETSTYLE: {
      DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
      return 0;
    }
    case BM_CLICK: {
      if (s) {
        UINT type = ButtonType(hwnd);
        if (type == BS_AUTOCHECKBOX) s->check = s->check ? BST_UNCHECKED : BST_CHECKED;
        else if (type == BS_AUTO3STATE) s->check = (s->check + 1) % 3;
        else if (type == BS_AUTORADIOBUTTON) s->check = BST_CHECKED;
      }
      NotifyParent(hwnd, BN_CLICKED);
      return 0;
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeButton);
  }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<EditState>(hwnd);
  switch (message) {
    case EM_LIMITTEXT:
      if (s) s->limit = wParam ? static_cast<DWORD>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT: return s ? s->limit : 0;
    case EM_SETSEL:
      if (s) {
        s->selStart = static_cast<DWORD>(wParam);
        s->selEnd = static_cast<DWORD>(lParam);
      }
      return 0;
    case EM_GETSEL:
      if (!s) return 0;
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = s->selStart;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = s->selEnd;
      return MAKELRESULT(s->selStart, s->selEnd);
    case EM_SETREADONLY: {
      DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
      return 1;
    }
    case WM_SETTEXT: {
      LRESULT done = ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
      if (done) NotifyParent(hwnd, EN_CHANGE);
      return done;
    }
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeEdit);
  }
}

}  // namespace qor::controls
