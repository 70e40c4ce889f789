// The combo box: a list of texts with item data and one selection, shown in a field with an
// arrow button; a drop-down list opens from a tap, F4 or Alt+Down. A CBS_DROPDOWNLIST field
// shows the chosen item; a CBS_DROPDOWN field is an edit control (id 1001) whose text is the
// combo box's text. The window keeps the field's height: the height the program gives, when
// larger, is how far the list may drop. CBN_SELCHANGE tells of the user's choices only.
#include "combo_box_state.h"
#include "control_look.h"

#include <win/dialogs.h>

#include <algorithm>
#include <optional>

namespace qor::controls {

LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);

namespace {

ControlState* MakeCombo() { return new ComboState; }

bool Sorted(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & CBS_SORT; }

UINT OpenLaterMessage() {
  static const UINT message = RegisterWindowMessageW(u"QorComboBoxDropDown");
  return message;
}

// Shows the selected item in the field; the edit field's own notifications stay inside.
void ShowSelection(HWND hwnd, ComboState& s) {
  const WCHAR* text = s.selection >= 0 ? s.items[static_cast<size_t>(s.selection)].text.c_str() : u"";
  if (s.edit) {
    HWND edit = s.edit;
    s.edit = nullptr;  // while set, EN_CHANGE from it is not the user's
    SetWindowTextW(edit, text);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    s.edit = edit;
  } else {
    DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void UserChoose(HWND hwnd, ComboState& s, int index) {
  if (s.items.Count() == 0) return;
  index = std::clamp(index, 0, static_cast<int>(s.items.Count()) - 1);
  const bool changed = index != s.selection;
  s.selection = index;
  ShowSelection(hwnd, s);
  if (changed) NotifyParent(hwnd, CBN_SELCHANGE);
}

void Drop(HWND hwnd, ComboState& s) {
  if (s.dropped) return;
  NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  const int chosen = RunDropDown(hwnd, s);
  if (!IsWindow(hwnd)) return;  // the state went with the window
  NotifyParent(hwnd, chosen >= 0 ? CBN_SELENDOK : CBN_SELENDCANCEL);
  NotifyParent(hwnd, CBN_CLOSEUP);
  if (chosen >= 0 && IsWindow(hwnd)) UserChoose(hwnd, s, chosen);
}

// Keys of a closed combo box (from itself or its edit field); false when not one of them.
bool OnKey(HWND hwnd, ComboState& s, UINT message, UINT vk) {
  const bool alt = message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000);
  const int last = static_cast<int>(s.items.Count()) - 1;
  switch (vk) {
    case VK_F4: Drop(hwnd, s); return true;
    case VK_UP:
    case VK_DOWN:
      if (alt) Drop(hwnd, s);
      else UserChoose(hwnd, s, s.selection < 0 ? 0 : s.selection + (vk == VK_UP ? -1 : 1));
      return true;
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
      if (s.edit && (vk == VK_HOME || vk == VK_END)) return false;  // they move the edit's caret
      UserChoose(hwnd, s, vk == VK_HOME || vk == VK_PRIOR ? 0 : last);
      return true;
    default: return false;
  }
}

LRESULT CALLBACK ComboEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    HWND combo = GetParent(edit);
    auto* s = StateAs<ComboState>(combo);
    if (s && OnKey(combo, *s, message, static_cast<UINT>(wParam))) return 0;
  }
  return EditProc(edit, message, wParam, lParam);
}

void FitField(HWND hwnd, ComboState& s) {
  if (s.fitting) return;
  RECT r{};
  GetWindowRect(hwnd, &r);
  const int field = ComboFieldHeight(s);
  const int height = r.bottom - r.top;
  if (height != field) {
    // A height other than the one the control last gave itself came from the program.
    if (height > field && height != s.fittedHeight) s.dropHeight = height;
    s.fittedHeight = field;
    s.fitting = true;
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, field, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    s.fitting = false;
  }
  if (s.edit) {
    const int border = ScaledPixels(1);
    const RECT button = ComboButtonRect(hwnd);
    MoveWindow(s.edit, border, border, std::max(0, static_cast<int>(button.left) - border), std::max(0, field - 2 * border), TRUE);
  }
}

void MakeEditField(HWND hwnd, ComboState& s) {
  const DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;  // the combo box draws the border
  HWND edit = CreateWindowExW(0, WC_EDIT, u"", style, 0, 0, 0, 0, hwnd,
                              reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kComboEditId)), nullptr, nullptr);
  if (!edit) return;
  SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditProc));
  s.edit = edit;
}

// Notifications of the edit field, told to the parent in the combo box's own words.
void OnEditNotice(HWND hwnd, ComboState& s, WORD code) {
  switch (code) {
    case EN_CHANGE: NotifyParent(hwnd, CBN_EDITCHANGE); break;
    case EN_UPDATE: NotifyParent(hwnd, CBN_EDITUPDATE); break;
    case EN_SETFOCUS:
      s.focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      break;
    case EN_KILLFOCUS:
      s.focused = false;
      if (s.dropped) {
        s.closeAsked = true;
        PostMessageW(hwnd, WM_NULL, 0, 0);  // wakes the drop-down's loop
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      break;
    default: break;
  }
}

std::optional<ItemOp> ItemOpOf(UINT message) {
  switch (message) {
    case CB_ADDSTRING: return ItemOp::Add;
    case CB_INSERTSTRING: return ItemOp::Insert;
    case CB_DELETESTRING: return ItemOp::Delete;
    case CB_RESETCONTENT: return ItemOp::Reset;
    case CB_GETCOUNT: return ItemOp::Count;
    case CB_GETLBTEXT: return ItemOp::GetText;
    case CB_GETLBTEXTLEN: return ItemOp::GetTextLength;
    case CB_GETITEMDATA: return ItemOp::GetData;
    case CB_SETITEMDATA: return ItemOp::SetData;
    case CB_FINDSTRING: return ItemOp::Find;
    case CB_FINDSTRINGEXACT: return ItemOp::FindExact;
    default: return std::nullopt;
  }
}

LRESULT OnComboMessage(HWND hwnd, ComboState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const WCHAR*>(lParam);
  if (const auto op = ItemOpOf(message)) {
    const int before = s.selection;
    const LRESULT answer = AnswerItemMessage(s.items, &s.selection, Sorted(hwnd), *op, wParam, lParam);
    if (*op == ItemOp::Reset || (before >= 0 && s.selection < 0)) ShowSelection(hwnd, s);  // the field empties
    return answer;
  }
  switch (message) {
    case CB_GETCURSEL: return s.selection;
    case CB_SETCURSEL: {
      const bool ok = s.items.Valid(wParam);
      s.selection = ok ? static_cast<int>(wParam) : CB_ERR;
      ShowSelection(hwnd, s);
      return ok ? static_cast<LRESULT>(wParam) : CB_ERR;
    }
    case CB_SELECTSTRING: {
      const long found = text ? s.items.Find(static_cast<LONG_PTR>(wParam), text, false) : CB_ERR;
      if (found >= 0) {
        s.selection = static_cast<int>(found);
        ShowSelection(hwnd, s);
      }
      return found;
    }
    case CB_GETITEMHEIGHT: return static_cast<LONG_PTR>(wParam) == -1 ? ComboFieldHeight(s) : ComboItemHeight(s);
    case CB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return CB_ERR;
      if (static_cast<LONG_PTR>(wParam) == -1) {
        s.fieldHeight = static_cast<int>(lParam);
        FitField(hwnd, s);
      } else {
        s.itemHeight = static_cast<int>(lParam);
      }
      return CB_OKAY;
    case CB_GETDROPPEDSTATE: return s.dropped ? TRUE : FALSE;
    case CB_SHOWDROPDOWN:
      // Opened from the message loop, so the program's SendMessage returns at once.
      if (wParam && !s.dropped) PostMessageW(hwnd, OpenLaterMessage(), 0, 0);
      if (!wParam && s.dropped) {
        s.closeAsked = true;
        PostMessageW(hwnd, WM_NULL, 0, 0);
      }
      return TRUE;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* out = reinterpret_cast<RECT*>(lParam);
      if (!out) return CB_ERR;
      GetWindowRect(hwnd, out);
      out->bottom = out->top + std::max(static_cast<int>(out->bottom - out->top), s.dropHeight);
      return CB_OKAY;
    }
    case CB_LIMITTEXT: return s.edit ? SendMessageW(s.edit, EM_LIMITTEXT, wParam, 0), TRUE : FALSE;
    case CB_GETEDITSEL: return s.edit ? SendMessageW(s.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      if (!s.edit) return CB_ERR;
      SendMessageW(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))), static_cast<short>(HIWORD(lParam)));
      return TRUE;
    default: return CB_ERR;
  }
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = StateAs<ComboState>(hwnd);
  if (!s) return ControlDefault(hwnd, message, wParam, lParam, &MakeCombo);
  if (message >= CB_GETEDITSEL && message <= CB_SETTOPINDEX) return OnComboMessage(hwnd, *s, message, wParam, lParam);
  if (message == OpenLaterMessage()) {
    Drop(hwnd, *s);
    return 0;
  }
  switch (message) {
    case WM_CREATE: {
      // The height asked for, before the field's height replaces it.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      if (create) s->dropHeight = create->cy;
      // Templates give combo boxes WS_VSCROLL for their drop-down list; the field has no bar.
      const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
      if (style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style & ~(WS_VSCROLL | WS_HSCROLL)));
      if (HasEditField(hwnd)) MakeEditField(hwnd, *s);
      FitField(hwnd, *s);
      return 0;
    }
    case WM_SIZE: FitField(hwnd, *s); return 0;
    case WM_SETFONT:
      ControlDefault(hwnd, message, wParam, lParam, &MakeCombo);
      if (s->edit) SendMessageW(s->edit, WM_SETFONT, wParam, lParam);
      FitField(hwnd, *s);
      if (lParam) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (s->edit) return SendMessageW(s->edit, message, wParam, lParam);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_COMMAND:
      if (s->edit && reinterpret_cast<HWND>(lParam) == s->edit) OnEditNotice(hwnd, *s, HIWORD(wParam));
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      if (s->edit) {
        SetFocus(s->edit);
        return 0;
      }
      s->focused = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (s->edit) return 0;  // the edit field tells of its own focus
      s->focused = false;
      if (s->dropped) {
        s->closeAsked = true;
        PostMessageW(hwnd, WM_NULL, 0, 0);
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_CANCELMODE:
      if (s->dropped) {
        s->closeAsked = true;
        PostMessageW(hwnd, WM_NULL, 0, 0);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return OnKey(hwnd, *s, message, static_cast<UINT>(wParam)) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR:
      if (!s->edit && wParam >= u' ') {
        const long found =
            s->typeAhead.Next(s->items, s->selection, static_cast<char16_t>(wParam), static_cast<DWORD>(GetMessageTime()));
        if (found >= 0) UserChoose(hwnd, *s, static_cast<int>(found));
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (GetFocus() != (s->edit ? s->edit : hwnd)) SetFocus(hwnd);
      Drop(hwnd, *s);
      return 0;
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, wParam ? TRUE : FALSE);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND: return 1;  // painting fills the background itself
    case WM_PAINT: PaintComboField(hwnd, *s); return 0;
    default: return ControlDefault(hwnd, message, wParam, lParam, &MakeCombo);
  }
}

}  // namespace qor::controls
